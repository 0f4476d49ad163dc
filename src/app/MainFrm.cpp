#include "app/MainFrm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include "app/HMX270View.h"
#include "model/Globals.h"

CMainFrame::CMainFrame() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(g_strProductName);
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
    if (m_view)
        m_view->ShutdownLinks();
    event->accept();
}
