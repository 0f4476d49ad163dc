/*
 * Builds and runs the main view. The constructor only sets the keys and the fixed size.
 * OnInitialUpdate runs once: it creates the controls, pages, strips and menus, publishes the view
 * and its helpers through globals, reads the stored settings and starts a one-shot auto-connect
 * timer. Private messages reach OnMessage, which handles the view's own kinds and passes the rest
 * to the link session, then the pages, then the dialog base; button clicks go through OnCommand. A
 * left-button drag on the form moves the main window, and every popup runs through a runner that
 * tests can replace.
 */
#include "app/HMX270View.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/DisplayDlg.h"
#include "app/LockDataDlg.h"
#include "app/MsgBox.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/Show_Link.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/SendDataQueue.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutputDlg.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Static.h"
#include "presets/LockedPageDlg.h"
#include "presets/PasswordPrompt.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "widgets/BitButton.h"
#include "widgets/EnTabCtrl.h"
#include "widgets/XPButton.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {
// A function-local static, so one runner is shared by every view and exists before any view does;
// while it is empty, RunPopup falls back to QMenu::exec.
CHMX270View::PopupRunner& PopupRunnerSlot()
{
    static CHMX270View::PopupRunner runner;
    return runner;
}

// Copies text into a fixed path buffer of the globals.
void CopyPath(char* dst, const QString& path)
{
    // The text is cut to kPathMax - 1 bytes of the local 8-bit encoding so the terminator written
    // below always fits: a path of kPathMax + 40 bytes keeps its first kPathMax - 1 bytes, and the
    // '\0' lands at index kPathMax - 1. dst must therefore hold kPathMax bytes.
    const QByteArray bytes = path.toLocal8Bit().left(kPathMax - 1);
    std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
    dst[bytes.size()] = '\0';
}
} // namespace

// The runner is replaced for every view at once; an empty function restores the real menu.
void CHMX270View::SetPopupRunnerForTesting(PopupRunner runner) { PopupRunnerSlot() = std::move(runner); }

// The link session takes the HID backend and the probe, both null by default; the children are not
// built here but in OnInitialUpdate.
CHMX270View::CHMX270View(CHMX270Doc& doc, std::shared_ptr<devlink::HidBackend> hid,
                         std::shared_ptr<devlink::ReachabilityProbe> probe, QWidget* parent)
    : Dialog(&resources::DialogTemplateFor(IDD), parent), CLinkSession(std::move(hid), std::move(probe)), m_doc(doc)
{
    SetKeyMode(kFocusDialogKeys);
    setFixedSize(kWidth, kHeight);
}

void CHMX270View::OnInitialUpdate()
{
    // A second call returns at once, so the children, the globals and the timer are never created
    // twice.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    Create(parentWidget());
    setFixedSize(kWidth, kHeight);

    g_pMainView = this;
    SetNotifyTarget(this);
    SetFileKinds();
    m_pData = &m_doc.m_data;
    SetDataRoot(m_pData);

    // The help paths are built from the working directory at start-up, not from the executable's
    // folder, and are stored in fixed global buffers.
    const QString work = QDir::currentPath();
    CopyPath(g_szWorkDir, work);
    CopyPath(g_szHelpCn, work + "/CH_Help.chm");
    CopyPath(g_szHelpEn, work + "/EN_Help.chm");

    CreateChildren();
    // The false arguments apply the current language, mode, page and source without flipping,
    // storing or hiding anything, since nothing has been shown yet.
    ToggleLanguage(false);
    SelectModeIndex(0, false);
    ShowPage(g_nCurPage, false);
    SetSourceType(g_SysInput.source, false);
    RegisterHidNotification();
    UpdateTitle();
    g_pCommand = &Command();
    g_pMsgWnd = this;

    // The frame trace window exists from the start, owned by the view, hidden.
    m_traceDlg = new CLockDataDlg(this);
    m_traceDlg->Create(nullptr);
    // Reparenting with Qt::Dialog makes the trace window a separate top-level window that the view
    // still owns and deletes.
    m_traceDlg->setParent(this, Qt::Dialog);
    m_traceDlg->hide();
    g_pLockDataDlg = m_traceDlg;

    CPasswordPrompt::Install(*this, this);

    m_msgBox = new CMsgBox;
    m_msgBox->setParent(this);
    m_msgBox->Create(this);

    m_settings.ReadFirmwareSetting();
    m_settings.WriteFolderSetting(0);
    m_settings.ReadLineSetSetting();
    // Once the line-set setting has been saved, the view repaints.
    m_settings.m_onLineSetSaved = [this] { update(); };

    // The drag area is the view's whole rectangle, so a left press on the view itself, not taken
    // by a child, starts a window drag.
    m_rcDragArea = rect();
    m_bDragging = 0;
    RefreshOutputStrips();
    // After 2000 ms, OnTimer posts the auto-connect message and kills the timer, so it fires only
    // once.
    SetTimer(IDT_AUTO_CONNECT, 2000);
}

void CHMX270View::CreateChildren()
{
    // Each button is created with the view as its Qt parent, which owns it; BindControl ties it to
    // its template id.
    auto bindXp = [this](int id) {
        auto* b = new CXPButton(this);
        BindControl(id, *b);
        return b;
    };
    auto bindBit = [this](int id) {
        auto* b = new CBitButton(this);
        BindControl(id, *b);
        return b;
    };
    m_btnConnect = bindXp(IDC_CONNECT);
    m_btnMode = bindXp(IDC_MODE_BUTTON);
    m_btnSystem = bindXp(IDC_SETTINGS_BUTTON);
    m_btnSystemPage = bindXp(IDC_SYSTEM_BUTTON);
    m_btnReport = bindXp(IDC_REPORT_BUTTON);
    // The four quick-select ids must be consecutive, because OnCommand recovers the mode index as
    // id - IDC_QUICK_SELECT_1.
    for (int i = 0; i < 4; ++i)
        m_btnQuick[i] = bindXp(IDC_QUICK_SELECT_1 + i);
    m_btnPage[0] = bindBit(IDC_PAGE_OUTPUT);
    m_btnPage[1] = bindBit(IDC_PAGE_INPUT);
    m_btnPage[2] = bindBit(IDC_PAGE_LEVEL);
    m_btnPresetName = bindBit(IDC_PRESET_NAME);
    m_btnMinimize = bindBit(IDC_MINIMIZE);
    m_btnClose = bindBit(IDC_CLOSE);
    m_btnSelector[0] = bindBit(IDC_SELECT_HILEVEL);
    m_btnSelector[1] = bindBit(IDC_SELECT_AUX);
    m_btnSelector[2] = bindBit(IDC_SELECT_BLUETOOTH);
    m_btnDataLock = bindBit(IDC_DATA_LOCK);
    m_linkText = new CShow_Link(this);
    BindControl(IDC_LINK_TEXT, *m_linkText);
    m_progress = new CGradientProgressCtrl(this);
    BindControl(IDC_VIEW_PROGRESS, *m_progress);
    m_logo = GetDlgItemAs<Static>(IDC_LOGO);
    m_editName = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PRESET_NAME_EDIT));
    m_pageFrame = new CEnTabCtrl(this);
    BindControl(IDC_PAGE_FRAME, *m_pageFrame);
    // The page frame in pixels, as the template's Arial 8 units (6 x 14)
    // give it: the pages are laid out for 1280 x 413 and the strips start
    // below it at y 479, whatever line height the installed font reports.
    m_pageFrame->setGeometry(0, 56, 1280, 413);
    // A tab control without tabs: the painted frame and background behind the pages.
    m_pageFrame->SetBkgndColor(RGB(227, 228, 238));
    m_pageFrame->EnableDraw(2);
    CEnTabCtrl::EnableCustomLook(true, CEnTabCtrl::ETC_FLAT | CEnTabCtrl::ETC_COLOR | CEnTabCtrl::ETC_SELECTION |
                                           CEnTabCtrl::ETC_GRADIENT | CEnTabCtrl::ETC_BACKTABS);
    m_pageFrame->update();
    m_pageFrame->SetItemSize(QSize(-1, -20));

    m_progress->SetBkColor(RGB(0x80, 0x80, 0x80));
    m_btnPresetName->SetDisabledBitmaps(716, 718);
    m_btnPresetName->SetDisabledTextColor(0x850000);
    m_btnPresetName->SetDisabledTextFormat(0);
    m_btnPresetName->SetTextOffsetX(55);
    m_btnPresetName->SetTextOffsetY(2);
    m_btnPresetName->SetWindowText(QString());
    m_linkText->StartBlink();
    m_btnMinimize->SetBitmaps(4946, 4947, 4947);
    m_btnClose->SetBitmaps(4948, 4949, 4949);

    CreatePages();

    // The name button keeps the address of m_fontText, so the font must stay a member that
    // outlives the button.
    m_fontText = MakeFont("Arial", 16, 400);
    if (m_editName)
        m_editName->setFont(m_fontText);
    m_btnPresetName->SetDisabledFont(&m_fontText);
    m_linkText->SetTextFont(m_fontText);

    // The bound is the smaller of the two counts, so a channel count above kMaxOutputs never
    // writes past g_nLinkGroup; if g_nOutChannels were 8 and kMaxOutputs 6, only indices 0 to 5
    // would be cleared.
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
        g_nLinkGroup[i] = 0;

    CreatePanelsAndStrips();

    // g_pProgressBar points into the display dialog, so it is valid only while m_displayDlg lives.
    m_displayDlg = new CDisplayDlg(this);
    m_displayDlg->Create();
    g_pDisplayDlg = m_displayDlg;
    g_pProgressBar = &m_displayDlg->m_progress;

    CreateMenus();
}

void CHMX270View::SetFileKinds()
{
    // Both extensions and both filters follow the output count: six outputs give qzms and qzma,
    // any other count gives qzds and qzda. The A and B variants always equal the main one.
    const bool six = IsSixOutputs();
    g_strPresetExt = g_strPresetExtA = g_strPresetExtB = six ? "qzms" : "qzds";
    g_strPresetFilter = six ? "Data File (*.qzms)|*.qzms||" : "Data File (*.qzds)|*.qzds||";
    g_strAllExt = g_strAllExtA = g_strAllExtB = six ? "qzma" : "qzda";
    g_strAllFilter = six ? "Data File (*.qzma)|*.qzma||" : "Data File (*.qzda)|*.qzda||";
}

int CHMX270View::CurrentBackground() const
{
    // Before the first connection the background ignores the output count; afterwards exactly 8
    // outputs gives the eight-output art, and any other count gives the six-output art.
    if (!m_bEverConnected)
        return kBackgroundNever;
    return g_nOutChannels == 8 ? kBackgroundEight : kBackgroundSix;
}

void CHMX270View::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, resources::BitmapArt(CurrentBackground()));
}

void CHMX270View::mousePressEvent(QMouseEvent* event)
{
    // The press point is kept in view coordinates, and the mouse is grabbed so moves outside the
    // form keep arriving until the release.
    if (event->button() == Qt::LeftButton && m_rcDragArea.contains(event->position().toPoint())) {
        m_bDragging = 1;
        m_ptDragStart = event->position().toPoint();
        grabMouse();
    }
    Dialog::mousePressEvent(event);
}

void CHMX270View::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        QWidget* frame = window();
        const QPoint screen = event->globalPosition().toPoint();
        // The frame's new position is the global cursor minus the press point minus the view's
        // offset in the frame. With a press at (100,20), the view at (0,0) of its frame and the
        // cursor at (600,300), the frame moves to (500,280), keeping the grabbed point under the
        // cursor.
        frame->move(screen - m_ptDragStart - (mapTo(frame, QPoint(0, 0))));
    }
    Dialog::mouseMoveEvent(event);
}

void CHMX270View::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bDragging) {
        m_bDragging = 0;
        releaseMouse();
    }
    Dialog::mouseReleaseEvent(event);
}

void CHMX270View::keyPressEvent(QKeyEvent* event)
{
    // Tab, Enter and Escape never navigate the form: Escape gives the view the
    // focus; Tab and Enter go to the output page's first edit.
    switch (event->key()) {
    case Qt::Key_Escape: setFocus(Qt::OtherFocusReason); return;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter: FocusOutputPageEdit(); return;
    default: Dialog::keyPressEvent(event);
    }
}

bool CHMX270View::focusNextPrevChild(bool next)
{
    // A widget being hidden with the focus passes it on as usual; a Tab on a
    // shown control of the view (pages and strips keep theirs) goes to the
    // output page's first edit instead of the next control.
    QWidget* focus = QApplication::focusWidget();
    if (focus && !focus->isVisible())
        return Dialog::focusNextPrevChild(next);
    FocusOutputPageEdit();
    return true;
}

void CHMX270View::FocusOutputPageEdit()
{
    // Only while the output page is the one shown; other pages keep the focus.
    if (g_nCurPage == 1 && m_outPage && m_outPage->isVisible())
        m_outPage->FocusFirstEdit();
}

void CHMX270View::OnTimer(UINT id)
{
    if (id == IDT_AUTO_CONNECT) {
        PostMessage(WM_AUTO_CONNECT_USB, 0, 0);
        KillTimer(IDT_AUTO_CONNECT);
    }
}

LRESULT CHMX270View::OnMessage(const Message& m)
{
    switch (m.msg) {
    case WM_PRESET_DATA_READY:
        OnPresetDataReady(m.wParam, m.lParam);
        return 0;
    case WM_OUTPUT_MAP_READY:
        OnOutputMapReady(m.data.data(), m.data.size());
        return 0;
    case WM_DEVICE_STATUS: OnDeviceStatus(uint32_t(m.wParam), int(m.lParam)); return 0;
    case WM_PRESET_MODIFIED: OnPresetModified(); return 0;
    case WM_WIFI_REACHABLE: OnWifiReachable(m.wParam, m.lParam); return 0;
    case WM_LOCK_STATE_CHANGED: OnLockStateChanged(); return 0;
    case WM_DELAY_PANEL_TOGGLE: OnDelayPanelToggle(int(m.lParam)); return 0;
    case WM_OUTPUT_COUNT: OnOutputCount(); return 0;
    case WM_FILE_DATA_ERROR:
        // Asked later, once: the report may come from a refresh that holds
        // the model lock (a download), and the prompt's "No" stops the
        // transfer thread, which may be waiting for that lock.
        // The question is about the data of the link open now.
        m_nFileErrorLink = LinkSerial();
        // Every report updates the link serial, but only the first one queues the question; later
        // reports, while it is queued or showing, only change which link it asks about.
        if (!m_bFileErrorQueued) {
            m_bFileErrorQueued = true;
            QMetaObject::invokeMethod(this, [this] { OnFileDataError(); }, Qt::QueuedConnection);
        }
        return 0;
    case WM_SHOW_LEVEL_PAGE:
        // Nothing shows through the cover page while the data is locked.
        if (!m_btnDataLock->GetCheck())
            ShowPage(2, true);
        return 0;
    case WM_EFFECT_DATA_READY:
        // The effect block of g_CurrentImage is read into the model's effect record while g_csSend
        // is held.
        if (m_pData) {
            std::lock_guard lock(g_csSend);
            m_pData->GetEffectData()->SetFromBlock(g_CurrentImage.effect);
        }
        return 0;
    default: break;
    }
    // Unhandled kinds go first to the link session, then to the pages; the first one that returns
    // true ends the search.
    if (OnLinkMessage(m))
        return 0;
    if (OnPageMessage(m))
        return 0;
    return Dialog::OnMessage(m);
}

bool CHMX270View::OnCommand(int id, int code, QWidget* control)
{
    // Only button clicks are handled here; any other notification goes to the base.
    if (code != BN_CLICKED)
        return Dialog::OnCommand(id, code, control);
    switch (id) {
    case IDC_CONNECT: OnConnectButton(); return true;
    case IDC_MODE_BUTTON: OnModeButton(); return true;
    case IDC_SETTINGS_BUTTON: OnSettingsButton(); return true;
    case IDC_MINIMIZE: OnMinimize(); return true;
    case IDC_CLOSE: OnCloseButton(); return true;
    case IDC_DATA_LOCK: OnDataLockButton(); return true;
    case IDC_SYSTEM_BUTTON: OnSystemButton(); return true;
    case IDC_PAGE_OUTPUT:
        // Page numbers are 0 for input, 1 for output and 2 for level; clicking the page already
        // shown does nothing.
        if (g_nCurPage != 1)
            ShowPage(1, true);
        return true;
    case IDC_PAGE_INPUT:
        if (g_nCurPage != 0)
            ShowPage(0, true);
        return true;
    case IDC_PAGE_LEVEL:
        if (g_nCurPage != 2)
            ShowPage(2, true);
        return true;
    case IDC_SELECT_HILEVEL:
        // Source codes are 1 for hi-level, 3 for AUX and 2 for Bluetooth; nothing is stored when
        // the source already matches.
        if (SysInputNow().source != 1)
            SetSourceType(1, true);
        return true;
    case IDC_SELECT_AUX:
        if (SysInputNow().source != 3)
            SetSourceType(3, true);
        return true;
    case IDC_SELECT_BLUETOOTH:
        if (SysInputNow().source != 2)
            SetSourceType(2, true);
        return true;
    default: break;
    }
    // For example, IDC_QUICK_SELECT_1 + 2 selects mode index 2 and sends command 64 with 0.
    // Choosing the index already selected sends nothing.
    if (id >= IDC_QUICK_SELECT_1 && id < IDC_QUICK_SELECT_1 + 4) {
        const int n = id - IDC_QUICK_SELECT_1;
        if (g_byModeIndex != n) {
            SelectModeIndex(n, true);
            SendCommand(64, 0);
        }
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// Each action carries its item's id as data, so RunPopup returns that id, or 0 when the menu is
// dismissed.
int CHMX270View::ShowLinkPopup(const std::vector<PopupItem>& items)
{
    QMenu menu(this);
    for (const PopupItem& item : items)
        menu.addAction(item.text)->setData(item.id);
    return RunPopup(menu, m_btnConnect);
}

int CHMX270View::RunPopup(QMenu& menu, QWidget* below)
{
    // The popup opens 2 pixels below the widget's bottom-left corner, or at the cursor when no
    // widget is given.
    const QPoint at = below ? below->mapToGlobal(QPoint(0, below->height() + 2)) : QCursor::pos();
    // The modal scope covers the whole popup, including a test runner.
    const platform::ModalScope modal;
    if (PopupRunnerSlot())
        return PopupRunnerSlot()(menu, at);
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

void CHMX270View::CloseMainWindow()
{
    // The close is queued so that it runs after the current handler has returned.
    if (QWidget* frame = window())
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

void CHMX270View::SetLockButtonChecked(bool checked)
{
    // The check covers calls that arrive before CreateChildren has made the button.
    if (m_btnDataLock)
        m_btnDataLock->SetCheck(checked ? 1 : 0);
}
