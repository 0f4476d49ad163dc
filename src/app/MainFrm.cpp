#include "app/MainFrm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include "app/CaptionView.h"
#include "app/DisplayDlg.h"
#include "app/HMX270View.h"
#include "model/Globals.h"
#include "platform/ModalScope.h"
#include "platform/gui/DroppedCloseWatch.h"
#include "platform/gui/Wnd.h"

CMainFrame::CMainFrame() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(g_strProductName);
    // The window manager's close while a box blocks the window never reaches
    // closeEvent: it is carried out once the box is answered.
    platform::WatchDroppedCloses(this, [this] { CloseWhenFree(); });
}

void CMainFrame::CloseWhenFree()
{
    m_bCloseAsked = true;
    if (m_bCloseTryQueued)
        return;
    m_bCloseTryQueued = true;
    platform::RunAfterModals(this, [this] {
        m_bCloseTryQueued = false;
        CarryOutAskedClose();
    });
}

void CMainFrame::ResumeAskedClose()
{
    if (m_bCloseAsked)
        CloseWhenFree();
}

void CMainFrame::CarryOutAskedClose()
{
    if (!m_bCloseAsked)
        return;
    if (!isVisible()) {
        m_bCloseAsked = false; // closed meanwhile
        return;
    }
    // A box opened since: after it. A transfer under way: once it ends.
    if (platform::ModalDepth() > 0) {
        CloseWhenFree();
        return;
    }
    if (g_pDisplayDlg && g_pDisplayDlg->isVisible())
        return;
    m_bCloseAsked = false;
    close();
}

void CMainFrame::SetView(CHMX270View* view)
{
    m_view = view;
    if (view) {
        view->setParent(this);
        view->move(0, 0);
    }
}

void CMainFrame::CentreOnScreen()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

CCaptionView* CMainFrame::StartView() const { return m_pStartView.data(); }

bool CMainFrame::OnFrameCommand(int id)
{
    switch (id) {
    case ID_SHOW_START_VIEW:
        // The main view keeps its document: it steps aside for the start view.
        if (m_view)
            m_view->hide();
        if (!m_pStartView) {
            m_pStartView = new CCaptionView(this);
            m_pStartView->Create(this);
        }
        m_pStartView->setGeometry(rect());
        m_pStartView->show();
        m_pStartView->raise();
        setWindowTitle(g_strProductName);
        return true;
    case ID_START_VARIANT1:
    case ID_START_VARIANT2:
        if (m_pStartView) {
            m_pStartView->hide();
            m_pStartView->deleteLater();
            m_pStartView = nullptr;
        }
        g_nVariant = id == ID_START_VARIANT1 ? 1 : 2;
        g_bChinese = 0;
        if (m_view) {
            m_view->move(0, 0);
            m_view->ToggleLanguage(false);
            m_view->show();
            m_view->raise();
        }
        setWindowTitle(g_strProductName);
        if (m_bConnectPending) {
            m_bConnectPending = false;
            if (m_view)
                m_view->OnConnect();
        }
        return true;
    default:
        return false;
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The visible window stops 2 pixels inside its rectangle on every side.
    setMask(QRegion(rect().adjusted(2, 2, -2, -2)));
}

void CMainFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized) && g_nVariant >= 1 &&
        g_nVariant <= 2)
        setWindowTitle(g_strProductName);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close asked for while this one sends the edits (a second click of the
    // window manager's close) leaves it to this one; one asked for while the
    // close or connect button's close sends them (a signal) leaves it to that
    // one, which keeps the signal's deadline and tells the user once.
    if (m_bClosing || (m_view && m_view->HoldWindowClose())) {
        event->ignore();
        return;
    }
    if (m_view) {
        m_bClosing = true;
        {
            const platform::PostedMessageHold hold(CHMX270View::ActsDuringClose);
            m_view->FinishEditsBeforeClose();
            m_view->ShutdownLinks();
        }
        m_bClosing = false;
    }
    event->accept();
}
