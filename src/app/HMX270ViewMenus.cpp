// The view's top row: popup menus and their commands, page switching,
// source selectors, the language switch, the window buttons and the exit.
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

#include <utility>

#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "app/SaveData_Dlg.h"
#include "app/VersionDlg.h"
#include "controls/NumEdit.h"
#include "controls/Show_Link.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "platform/UserMessages.h"
#include "platform/gui/MouseHold.h"
#include "platform/gui/QtTranslations.h"
#include "platform/gui/Static.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/All_Link_Dlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "app/UpgradeDlg.h"
#include "pages/input/Adv_Seting.h"
#include "pages/input/CurSYSDlg.h"
#include "presets/DataLockDlg.h"
#include "report/DataViewDlg.h"
#include "presets/ProgramDlg.h"
#include "presets/ProgramDlgOwner.h"
#include "resources/ArtPainter.h"
#include "widgets/BitButton.h"
#include "widgets/XPButton.h"

using namespace platform;

namespace {

struct MenuText {
    int id;
    const char* cn;
    const char* en;
};
constexpr MenuText kModeMenu[] = {
    {ID_MODE_EXPORT, "加载 机器预置场景(&E)", "Load Machine Preset(&E)"},
    {ID_MODE_IMPORT, "另存为 机器预置场景(&I)", "Save As Machine Preset(&I)"},
    {ID_MODE_DELETE, "删除 机器预置场景(&D)", "Delete Machine Preset(&D)"},
    {0, "", ""},
    {ID_LOAD_PRESET_FILE, "加载 电脑上场景文件(&O)", "Load PC Presets File(&O)"},
    {ID_SAVE_PRESET_FILE, "另存为 电脑上场景文件(&S)", "Save As PC Presets File(&S)"},
    {0, "", ""},
    {ID_LOAD_ALL_FILE, "加载 整机场景", "Load All Presets"},
    {ID_SAVE_ALL_FILE, "保存 整机场景", "Save All Presets"},
};
constexpr MenuText kSystemMenu[] = {
    {ID_LANGUAGE, "English", "Chinese"},
    {ID_DEVICE_PASSWORD, "密码设置", "Set Password"},
    {ID_FIRMWARE_UPDATE, "固件更新", "Firmware Update"},
    {ID_HELP_FILE, "帮助(&F)", "Help(&F)"},
    {ID_ABOUT, "关于(&A)...", "About(&A)"},
};

void FillMenu(QMenu& menu, const MenuText* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].id == 0)
            menu.addSeparator();
        else
            menu.addAction(QString::fromUtf8(rows[i].en))->setData(rows[i].id);
    }
}

void RelabelMenu(QMenu& menu, const MenuText* rows, size_t count)
{
    for (QAction* action : menu.actions()) {
        for (size_t i = 0; i < count; ++i)
            if (rows[i].id != 0 && action->data().toInt() == rows[i].id)
                action->setText(QString::fromUtf8(g_bChinese ? rows[i].cn : rows[i].en));
    }
}

QAction* ActionOf(QMenu* menu, int id)
{
    if (menu)
        for (QAction* action : menu->actions())
            if (action->data().toInt() == id)
                return action;
    return nullptr;
}

// The machine-preset dialog reaches the view's batches and message box through this.
// Its grid lists the stored presets of the unit open when it was opened:
// a recall, store or delete reaches only that unit.
class ViewPresetOwner final : public CProgramDlgOwner {
public:
    explicit ViewPresetOwner(CHMX270View& view) : m_view(view), m_link(view.LinkSerial()) {}
    void DownloadPreset(int preset, int) override
    {
        if (!LinkGone())
            m_view.DownloadPreset(preset);
    }
    void UploadPreset(int preset, int flag) override
    {
        if (!LinkGone())
            m_view.UploadPreset(preset, flag);
    }
    void ShowPresetName(int flag) override { m_view.ShowPresetName(flag && !m_view.UnitGoneSince(m_link) ? flag : 0); }
    void SendCommand(int item, int value) override
    {
        if (!LinkGone())
            m_view.SendCommand(item, value);
    }
    void DeleteCurrentPreset(int preset) override
    {
        if (!LinkGone())
            m_view.DeleteCurrentPreset(preset);
    }
    int MessageBox(const QString& text, unsigned type, int captionCode) override
    {
        return AppMessageBox(&m_view, text, QString(), type, 0, captionCode);
    }
    bool UnitGone() override { return LinkGone(); }

private:
    // Whether the unit the dialog was opened on can no longer be reached.
    // The dialog may call with the data lock held (a store), so the
    // refusal's box shows once the call has returned.
    bool LinkGone() const
    {
        if (!m_view.UnitGoneSince(m_link))
            return false;
        QMetaObject::invokeMethod(
            &m_view, [&view = m_view, link = m_link] { view.LinkChangedSince(link); }, Qt::QueuedConnection);
        return true;
    }

    CHMX270View& m_view;
    const uint32_t m_link;
};

} // namespace

void CHMX270View::CreateMenus()
{
    m_menuMode = new QMenu(this);
    FillMenu(*m_menuMode, kModeMenu, std::size(kModeMenu));
    // The settings popup never offers the advanced dialog.
    m_menuSystem = new QMenu(this);
    FillMenu(*m_menuSystem, kSystemMenu, std::size(kSystemMenu));
    m_menuLink = new QMenu(this);
    m_menuLink->addAction(QStringLiteral("USB"))->setData(ID_LINK_USB);
    m_menuLink->addAction(QStringLiteral("Network"))->setData(ID_LINK_NETWORK);
}

void CHMX270View::OnModeButton()
{
    const bool connected = IsConnected();
    for (int id : {ID_MODE_EXPORT, ID_MODE_IMPORT, ID_MODE_DELETE, ID_LOAD_ALL_FILE, ID_SAVE_ALL_FILE})
        if (QAction* a = ActionOf(m_menuMode, id))
            a->setEnabled(connected);
    if (const int id = RunPopup(*m_menuMode, m_btnMode))
        OnMenuCommand(id);
}

void CHMX270View::OnSettingsButton()
{
    if (const int id = RunPopup(*m_menuSystem, m_btnSystem))
        OnMenuCommand(id);
}

void CHMX270View::OnMenuCommand(int id)
{
    switch (id) {
    case ID_MODE_EXPORT:
    case ID_MODE_IMPORT:
    case ID_MODE_DELETE: {
        ViewPresetOwner owner(*this);
        CProgramDlg dlg(this);
        dlg.m_pView = &owner;
        dlg.m_nMode = id - ID_MODE_EXPORT;
        dlg.DoModal();
        g_pProgramDlg = nullptr;
        break;
    }
    case ID_FIRMWARE_UPDATE: CUpgradeDlg::RunModal(*this, this); break;
    case ID_ADVANCED: OnAdvancedSetting(); break;
    case ID_LOAD_PRESET_FILE: LoadPresetFile(); break;
    case ID_SAVE_PRESET_FILE: SavePresetFile(); break;
    case ID_LOAD_ALL_FILE: LoadAllPresetsFile(); break;
    case ID_SAVE_ALL_FILE: DownloadAllPresets(); break;
    case ID_LANGUAGE: ToggleLanguage(true); break;
    case ID_HELP_FILE: OnHelpFile(); break;
    case ID_ABOUT: OnAbout(); break;
    case ID_DEVICE_PASSWORD: OnDevicePasswordSetting(); break;
    default: break;
    }
}

void CHMX270View::ShowPage(int page, bool hideOld)
{
    if (page < 0 || page > 2)
        return;
    // Page buttons 2561, 2562, 2563 stand for pages 1, 0, 2.
    auto button = [this](int p) { return p == 1 ? m_btnPage[0] : p == 0 ? m_btnPage[1] : m_btnPage[2]; };
    if (hideOld) {
        button(g_nCurPage)->SetCheck(0);
        g_nCurPage = page;
    }
    auto show = [this](int p, bool on) {
        if (p == 1 && m_outPage) {
            m_outPage->ShowPage(on);
            if (on)
                m_outPage->RefreshFromChannel();
        } else if (p == 0 && m_inPage) {
            m_inPage->ShowWindow(on ? SW_SHOW : SW_HIDE);
        } else if (p == 2 && m_levelPage) {
            m_levelPage->ShowWindow(on ? SW_SHOW : SW_HIDE);
        }
    };
    if (hideOld)
        for (int p = 0; p < 3; ++p)
            if (p != g_nCurPage)
                show(p, false);
    button(g_nCurPage)->SetCheck(1);
    show(g_nCurPage, true);
}

void CHMX270View::SetSourceType(int type, bool store)
{
    const int checked = type == 1 ? 0 : type == 3 ? 1 : type == 2 ? 2 : -1;
    if (checked >= 0)
        for (int i = 0; i < 3; ++i)
            m_btnSelector[i]->SetCheck(i == checked ? 1 : 0);
    if (!store)
        return;
    bool modeCleared = false;
    {
        std::lock_guard lock(g_csSend);
        g_SysInput.source = uint8_t(type);
        modeCleared = g_SysLevel.modeFlag != 0;
        g_SysLevel.modeFlag = 0;
    }
    if (modeCleared)
        SendCommand(5, 0);
    SendCommand(2, 0);
}

void CHMX270View::TakeItemSource()
{
    std::lock_guard lock(g_csSend);
    g_nCurInput = g_SysInput.source;
    g_nAuxLayout = g_SysInput.auxLayout;
    SelectRoutePreset(g_SourceMatrix, g_nCurInput, g_nAuxLayout);
    // The item's second source stands even where the row would not offer
    // it: it is what the device plays.
    g_SourceMatrix.nCurSecond = SecondSourceOfItem(g_SysInput.secondSource);
}

void CHMX270View::SelectModeIndex(int index, bool store)
{
    const int current = g_byModeIndex;
    if (store) {
        if (index == current || index < 0 || index > 3)
            return;
        if (current < 4)
            m_btnQuick[current]->SetCheck(0);
        g_byModeIndex = uint8_t(index);
        return;
    }
    if (current < 4)
        m_btnQuick[current]->SetCheck(0);
}

void CHMX270View::ToggleLanguage(bool flip)
{
    if (flip)
        g_bChinese = g_bChinese ? 0 : 1;
    ApplyLanguage();
    update();
}

void CHMX270View::ApplyLanguage()
{
    const bool cn = g_bChinese != 0;
    platform::UseQtTranslations(cn);
    if (m_logo)
        m_logo->SetBitmap(resources::BitmapArt(cn ? 757 : 756));
    if (cn) {
        m_btnPage[0]->SetBitmaps(4310, 4311, 4312, 4312, 4312, 4312);
        m_btnPage[1]->SetBitmaps(4313, 4314, 4315, 4315, 4315, 4315);
        m_btnPage[2]->SetBitmaps(4316, 4317, 4318, 4318, 4318, 4318);
        m_btnSelector[0]->SetBitmaps(8131, 8141, 8151, 8151, 8151, 8151);
        m_btnSelector[1]->SetBitmaps(8133, 8143, 8153, 8153, 8153, 8153);
        m_btnSelector[2]->SetBitmaps(8132, 8142, 8152, 8152, 8152, 8152);
        m_btnDataLock->SetBitmaps(773, 774, 774, 780, 779, 779);
        m_btnMode->SetBitmaps(8701, 8710, 8710, 8710, 8710, 8710);
        m_btnSystem->SetBitmaps(8702, 8711, 8711, 8711, 8711, 8711);
    } else {
        m_btnPage[0]->SetBitmaps(4300, 4301, 4302, 4302, 4302, 4302);
        m_btnPage[1]->SetBitmaps(4303, 4304, 4305, 4305, 4305, 4305);
        m_btnPage[2]->SetBitmaps(4306, 4307, 4308, 4308, 4308, 4308);
        m_btnSelector[0]->SetBitmaps(8101, 8111, 8121, 8121, 8121, 8121);
        m_btnSelector[1]->SetBitmaps(8103, 8113, 8123, 8123, 8123, 8123);
        m_btnSelector[2]->SetBitmaps(8102, 8112, 8122, 8122, 8122, 8122);
        m_btnDataLock->SetBitmaps(775, 776, 776, 782, 781, 781);
        m_btnMode->SetBitmaps(8720, 8730, 8730, 8730, 8730, 8730);
        m_btnSystem->SetBitmaps(8721, 8731, 8731, 8731, 8731, 8731);
    }
    const bool online = IsConnected();
    if (online)
        m_btnConnect->SetBitmaps(cn ? 8741 : 8743, cn ? 8750 : 8752, cn ? 8750 : 8752, 0, 0, 0);
    else
        m_btnConnect->SetBitmaps(cn ? 8751 : 8753, cn ? 8740 : 8742, cn ? 8740 : 8742, 0, 0, 0);
    m_linkText->SetText(online ? Tr("Connected device", QStringLiteral("已连接设备"))
                               : Tr("Not connected devices", QStringLiteral("未连接设备")));

    RelabelMenu(*m_menuMode, kModeMenu, std::size(kModeMenu));
    RelabelMenu(*m_menuSystem, kSystemMenu, std::size(kSystemMenu));
    if (QAction* language = ActionOf(m_menuSystem, ID_LANGUAGE))
        language->setText(cn                        ? QStringLiteral("English")
                          : g_lcidSystem == 0x804 ? QStringLiteral("中文")
                                                  : QStringLiteral("Chinese"));
    if (QAction* password = ActionOf(m_menuSystem, ID_DEVICE_PASSWORD))
        password->setEnabled(!g_bOldDevice);

    ApplyStripLanguage();

    if (g_bOnline && g_byCurPreset == 0) {
        const QString shown = m_btnPresetName->GetWindowText();
        if (cn && shown == g_strCustomName)
            m_btnPresetName->SetWindowText(QStringLiteral("自定义"));
        else if (!cn && shown == QStringLiteral("自定义"))
            m_btnPresetName->SetWindowText(g_strCustomName);
    }
}

void CHMX270View::UpdateTitle()
{
    if (g_nVariant == 1 || g_nVariant == 2)
        window()->setWindowTitle(g_strProductName);
}

void CHMX270View::OnMinimize()
{
    if (QWidget* frame = window())
        frame->showMinimized();
}

void CHMX270View::OnConnectButton()
{
    if (!IsConnected()) {
        OnConnect();
        return;
    }
    // Some pages (the strips, the master panel) hand a typed value to the
    // view as a posted message: the close runs after those, then waits for
    // the sends.
    TakeShownValues();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A link gone meanwhile leaves nothing to close, and nothing opens.
            if (!IsConnected())
                return;
            {
                // What the link reports meanwhile acts once it is closed: a
                // relink held then finds no link and opens nothing.
                const platform::PostedMessageHold hold(ActsDuringClose);
                m_bClosingLink = true;
                FinishEditsBeforeClose();
                // The click closes the link whichever unit answered during
                // the wait; nothing meant for the old unit went to another.
                // A master switch the program's own hold turned off goes
                // back first, as at the shutdown.
                if (IsConnected()) {
                    RestoreMasterBeforeClose(false);
                    OnConnect();
                }
                m_bClosingLink = false;
            }
            if (std::exchange(m_bWindowCloseHeld, false))
                CloseMainWindow();
        },
        Qt::QueuedConnection);
}

bool CHMX270View::HoldWindowClose()
{
    if (!m_bClosingLink)
        return false;
    m_bWindowCloseHeld = true;
    return true;
}

void CHMX270View::TakeShownValues()
{
    platform::LetGoOfTheMouse();
    if (auto* edit = qobject_cast<CNumEdit*>(QApplication::focusWidget()); edit && window()->isAncestorOf(edit))
        edit->TakeTyped();
}

bool CHMX270View::OnCloseButton()
{
    // A typed value is taken before the prompt, whose loop runs what the
    // pages post for it: a file saved on Yes holds it, and the link sends it
    // with every other edit before it closes.
    TakeShownValues();
    CSaveData_Dlg prompt(this);
    prompt.DoModal();
    bool closes = prompt.m_nAnswer != IDCANCEL && prompt.m_nAnswer != 1;
    if (closes && prompt.m_nAnswer == IDYES)
        closes = SavePresetFile(); // a failed or cancelled save keeps the program open
    // The prompt asks about this very close: its answer stands for a close
    // the window system asked for while the prompt or the save showed.
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->DropAskedClose();
    if (!closes)
        return false;
    {
        const platform::PostedMessageHold hold(ActsDuringClose);
        m_bClosingLink = true;
        FinishEditsBeforeClose();
        SetExiting();
        ShutdownLinks();
        m_bClosingLink = false;
    }
    m_bWindowCloseHeld = false;
    CloseMainWindow();
    return true;
}

bool CHMX270View::FinishEditsBeforeClose()
{
    TakeShownValues();
    // With no link there is nothing to send, and a connect held back by a box
    // must not run now.
    if (!IsConnected())
        return true;
    // Some pages hand a typed value over in a posted message.
    QCoreApplication::sendPostedEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent = SendEditsBeforeClose([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    QApplication::restoreOverrideCursor();
    if (sent)
        return true;
    // The master values, the source and the map the unit holds, where their
    // edits did not go.
    const unsigned itemsTakenBack = TakeBackUnsentSystemItems();
    if (itemsTakenBack & (kLevelTakenBack | kInputTakenBack)) {
        TakeItemSource();
        SetSourceType(g_SysInput.source, false);
        if (g_pAdvDlg)
            g_pAdvDlg->RefreshFromGlobals();
    }
    if (itemsTakenBack & kMapTakenBack) {
        // Every output plays the role the unit's map gives it: the role
        // menus, the records and the image's role bytes, before the records
        // below take the unit's blocks with them.
        std::lock_guard lock(g_csSend);
        TakeOutputMap(g_byOutputMap);
        ApplyOutputRoles();
        WriteRolesIntoImage();
        RefreshRoleState();
    }
    if (itemsTakenBack & kNameTakenBack)
        RefreshPresetName();
    // The records, where their rows did not go, as the unit holds them.
    if (DataRoot()->DropUnsentEdits(UnitSetting()) || itemsTakenBack) {
        RefreshOutputStrips();
        RefreshAllControls();
    }
    AppMessageBox(this, EditsNotSentText(), QString(), MB_OK, 0, 0);
    return false;
}

bool CHMX270View::ActsDuringClose(const platform::Message& message, bool fromWorker)
{
    return !fromWorker || message.msg == WM_PRESET_MODIFIED;
}

bool CHMX270View::ActsWithoutDisplay(const platform::Message& message, bool)
{
    switch (message.msg) {
    case WM_STRIP_LEVEL_CHANGED:
    case WM_STRIP_VALUE_CHANGED:
    case WM_MASTER_LEVEL_CHANGED:
    case WM_PRESET_MODIFIED:
        return true;
    default:
        return false;
    }
}

void CHMX270View::FinishEditsWithoutDisplay()
{
    // Nothing paints from now on, a synchronous repaint included.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->setUpdatesEnabled(false);
    const platform::PostedMessageHold hold(ActsWithoutDisplay);
    TakeShownValues();
    // Edits that do not go are told to nobody: no one sees the window now.
    // The messages that act are delivered without the event loop.
    platform::SendPostedMessages();
    SendEditsBeforeClose(&platform::SendPostedMessages);
}

QString CHMX270View::EditsNotSentText()
{
    return Tr("The last changes did not reach the device.\nThe window shows the device's values again.",
              QStringLiteral("最后的修改未能发送到设备。\n窗口重新显示设备的数值。"));
}

void CHMX270View::ShutdownLinks()
{
    RestoreMasterBeforeClose();
    StopCommForClose();
    UnlockDevicePath();
    NetSocket().StopPoll(false);
}

void CHMX270View::OnHelpFile()
{
    const QString path = QString::fromLocal8Bit(g_bChinese ? g_szHelpCn : g_szHelpEn);
    if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    AppMessageBox(this, Tr("Not find help file!", QStringLiteral("没有发现帮助文件!")),
                  Tr("Help", QStringLiteral("帮助")), MB_QUIT, 0, 0);
}

void CHMX270View::OnAbout()
{
    CVersionDlg dlg(this);
    dlg.m_bSixOutputs = IsSixOutputs() ? 1 : 0;
    dlg.m_bEverConnected = m_bEverConnected;
    dlg.DoModal();
}

void CHMX270View::OnDataLockButton()
{
    g_bLockDlgFromView = 1;
    LockOrUnlockData(m_btnDataLock->GetCheck() == 0);
}

void CHMX270View::LockOrUnlockData(bool lock)
{
    CDataLockDlg dlg(this);
    dlg.m_nMode = lock ? CDataLockDlg::kLock : CDataLockDlg::kUnlock;
    const uint32_t link = LinkSerial();
    const int result = dlg.DoModal();
    // A unit connected while the dialog showed keeps its data and its lock;
    // a lock or unlock chosen for a unit gone is refused with the link's text.
    if (UnitGoneSince(link)) {
        if (result == IDOK || dlg.m_bResetRequest)
            LinkChangedSince(link);
        return;
    }
    if (lock) {
        if (result != IDOK)
            return;
        {
            std::lock_guard guard(g_csSend);
            g_strLockPassword = dlg.m_strPassword;
            g_bDataLocked = 1;
            g_bClearLockMark = 0;
            // The device holds this lock from now on, not an old file's data.
            g_bOldAllFile = 0;
        }
        UploadPreset(0, 1);
        ShowOutputOrMixPage(true);
        SetLockButtonChecked(true);
        return;
    }
    if (result == IDOK) {
        if (dlg.m_strPassword != g_strLockPassword) {
            AppMessageBox(this,
                          Tr("Password and enter the password to encrypt the file does not match!",
                             QStringLiteral("输入密码与加密文件密码不匹配!")),
                          QString(), MB_OK, 0, kCaptionPromptAuto);
            return;
        }
        {
            std::lock_guard guard(g_csSend);
            g_bDataLocked = 0;
            g_bClearLockMark = 1;
            g_bOldAllFile = 0;
            CHMX270Doc::DropLockPassword();
        }
        UploadPreset(0, 1);
        RefreshAllControls();
        ShowOutputOrMixPage(false);
        SetLockButtonChecked(false);
        update();
        return;
    }
    if (dlg.m_bResetRequest)
        ResetOutputsToDefaults();
}

void CHMX270View::OnSystemButton()
{
    CCurSYSDlg dlg(this);
    dlg.SetData(m_pData);
    dlg.DoModal();
}

void CHMX270View::OnAdvancedSetting()
{
    CAdv_Seting dlg(this);
    dlg.SetHost(this);
    dlg.SetData(m_pData);
    dlg.DoModal();
    g_pAdvDlg = nullptr;
}

int CHMX270View::AskLinkDirection()
{
    CAll_Link_Dlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return -1;
    return dlg.m_nDirection;
}

int CHMX270View::AskMapReset()
{
    CReMap_Dlg dlg(this);
    // Emptied and Default both end with IDOK; any other way out changes nothing.
    if (dlg.DoModal() != IDOK)
        return CReMap_Dlg::kCancelled;
    return dlg.m_nResult;
}

void CHMX270View::OnReportButton()
{
    CDataViewDlg dlg;
    dlg.SetData(m_pData);
    dlg.DoModal();
}
