/*
 * Defines the start values of the program-wide settings and state declared in Globals.h. It also
 * holds the helpers that reset or consult parts of that state: the source-matrix tables and their
 * lookups, the copy state of the strips, the link states, the receive flags and the elapsed-time
 * text. g_SourceMatrix starts all zero, so IsSecondSourceAllowed answers 0 for every pair until
 * InitSourceMatrix has filled it. The two security lookups read the settings store on every call
 * and keep nothing in this file.
 */
#include "model/Globals.h"

#include <algorithm>
#include <iterator>

#include "platform/SettingsStore.h"

// The USB identifiers, TCP port and WiFi address start from the device constants; the view may
// overwrite them later.
int g_nUsbVid = dev::kUsbVid;
int g_nUsbPid = dev::kUsbPid;
int g_nUsbVer = dev::kUsbVer;
int g_nTcpPort = dev::kWifiDefaultPort;
QString g_strWifiIP = QString::fromLatin1(dev::kWifiDefaultAddress);
// Device address 1 is what every frame header carries until it is changed.
int g_nDevAddr = 1;
// All outputs count as present at start; loops elsewhere clamp this to 0..kMaxOutputs.
int g_nOutChannels = kMaxOutputs;
int g_nVariant = 1;
int g_bSockRxEnabled = 1;
int g_bSockRxSeen = 1;
int g_bShowAllCurves = 1;
int g_nLinkSelOutput = -1;
int g_nLinkSelGroup = -1;

int g_bOnline = 0;
// Atomic because a firmware update's thread writes it while the user-interface thread reads it.
std::atomic<int> g_nConnectType{0};
int g_bChinese = 0;
int g_lcidSystem = 0;
int g_nCurPage = 0;
int g_nCurOutput = 0;
int g_nCurInput = 0;
int g_nAuxLayout = 0;
int g_nDelayUnit = 0;
int g_bBusy = 0;
// Zero-initialised: no output starts with a curve overlay or its own curve shown.
int g_bCurveOverlay[kMaxOutputs]{};
int g_bShowOutputCurve[kMaxOutputs]{};
int g_bMapLocked = 0;
int g_bLinkEditMode = 0;
int g_bDataLocked = 0;
int g_bClearLockMark = 0;
QByteArray g_strLockPassword;
int g_bDeviceDataLocked = 0;
int g_bLockDlgFromView = 0;
int g_nRetryCount = 0;
uint8_t g_byModeIndex = 0;
QString g_strDevicePassword;
int g_bOldDevice = 0;
int g_bLoggedIn = 0;
int g_bFactoryResetRequest = 0;
int g_bOldAllFile = 0;
int g_bOldPresetFile = 0;
int64_t g_perfFreq = 0;
int64_t g_liTxStart = 0;

// All receive flags start cleared; ClearRxFlags puts them back to this state.
uint8_t g_byRxFlags[kRxFlagCount]{};

// Every window pointer starts null and stays null until its window exists, so each user must check
// before posting or calling.
platform::MessageTarget* g_pMainView = nullptr;
platform::MessageTarget* g_pMsgWnd = nullptr;
CKTVCommand* g_pCommand = nullptr;
CDisplayDlg* g_pDisplayDlg = nullptr;
CGradientProgressCtrl* g_pProgressBar = nullptr;
CLockDataDlg* g_pLockDataDlg = nullptr;
CLevel_Delay_Dlg* g_pLevelDlg = nullptr;
CInPutDlg* g_pInPutDlg = nullptr;
CAdv_Seting* g_pAdvDlg = nullptr;
CProgramDlg* g_pProgramDlg = nullptr;
QObject* g_pUpgradeProgress = nullptr;
QObject* g_pCurHexUpTip = nullptr;

char g_szWorkDir[kPathMax]{};
char g_szHelpCn[kPathMax]{};
char g_szHelpEn[kPathMax]{};

const QString g_strUsbFailEn = QStringLiteral("Connection failure!");
const QString g_strUsbFailCn = QStringLiteral("连接失败  请检查USB线缆是否插好或\n该设备已经连接上了另一软件!");
const QString g_strWifiFailEn = QStringLiteral("Connection failure!");
const QString g_strWifiFailCn = QStringLiteral("连接失败  请检查WIFI是否已连接到设备或\n该设备已经连接上了另一软件!");
const QString g_strRestoreEqEn = QStringLiteral("Whether Restore All EQ?");
const QString g_strRestoreEqCn = QStringLiteral("是否恢复所有均衡?");
const QString g_strBypassEqEn = QStringLiteral("Whether ByPass All EQ?");
const QString g_strBypassEqCn = QStringLiteral("是否直通所有均衡?");
const QString g_strResetEqEn = QStringLiteral("Whether the reset All EQ?");
const QString g_strResetEqCn = QStringLiteral("是否重置所有均衡?");
const QString g_strPeqToGeqEn = QStringLiteral("Whether the PEQ Mode convert to GEQ Mode?");
const QString g_strPeqToGeqCn = QStringLiteral("是否把参量均衡模式转换为图示均衡模式?");
const QString g_strGeqToPeqEn = QStringLiteral("Whether the GEQ Mode convert to PEQ Mode?");
const QString g_strGeqToPeqCn = QStringLiteral("是否把图示均衡模式转换为参量均衡模式?");
const QString g_strNotConnectedEn = QStringLiteral("Not connected devices");
const QString g_strNotConnectedCn = QStringLiteral("未连接设备");
const QString g_strConnectedEn = QStringLiteral("Connected device");
const QString g_strConnectedCn = QStringLiteral("已连接设备");
const QString g_strWifiResetOkEn = QStringLiteral("Load WIFI factory default success");
const QString g_strWifiResetOkCn = QStringLiteral("恢复WIFI出厂设置成功");
const QString g_strWifiResetFailEn = QStringLiteral("Load WIFI factory default failure");
const QString g_strWifiResetFailCn = QStringLiteral("恢复WIFI出厂设置失败");
const QString g_strCaptionPromptEn = QStringLiteral("Prompting");
const QString g_strCaptionPromptCn = QStringLiteral("提示");
const QString g_strCaptionWarnEn = QStringLiteral("Warning");
const QString g_strCaptionWarnCn = QStringLiteral("警告");
const QString g_strWifiLabel = QStringLiteral("WIFI");

QString g_strLastPresetFile;
QString g_strAllPresetsPath;
QString g_strFirmwarePath;

QString g_strPresetExt;
QString g_strPresetFilter = QStringLiteral("Data File (*.chas)|*.chas||");
QString g_strPresetExtA = QStringLiteral("chas");
QString g_strPresetExtB = QStringLiteral("chas");
QString g_strAllExt;
QString g_strAllFilter = QStringLiteral("Data File (*.chaa)|*.chaa||");
QString g_strAllExtA = QStringLiteral("chaa");
QString g_strAllExtB = QStringLiteral("chaa");
QString g_strMapExt;
QString g_strMapFilter = QStringLiteral("Data File (*.chac)|*.chac||");
QString g_strMapExtA = QStringLiteral("chac");
QString g_strMapExtB = QStringLiteral("chac");
QString g_strFirmwareExt = QStringLiteral("bin");
QString g_strFirmwareFilter = QStringLiteral(".bin|*.bin||");

namespace {
// The settings group that both security lookups read.
const char* const kSecurityKey = "Security";
}

// The typed-in default is only what is passed to the store for an unset key; the stored value wins
// when there is one.
QString NoFilePassword()
{
    return platform::SettingsStore::GetString(kSecurityKey, "NoFilePassword", QStringLiteral("000000"));
}

bool IsMasterCode(const QString& typed)
{
    const QString code = platform::SettingsStore::GetString(kSecurityKey, "MasterCode");
    // An empty configured code never matches, not even empty typed text, so no factory reset can
    // start until a code is set.
    return !code.isEmpty() && typed.compare(code, Qt::CaseInsensitive) == 0;
}

const ArgbColor g_clrEffectCurve{220, 255, 0, 0};
const ArgbColor g_clrMicCurve{255, 255, 128, 51};
const ArgbColor g_clrMusicCurve[kMusicInputs] = {
    {255, 0, 255, 255}, {255, 223, 18, 123}, {255, 2, 123, 192},
    {255, 255, 255, 0}, {255, 255, 102, 102}, {255, 153, 0, 153},
};
const ArgbColor g_clrOutCurve[kMaxOutputs] = {
    {255, 255, 0, 0}, {255, 0, 192, 0}, {255, 128, 128, 192}, {255, 255, 64, 255},
    {255, 0, 192, 192}, {255, 192, 168, 0}, {255, 125, 128, 0}, {255, 0, 0, 255},
};
const ArgbColor g_clrCurve{255, 0, 192, 0};
const ArgbColor g_clrOverlayCurve{255, 100, 100, 100};

QFont* g_fontArial14 = nullptr;
QFont* g_fontArial14b = nullptr;
QFont* g_fontArial14c = nullptr;
QFont* g_fontArial16 = nullptr;
QFont* g_fontArial16Heavy = nullptr;
QFont* g_fontArial108 = nullptr;
QFont* g_fontSong12 = nullptr;
QBrush* g_brDialogBk = nullptr;
QMenu* g_menuRoles = nullptr;

QStringList g_HidPaths;
QStringList g_FreeHidPaths;

SourceMatrix g_SourceMatrix{};

// Fills the three layout tables (row = main source, column = second source) and resets the current
// choice. Every row's column 6 is 1, so "none" is always allowed. The diagonal is 0, so no source
// may accompany itself.
void InitSourceMatrix(SourceMatrix& matrix)
{
    static constexpr int kLayout0[6][7] = {
        {0, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 0, 0, 1}, {1, 1, 0, 0, 1, 1, 1},
        {1, 1, 0, 0, 1, 1, 1}, {1, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 1, 1, 0, 1},
    };
    static constexpr int kLayout1[5][7] = {
        {0, 1, 1, 1, 1, 0, 1}, {1, 0, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 1, 0, 1},
        {1, 0, 0, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 0, 1},
    };
    static constexpr int kLayout2[4][7] = {
        {0, 1, 1, 1, 0, 0, 1}, {1, 0, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 1},
    };
    matrix.nCurSecond = kSecondSourceNone;
    // The tables are copied flat, row after row; the counts 6*7, 5*7 and 4*7 must match the array
    // shapes in SourceMatrix.
    std::copy(&kLayout0[0][0], &kLayout0[0][0] + 6 * 7, &matrix.nLayout0[0][0]);
    std::copy(&kLayout1[0][0], &kLayout1[0][0] + 5 * 7, &matrix.nLayout1[0][0]);
    std::copy(&kLayout2[0][0], &kLayout2[0][0] + 4 * 7, &matrix.nLayout2[0][0]);
    // Availability starts as main source 0 under layout 0.
    std::copy(kLayout0[0], kLayout0[0] + 7, matrix.nAvailable);
}

int IsSecondSourceAllowed(const SourceMatrix& matrix, int layout, int main, int second)
{
    // The second source must be 0..6 and the main source non-negative; the row bound depends on
    // the layout below.
    if (second < 0 || second > kSecondSourceNone || main < 0)
        return 0;
    switch (layout) {
    case 0:
        // For example, layout 1 with main 5 gives 0, because that table has only five rows.
        return main < 6 ? matrix.nLayout0[main][second] : 0;
    case 1:
        return main < 5 ? matrix.nLayout1[main][second] : 0;
    case 2:
        return main < 4 ? matrix.nLayout2[main][second] : 0;
    default:
        return 0;
    }
}

// Only a main source with a row in the chosen layout replaces nAvailable; a bad index or layout
// keeps the previous availability.
int SelectRoutePreset(SourceMatrix& matrix, int main, int layout)
{
    const int* row = nullptr;
    if (main >= 0) {
        if (layout == 0 && main < 6)
            row = matrix.nLayout0[main];
        else if (layout == 1 && main < 5)
            row = matrix.nLayout1[main];
        else if (layout == 2 && main < 4)
            row = matrix.nLayout2[main];
    }
    if (row)
        std::copy(row, row + 7, matrix.nAvailable);
    const int cur = matrix.nCurSecond;
    // The current choice is checked against the possibly new row. For example, under layout 2 with
    // main 0 the row is {0,1,1,1,0,0,1}, so a current second source of 4 falls back to 6 and the
    // call returns 0.
    if (cur >= 0 && cur <= kSecondSourceNone && matrix.nAvailable[cur])
        return 1;
    matrix.nCurSecond = kSecondSourceNone;
    return 0;
}

// Nothing is copied and no strip is flagged; ResetCopyState returns to exactly this.
CopyState g_CopyState{-1, {}};

void ResetCopyState(CopyState& state)
{
    state.nSource = -1;
    std::fill(std::begin(state.nFlag), std::end(state.nFlag), 0);
}

int g_UsbLinkState[3]{};
std::atomic<int> g_NetLinkState[3]{};

void ClearUsbLinkState() { std::fill(std::begin(g_UsbLinkState), std::end(g_UsbLinkState), 0); }
// Each entry is cleared by its own atomic store, so another thread may briefly see some entries
// cleared and others not.
void ClearNetLinkState()
{
    for (std::atomic<int>& state : g_NetLinkState)
        state.store(0);
}

// Clears the USB states first, then the network states.
void ClearLinkState()
{
    ClearUsbLinkState();
    ClearNetLinkState();
}

void ClearRxFlags() { std::fill(std::begin(g_byRxFlags), std::end(g_byRxFlags), uint8_t(0)); }

QString FormatElapsed(int64_t ticks)
{
    // A zero frequency gives 0 seconds instead of a division by zero. For example, 2,500,000 ticks
    // at 10,000,000 per second gives 0.250000 (six decimals).
    const double seconds = g_perfFreq ? double(ticks) / double(g_perfFreq) : 0.0;
    return QStringLiteral("延时(秒)=%1 ").arg(seconds, 0, 'f', 6);
}

int g_bLinkTypeUnchanged = 0;
// Atomic because the link stamps reports with it from the transfer thread while the user-interface
// thread increments it.
std::atomic<uint32_t> g_nSourceChangeSeq{0};
int g_bLinkGroupStarted = 0;

int g_bLockedDataLoaded = 0;
