#include "app/DisplayDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include "app/MainFrm.h"
#include "model/Globals.h"
#include "platform/gui/MinimiseGuard.h"
#include "resources/DialogTemplates.h"

// The dialogs a task may start from; each disables itself while it runs.
#if __has_include("pages/input/Adv_Seting.h")
#include "pages/input/Adv_Seting.h"
#define DSP_HAVE_ADV_DLG 1
#endif
#if __has_include("presets/ProgramDlg.h")
#include "presets/ProgramDlg.h"
#define DSP_HAVE_PROGRAM_DLG 1
#endif

using namespace platform;

namespace {

QWidget* OpenAdvancedDialog()
{
#ifdef DSP_HAVE_ADV_DLG
    return g_pAdvDlg;
#else
    return nullptr;
#endif
}

QWidget* OpenProgramDialog()
{
#ifdef DSP_HAVE_PROGRAM_DLG
    return g_pProgramDlg;
#else
    return nullptr;
#endif
}

} // namespace

CDisplayDlg::CDisplayDlg(QWidget* parent)
    : Dialog(&resources::DialogTemplateFor(IDD), parent), m_pParent(parent)
{
}

bool CDisplayDlg::Create()
{
    if (!Dialog::Create(nullptr))
        return false;
    // An owned top-level window: above its owner, with a caption but no close box.
    setParent(m_pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    hide();
    return true;
}

void CDisplayDlg::DoDataExchange()
{
    BindControl(IDC_PROGRESS, m_progress);
    BindControl(IDC_TEXT, m_text);
}

bool CDisplayDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SetBackgroundColor(QColor(229, 229, 229));
    // No key closes the window: Enter and Escape only take the focus.
    SetKeyMode(kFocusDialogKeys);
    m_text.SetFontStyle(QString(), 18, RGB(0, 0, 128), 0x21);
    m_text.SetBackColor(RGB(230, 230, 230));
    m_text.SetCaption(g_bChinese ? m_strTextCn : m_strTextEn);
    m_bOwnerIsDialog = 0;
    m_bResetMode = 0;
    return true;
}

QWidget* CDisplayDlg::TaskOwner(int bOwnerIsDialog) const
{
    if (!bOwnerIsDialog)
        return m_pParent;
    return m_bResetMode ? OpenAdvancedDialog() : OpenProgramDialog();
}

void CDisplayDlg::ShowProgress(int bOwnerIsDialog)
{
    m_bOwnerIsDialog = bOwnerIsDialog;
    if (m_bResetMode) {
        setWindowTitle(g_bChinese ? QStringLiteral("高级") : QStringLiteral("Advanced"));
        m_text.SetCaption(g_bChinese ? QStringLiteral("正在恢复出厂设置") : QStringLiteral("Load factory defaults"));
    } else {
        setWindowTitle(g_bChinese ? QStringLiteral("数据传输") : QStringLiteral("Data transmission"));
        m_text.SetCaption(g_bChinese ? m_strTextCn : m_strTextEn);
    }

    QWidget* owner = TaskOwner(bOwnerIsDialog);
    if (m_disabled && m_disabled != owner)
        m_disabled->setEnabled(true);
    m_disabled = owner;
    if (owner)
        owner->setEnabled(false);
    // Disabling the owner disables its children; this window stays usable.
    setEnabled(true);
    HoldOpen(owner);

    if (QWidget* over = m_pParent ? m_pParent->window() : nullptr)
        move(over->geometry().center() - rect().center());
    KeepAbove(owner ? owner->window() : nullptr);
    // The task's owner waits on this window as on a modal one.
    MinimiseGuard::Hold(*this);
    show();
    // Without a window manager a window comes back where it was in the
    // stacking order: under every window opened since it was created.
    raise();
    SetTimer(kTimer, kTimerMs);
}

void CDisplayDlg::KeepAbove(QWidget* ownerWindow)
{
    if (!windowHandle())
        create();
    QWindow* above = ownerWindow ? ownerWindow->windowHandle() : nullptr;
    if (!above && m_pParent)
        above = m_pParent->window()->windowHandle();
    // Owned by the window it disables: a window manager keeps it above that
    // window, and a modal dialog it disabled does not count it as a window
    // it blocks (which would hand a click on it to the dialog).
    windowHandle()->setTransientParent(above);
}

void CDisplayDlg::HoldOpen(QWidget* owner)
{
    // Disabling the owner disables every window it owns, directly or through
    // a child (the presets dialog opened over the view during a store): each
    // of them is held, with the owner's own top-level window.
    QList<QPointer<QWidget>> windows;
    if (owner) {
        windows.append(owner->window());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == this || !w->isVisible() || w == owner->window())
                continue;
            for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
                if (up == owner) {
                    windows.append(w);
                    break;
                }
        }
    }
    for (const QPointer<QWidget>& w : m_heldOpen)
        if (w)
            w->removeEventFilter(this);
    m_heldOpen = windows;
    for (const QPointer<QWidget>& w : m_heldOpen)
        w->installEventFilter(this);
}

bool CDisplayDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The windows the task disabled stay while the task runs, as this one
    // does: a close the window manager delivers (its close button, Alt+F4)
    // would end the presets dialog under its recall, or the program in the
    // middle of an upload. The program's own closes (a signal, the refused
    // login, "No" to "File Data Error!") are not spontaneous and go through.
    // The main window's close is carried out once the task has ended.
    if (event->type() == QEvent::Close && event->spontaneous() && isVisible()
        && std::any_of(m_heldOpen.begin(), m_heldOpen.end(), [watched](const QPointer<QWidget>& w) { return w == watched; })) {
        event->ignore();
        if (CMainFrame* frame = MainFrame(); frame && watched == frame)
            frame->CloseWhenFree();
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

void CDisplayDlg::SetFactoryResetMode()
{
    m_progress.SetRange(0, kResetRange);
    m_progress.SetPos(0);
    m_nTick = 0;
    m_bResetMode = 1;
}

void CDisplayDlg::HideProgress()
{
    KillTimer(kTimer);
    if (m_disabled)
        m_disabled->setEnabled(true);
    m_disabled = nullptr;
    HoldOpen(nullptr);
    m_bOwnerIsDialog = 0;
    m_bResetMode = 0;
    hide();
    if (CMainFrame* frame = MainFrame())
        frame->ResumeAskedClose();
}

CMainFrame* CDisplayDlg::MainFrame() const { return m_pParent ? qobject_cast<CMainFrame*>(m_pParent->window()) : nullptr; }

void CDisplayDlg::OnTimer(UINT id)
{
    if (id != kTimer)
        return;
    const int upper = m_progress.GetUpper();
    if (g_bBusy) {
        m_bBlink = !m_bBlink;
        m_text.SetTextColor(m_bBlink ? RGB(0, 0, 128) : RGB(255, 0, 0));
        if (m_bResetMode) {
            // The bar creeps towards the end while the device works.
            m_nTick = m_progress.GetPos();
            if (m_nTick < upper - 2)
                ++m_nTick;
            m_progress.SetPos(m_nTick);
        }
        return;
    }
    if (!m_bResetMode) {
        m_text.SetCaption(g_bChinese ? QStringLiteral("数据传输结束") : QStringLiteral("End of data transmission"));
        HideProgress();
        return;
    }
    // Factory reset done: fill the bar, then close a little later.
    if (m_nTick > upper + 10) {
        m_text.SetCaption(g_bChinese ? QStringLiteral("恢复出厂设置成功") : QStringLiteral("Load factory default success"));
        HideProgress();
    } else if (m_nTick >= upper) {
        ++m_nTick;
    } else {
        m_nTick = upper;
        m_progress.SetPos(upper);
    }
}

void CDisplayDlg::Close()
{
    KillTimer(kTimer);
    HoldOpen(nullptr);
    hide();
    if (CMainFrame* frame = MainFrame())
        frame->ResumeAskedClose();
}

void CDisplayDlg::closeEvent(QCloseEvent* event)
{
    // The user cannot close the window; it ends with its task.
    event->ignore();
}
