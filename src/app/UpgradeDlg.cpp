/*
 * The firmware update dialog lets the user pick a .bin file and a link, USB or network. It asks
 * the session to start the update, and when the link will not open it leaves retries to a
 * CUpData_Thread timer, whose results come back as WM_UPDATE_CONNECT_RESULT. While open, the
 * dialog publishes itself in g_openDialog and its bar and status text in g_pUpgradeProgress and
 * g_pCurHexUpTip, so the static accessors can reach them. These are cleared in the destructor and
 * RunModal. The flags g_bUpgradeMode, g_bUpgradeTimerOn and m_bQuit decide whether Update, a retry
 * result or Quit may still act.
 */
#include "app/UpgradeDlg.h"

#include <atomic>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

#include "app/MessageBox.h"
#include "app/RegistrySettings.h"
#include "link/EnumSerialPorts.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/UserMessages.h"
#include "platform/gui/Button.h"
#include "resources/DialogTemplates.h"
#include "widgets/FileDialogST.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {

// The open dialog, for the link's display calls from any thread.
std::atomic<CUpgradeDlg*> g_openDialog{nullptr};

// Null when the global is null or holds some other type, so each accessor falls back to its
// default.
CGradientProgressCtrl* Bar() { return qobject_cast<CGradientProgressCtrl*>(g_pUpgradeProgress); }
CTransparentStatic* Tip() { return qobject_cast<CTransparentStatic*>(g_pCurHexUpTip); }

} // namespace

CUpgradeDlg::CUpgradeDlg(CLinkSession& session, QWidget* parent)
    : Dialog(&resources::DialogTemplateFor(IDD), parent), m_session(session)
{
}

CUpgradeDlg::~CUpgradeDlg()
{
    // The retry thread is released first; each global is then cleared only if it still points at
    // this dialog or its controls.
    m_pThread.reset();
    CUpgradeDlg* self = this;
    g_openDialog.compare_exchange_strong(self, nullptr);
    if (g_pUpgradeProgress == &m_progress)
        g_pUpgradeProgress = nullptr;
    if (g_pCurHexUpTip == &m_status)
        g_pCurHexUpTip = nullptr;
}

int CUpgradeDlg::RunModal(CLinkSession& session, QWidget* parent)
{
    g_bUpgradeTimerOn = 0;
    int result;
    {
        // Scoped so the destructor has run before the globals are reset and the session is told
        // the dialog closed.
        CUpgradeDlg dlg(session, parent);
        result = dlg.DoModal();
    }
    g_bUpgradeTimerOn = 0;
    g_pUpgradeProgress = nullptr;
    g_pCurHexUpTip = nullptr;
    g_bUpgradeMode = 0;
    session.OnUpdateDialogClosed();
    return result;
}

bool CUpgradeDlg::IsOpen() { return g_openDialog.load() != nullptr; }

int CUpgradeDlg::ProgressPos()
{
    CGradientProgressCtrl* bar = Bar();
    return bar ? bar->GetPos() : 0;
}

int CUpgradeDlg::ProgressUpper()
{
    CGradientProgressCtrl* bar = Bar();
    // With no bar the upper bound reads as 100.
    return bar ? bar->GetUpper() : 100;
}

void CUpgradeDlg::SetProgress(int pos)
{
    if (CGradientProgressCtrl* bar = Bar())
        bar->SetPos(pos);
}

void CUpgradeDlg::SetStatus(const QString& text)
{
    if (CTransparentStatic* tip = Tip())
        tip->SetWindowText(text);
}

void CUpgradeDlg::QuitOpenDialog()
{
    // Does nothing when no dialog is open.
    if (CUpgradeDlg* dlg = g_openDialog.load())
        dlg->OnQuit();
}

QLineEdit* CUpgradeDlg::PathEdit() const { return qobject_cast<QLineEdit*>(GetDlgItem(IDC_UPGRADE_PATH)); }

QComboBox* CUpgradeDlg::ComList() const { return qobject_cast<QComboBox*>(GetDlgItem(IDC_UPGRADE_COM_LIST)); }

void CUpgradeDlg::DoDataExchange()
{
    BindControl(IDC_UPGRADE_PROGRESS, m_progress);
    BindControl(IDC_UPGRADE_STATUS, m_status);
    BindControl(IDC_UPGRADE_FILE_GROUP, m_fileGroup);
    BindControl(IDC_UPGRADE_LINK_GROUP, m_linkGroup);
    BindControl(IDC_UPGRADE_TITLE, m_title);
    BindControl(IDC_UPGRADE_FILE_LABEL, m_fileLabel);
    BindControl(IDC_UPGRADE_RADIO_USB, m_radioUsb);
    BindControl(IDC_UPGRADE_RADIO_WIFI, m_radioWifi);
    BindControl(IDC_UPGRADE_RADIO_COM, m_radioCom);
}

void CUpgradeDlg::FillComPorts(QComboBox& list, QString& remembered)
{
    list.clear();
    std::vector<PortInfo> ports;
    EnumSerialPorts(ports, false);
    for (const PortInfo& p : ports)
        if (!p.strPortName.isEmpty())
            list.addItem(p.strPortName);
    // With no port at all, a single "NULL" entry is shown and remembered.
    if (list.count() == 0) {
        list.addItem(QStringLiteral("NULL"));
        remembered = QStringLiteral("NULL");
        list.setCurrentIndex(0);
        return;
    }
    // A remembered port that is no longer listed, or none at all, gives way to the first port,
    // which becomes the remembered one.
    int index = remembered.isEmpty() ? -1 : list.findText(remembered);
    if (index < 0) {
        // Every port listed is present; the first one is taken.
        index = 0;
        remembered = list.itemText(0);
    }
    list.setCurrentIndex(index);
}

bool CUpgradeDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (QComboBox* list = ComList())
        FillComPorts(*list, m_strComPort);
    auto text = [](const char* en, const char* cn) { return QString::fromUtf8(g_bChinese ? cn : en); };
    if (auto* quit = GetDlgItemAs<Wnd>(IDC_UPGRADE_QUIT))
        quit->SetWindowText(text("Quit", "退出"));
    m_fileGroup.SetText(text("Update File", "Hex文件"), true);
    m_linkGroup.SetText(text("Communication interface", "通信接口"), true);
    m_title.SetWindowText(text("Communication interface", "通信接口"));
    m_fileLabel.SetWindowText(text("Hex File", "Hex文件"));
    if (g_bChinese) {
        if (auto* update = GetDlgItemAs<Wnd>(IDC_UPGRADE_UPDATE))
            update->SetWindowText(QString::fromUtf8("更新"));
        if (auto* browse = GetDlgItemAs<Wnd>(IDC_UPGRADE_BROWSE))
            browse->SetWindowText(QString::fromUtf8("浏览文件"));
    }
    setWindowTitle(g_bChinese ? QString::fromUtf8("设备固件更新") : QStringLiteral("Device Firmware Update"));
    SetBackgroundColor(QColor(227, 228, 238));
    // Enter and Escape never close the dialog.
    SetKeyMode(kFocusDialogKeys);

    // The retry thread connects through the session; the flag passed says whether failures stay
    // quiet.
    m_pThread = std::make_unique<CUpData_Thread>(this, [this](bool quiet) {
        return m_session.ConnectForUpgrade(quiet);
    });
    g_bUpgradeTimerOn = 0;

    if (QLineEdit* edit = PathEdit())
        edit->setText(g_strFirmwarePath);
    // The bar and status text are published before g_openDialog, which is set last, so IsOpen
    // turns true only once they are in place.
    g_pUpgradeProgress = &m_progress;
    m_progress.SetShowPercent(1);
    g_pCurHexUpTip = &m_status;
    m_status.SetWindowText(QString());
    m_status.SetTextColor(RGB(255, 0, 0));
    SetWindowSize(kWidth, kHeight);
    g_openDialog = this;
    return true;
}

bool CUpgradeDlg::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_UPGRADE_UPDATE: OnUpdate(); return true;
        case IDC_UPGRADE_BROWSE: OnBrowse(); return true;
        case IDC_UPGRADE_QUIT: OnQuit(); return true;
        default: break;
        }
    }
    if (id == IDC_UPGRADE_COM_LIST && code == CBN_SELCHANGE) {
        // The chosen port name is kept for the next fill of the list.
        if (QComboBox* list = ComList())
            m_strComPort = list->currentText();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

LRESULT CUpgradeDlg::OnMessage(const Message& message)
{
    if (message.msg == WM_UPDATE_CONNECT_RESULT) {
        OnUpdateResult(message.wParam, message.lParam);
        return 0;
    }
    return Dialog::OnMessage(message);
}

QString CUpgradeDlg::ChooseFile(const QString& folder)
{
    // A trailing separator lets the file dialog open inside the folder with no file name proposed.
    QString name = folder.isEmpty() ? QString() : folder + QStringLiteral("/");
    CFileDialogST dialog(true, QStringLiteral("bin"), &name,
                         CFileDialogST::OFN_FILEMUSTEXIST | CFileDialogST::OFN_PATHMUSTEXIST
                             | CFileDialogST::OFN_HIDEREADONLY | CFileDialogST::OFN_OVERWRITEPROMPT,
                         QStringLiteral(".bin|*.bin||"), this);
    if (dialog.DoModal() != IDOK)
        return {};
    return dialog.GetPathName();
}

int CUpgradeDlg::SelectFirmwareFile()
{
    m_bFileChosen = false;
    CRegistrySettings settings;
    // Only the folder is wanted from the settings: the path chosen or typed
    // since start-up stays the one to flash.
    const QString current = g_strFirmwarePath;
    // ReadFirmwareSetting overwrites g_strFirmwarePath from the store; the saved copy puts it
    // back.
    settings.ReadFirmwareSetting();
    g_strFirmwarePath = current;
    // The folder of the last file chosen in this dialog wins over the stored one.
    const QString folder = m_strFolder.isEmpty() ? settings.GetFolder(CRegistrySettings::kFolderFirmware) : m_strFolder;
    const QString path = ChooseFile(folder);
    if (path.isEmpty())
        return 0;
    g_strFirmwarePath = path;
    m_bFileChosen = true;
    const QFileInfo info(path);
    // A file chosen without the bin suffix still becomes the path, but its folder is neither
    // remembered nor saved and 0 is returned.
    if (info.suffix() != QStringLiteral("bin"))
        return 0;
    m_strFolder = info.absolutePath();
    settings.SetFolder(CRegistrySettings::kFolderFirmware, m_strFolder);
    settings.SaveFirmwareSetting();
    return 1;
}

void CUpgradeDlg::OnBrowse()
{
    // Cancel leaves the path in the edit as it was, typed or chosen.
    SelectFirmwareFile();
    if (!m_bFileChosen)
        return;
    if (QLineEdit* edit = PathEdit())
        edit->setText(g_strFirmwarePath);
}

int CUpgradeDlg::ShowLinkPopup(const std::vector<CLinkSession::PopupItem>& items)
{
    QMenu menu(this);
    for (const auto& item : items)
        menu.addAction(item.text)->setData(item.id);
    // The menu opens just below the Update button, or at the cursor when that button is missing.
    QWidget* update = GetDlgItem(IDC_UPGRADE_UPDATE);
    const QPoint at = update ? update->mapToGlobal(QPoint(0, update->height())) : QCursor::pos();
    const platform::ModalScope modal;
    QAction* chosen = menu.exec(at);
    // 0 when the menu is dismissed without a choice.
    return chosen ? chosen->data().toInt() : 0;
}

void CUpgradeDlg::OnUpdate()
{
    g_bHandshakePending = 0;
    // An update running, retries pending or a Quit already given make Update do nothing.
    if (g_bUpgradeMode || g_bUpgradeTimerOn || m_bQuit)
        return;
    m_session.Disconnect();
    m_session.EnumerateHidDevices();
    g_FreeHidPaths = devlink::HidPaths();
    const QStringList paths = g_FreeHidPaths;
    const bool reachable = m_session.NetSocket().IsReachable() != 0;

    std::vector<CLinkSession::PopupItem> items;
    // One USB device and a reachable network module: the user picks between them. Several devices:
    // one entry each (USB1, USB2 …) plus the network when reachable. A lone device or a lone
    // network starts at once, and with neither a message says so.
    if (paths.size() == 1 && reachable) {
        items.push_back({CLinkSession::ID_LINK_USB, QStringLiteral("USB")});
    } else if (paths.size() > 1) {
        for (int i = 0; i < paths.size(); ++i)
            items.push_back({CLinkSession::ID_USB_DEVICE_FIRST + i, QStringLiteral("USB%1").arg(i + 1)});
    } else if (paths.size() == 1) {
        StartUsbUpdate(paths.front());
        return;
    } else if (reachable) {
        StartWifiUpdate();
        return;
    } else {
        AppMessageBox(this,
                      g_bChinese ? QString::fromUtf8("没有连接可以打开") : QStringLiteral("No connection can be opened"),
                      g_strProductName, MB_OK, 0, kCaptionPromptAuto);
        return;
    }
    if (reachable)
        items.push_back({CLinkSession::ID_LINK_NETWORK, g_strWifiIP});
    const int chosen = ShowLinkPopup(items);
    if (chosen == CLinkSession::ID_LINK_USB)
        StartUsbUpdate(paths.front());
    else if (chosen == CLinkSession::ID_LINK_NETWORK)
        StartWifiUpdate();
    else if (chosen >= CLinkSession::ID_USB_DEVICE_FIRST && chosen - CLinkSession::ID_USB_DEVICE_FIRST < paths.size())
        StartUsbUpdate(paths[chosen - CLinkSession::ID_USB_DEVICE_FIRST]);
}

void CUpgradeDlg::StartUsbUpdate(const QString& path)
{
    if (QLineEdit* edit = PathEdit())
        g_strFirmwarePath = edit->text();
    Started(m_session.StartUsbUpdate(path));
}

void CUpgradeDlg::StartWifiUpdate()
{
    if (QLineEdit* edit = PathEdit())
        g_strFirmwarePath = edit->text();
    Started(m_session.StartWifiUpdate());
}

void CUpgradeDlg::Started(CLinkSession::UpdateStart result)
{
    // Shows whatever path the session left in g_strFirmwarePath.
    if (QLineEdit* edit = PathEdit())
        edit->setText(g_strFirmwarePath);
    m_bOpened = result == CLinkSession::kUpdateStarted;
    // A refused file starts no retries.
    if (result == CLinkSession::kFileRefused)
        return;
    if (m_bOpened) {
        m_progress.SetRange(0, g_nFwPacketCount);
        m_progress.SetPos(0);
        return;
    }
    m_pThread->StartTimer(devlink::Timing().retryIntervalMs);
    // Pending retries block Update until a result clears this flag.
    g_bUpgradeTimerOn = 1;
}

void CUpgradeDlg::OnUpdateResult(uintptr_t wParam, intptr_t lParam)
{
    if (m_bQuit)
        return; // a result that arrived after Quit starts nothing
    // The last attempt reports its own failure: it runs here, not on the retry thread.
    const bool opened = wParam == CUpData_Thread::kFinalAttempt ? m_session.ConnectForUpgrade(false) : lParam != 0;
    // Any result, success or failure, ends the pending-retry state, so Update works again.
    g_bUpgradeTimerOn = 0;
    if (opened) {
        m_progress.SetRange(0, g_nFwPacketCount);
        m_progress.SetPos(0);
        m_pThread->StopTimer();
        return;
    }
    // Shown for each result that did not open the link.
    m_status.SetWindowText(g_bChinese ? QString::fromUtf8("固件更新失败") : QStringLiteral("The firmware update failed"));
}

void CUpgradeDlg::StopRetries()
{
    // Set first so a result that arrives later is ignored by OnUpdateResult.
    m_bQuit = true;
    const bool started = m_session.CancelUpgradeStart();
    if (m_pThread && m_pThread->IsTimerRunning())
        m_pThread->StopTimer();
    g_bUpgradeTimerOn = 0;
    // Only when cancelling found a start already under way and the update mode is still on.
    if (started && g_bUpgradeMode) {
        // A retry had just opened the link: stop it before it writes more.
        g_bCommAbort = 1;
        m_session.OnUpgradeFailed();
        g_bCommAbort = 0;
    }
}

void CUpgradeDlg::OnQuit()
{
    if (g_bUpgradeMode) {
        const QString text = g_bChinese
            ? QString::fromUtf8("更新未完成，强行退出会损坏设备，是否退出?")
            : QStringLiteral("Update is not completed, will be forced to exit the damaged equipment, whether to exit?");
        // Once the program is ending there is no one left to ask.
        if (!m_session.IsExiting()
            && AppMessageBox(this, text, QString::fromUtf8("警告"), MB_YESNO, 0, kCaptionWarnCn) != IDYES)
            return;
        m_bQuit = true;
        m_session.CancelUpgradeStart();
        // The update may have ended while the question was up: its own box said how.
        if (g_bUpgradeMode) {
            g_bCommAbort = 1;
            m_session.OnUpgradeFailed();
            g_bCommAbort = 0;
        }
        EndDialog(IDCANCEL);
        return;
    }
    // With no update running, Quit just stops pending retries and closes.
    StopRetries();
    EndDialog(IDCANCEL);
}
