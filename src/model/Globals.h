#pragma once
// Program-wide settings and state shared by the model, the link, the view and
// the pages: connection settings, link and selection state, window pointers,
// bilingual message texts, file kinds, drawing colours, the source matrix and
// the copy state of the output strips. Window, font and brush types are only
// declared here, so the model needs no widgets; the shell fills them in.
#include <atomic>
#include <cstdint>

#include <QString>
#include <QStringList>

#include "model/PresetImage.h"

class QObject;
class QFont;
class QBrush;
class QMenu;
class CKTVCommand;
class CDisplayDlg;
class CGradientProgressCtrl;
class CLockDataDlg;
class CLevel_Delay_Dlg;
class CInPutDlg;
class CAdv_Seting;
class CProgramDlg;
namespace platform {
class MessageTarget;
}

// Connection and device settings.
extern int g_nUsbVid;
extern int g_nUsbPid;
extern int g_nUsbVer;
extern int g_nTcpPort;
extern QString g_strWifiIP;
extern int g_nDevAddr;
extern int g_nOutChannels;
extern int g_nVariant;
extern int g_bSockRxEnabled;
extern int g_bSockRxSeen;
extern int g_bShowAllCurves;
extern int g_nLinkSelOutput;
extern int g_nLinkSelGroup;

// Link and selection state.
extern int g_bOnline;
extern std::atomic<int> g_nConnectType; // 0 none, 1 USB, 2 WiFi, 3 serial; a firmware update's thread sets it too
extern int g_bChinese;
extern int g_lcidSystem;
extern int g_nCurPage;     // 0 input, 1 output, 2 level and delay
extern int g_nCurOutput;
extern int g_nCurInput;
extern int g_nAuxLayout;
extern int g_nDelayUnit;   // 0 ms, 1 inch, 2 cm
extern int g_bBusy;
extern int g_bCurveOverlay[kMaxOutputs];
extern int g_bShowOutputCurve[kMaxOutputs];
extern int g_bMapLocked;
extern int g_bLinkEditMode;
extern int g_bDataLocked;
extern int g_bClearLockMark;
extern QByteArray g_strLockPassword; // the data-lock password as bytes (GBK where typed), never trimmed
extern int g_bDeviceDataLocked;
extern int g_bLockDlgFromView;
extern int g_nRetryCount;
extern uint8_t g_byModeIndex;
extern QString g_strDevicePassword;
extern int g_bOldDevice;
extern int g_bLoggedIn;
extern int g_bFactoryResetRequest;
extern int g_bOldAllFile;
extern int g_bOldPresetFile;
extern int64_t g_perfFreq;
extern int64_t g_liTxStart;

// Receive flags of the parser and the serial link (byte 0 frame written,
// 1 frame complete, 5 bad frame, 10 sync seen).
constexpr int kRxFlagCount = 14;
extern uint8_t g_byRxFlags[kRxFlagCount];

// Window pointers: null until the window exists. The model, the parser and the
// worker threads post to g_pMsgWnd.
extern platform::MessageTarget* g_pMainView;
extern platform::MessageTarget* g_pMsgWnd;
extern CKTVCommand* g_pCommand;
extern CDisplayDlg* g_pDisplayDlg;
extern CGradientProgressCtrl* g_pProgressBar;
extern CLockDataDlg* g_pLockDataDlg;
extern CLevel_Delay_Dlg* g_pLevelDlg;
extern CInPutDlg* g_pInPutDlg;
extern CAdv_Seting* g_pAdvDlg;
extern CProgramDlg* g_pProgramDlg;
// The update dialog's bar and status text. The transfer thread reaches them
// only through queued invocations (QMetaObject::invokeMethod), never directly.
extern QObject* g_pUpgradeProgress;
extern QObject* g_pCurHexUpTip;

constexpr int kPathMax = 260;
extern char g_szWorkDir[kPathMax];
extern char g_szHelpCn[kPathMax];
extern char g_szHelpEn[kPathMax];

// Bilingual message texts; g_bChinese picks one at the point of use.
extern const QString g_strUsbFailEn, g_strUsbFailCn;
extern const QString g_strWifiFailEn, g_strWifiFailCn;
extern const QString g_strRestoreEqEn, g_strRestoreEqCn;
extern const QString g_strBypassEqEn, g_strBypassEqCn;
extern const QString g_strResetEqEn, g_strResetEqCn;
extern const QString g_strPeqToGeqEn, g_strPeqToGeqCn;
extern const QString g_strGeqToPeqEn, g_strGeqToPeqCn;
extern const QString g_strNotConnectedEn, g_strNotConnectedCn;
extern const QString g_strConnectedEn, g_strConnectedCn;
extern const QString g_strWifiResetOkEn, g_strWifiResetOkCn;
extern const QString g_strWifiResetFailEn, g_strWifiResetFailCn;
extern const QString g_strCaptionPromptEn, g_strCaptionPromptCn;
extern const QString g_strCaptionWarnEn, g_strCaptionWarnCn;
extern const QString g_strWifiLabel;

// The text of a pair in the current language.
inline const QString& Tr(const QString& en, const QString& cn) { return g_bChinese ? cn : en; }

// Paths remembered between file dialogs.
extern QString g_strLastPresetFile;
extern QString g_strAllPresetsPath;
extern QString g_strFirmwarePath;

// File kinds of the preset, all-presets, channel-map and firmware dialogs: the
// default extension, the filter and two copies of the extension that saved
// names are compared with. The view replaces them once it knows the device.
extern QString g_strPresetExt, g_strPresetFilter, g_strPresetExtA, g_strPresetExtB;
extern QString g_strAllExt, g_strAllFilter, g_strAllExtA, g_strAllExtB;
extern QString g_strMapExt, g_strMapFilter, g_strMapExtA, g_strMapExtB;
extern QString g_strFirmwareExt, g_strFirmwareFilter;

// Secrets live in settings, never in the program: the stand-in for an empty
// data-lock password (default "000000") and the master code that starts a
// factory reset from the login dialog (empty: none accepted).
QString NoFilePassword();
// True when the typed text is the configured master code (letter case ignored).
bool IsMasterCode(const QString& typed);

// Drawing colours (alpha, red, green, blue); the GUI turns them into QColor.
struct ArgbColor {
    uint8_t a, r, g, b;
    constexpr bool operator==(const ArgbColor&) const = default;
};
extern const ArgbColor g_clrEffectCurve;
extern const ArgbColor g_clrMicCurve;
extern const ArgbColor g_clrMusicCurve[kMusicInputs];
extern const ArgbColor g_clrOutCurve[kMaxOutputs]; // also the limiter graph's
extern const ArgbColor g_clrCurve;
extern const ArgbColor g_clrOverlayCurve;

// Fonts, the dialog brush and the role menu are created by the shell at start-up.
extern QFont* g_fontArial14;
extern QFont* g_fontArial14b;
extern QFont* g_fontArial14c;
extern QFont* g_fontArial16;
extern QFont* g_fontArial16Heavy;
extern QFont* g_fontArial108;
extern QFont* g_fontSong12;
extern QBrush* g_brDialogBk;
extern QMenu* g_menuRoles;

// HID paths of the present processors and of those not open elsewhere.
extern QStringList g_HidPaths;
extern QStringList g_FreeHidPaths;

// Which second input source may accompany the main one, per AUX jack layout.
constexpr int kSecondSourceNone = 6;
struct SourceMatrix {
    int nCurSecond;          // 6 = none
    int nAvailable[7];       // nonzero: second source i may be chosen now
    int nLayout0[6][7];      // row = main source, column = second source 0..6
    int nLayout1[5][7];
    int nLayout2[4][7];
};
extern SourceMatrix g_SourceMatrix;
void InitSourceMatrix(SourceMatrix& matrix);
// 1 when `second` may accompany `main` under `layout`; 0 for indexes outside the tables.
int IsSecondSourceAllowed(const SourceMatrix& matrix, int layout, int main, int second);
// Takes the availability row of `main` under `layout` (a source without a row
// leaves it as it was); returns 1 when the current second source is still
// available, else makes it none (6) and returns 0.
int SelectRoutePreset(SourceMatrix& matrix, int main, int layout);
// The matrix's code of the input item's second-source byte: a music input
// 0..5, any other byte none.
constexpr int SecondSourceOfItem(int item) { return item >= 0 && item < kSecondSourceNone ? item : kSecondSourceNone; }

// Copy and paste between output strips.
struct CopyState {
    int nSource;             // -1 = nothing copied
    int nFlag[kMaxOutputs];
};
extern CopyState g_CopyState;
void ResetCopyState(CopyState& state);

extern int g_UsbLinkState[3];
// Entry 0: 1 while the TCP link is open. Written by the user-interface and
// transfer threads and read by both, so each entry is atomic.
extern std::atomic<int> g_NetLinkState[3];
void ClearLinkState();
void ClearUsbLinkState();
void ClearNetLinkState();
void ClearRxFlags();

// "延时(秒)=%f " with ticks / g_perfFreq seconds (the trace window's elapsed time).
QString FormatElapsed(int64_t ticks);

// The link-choice dialog's OK: 1 when the chosen link type was already in force.
extern int g_bLinkTypeUnchanged;
// Counts the input-source choices the user made. The link stamps each status
// report with the count current when it arrived, so a report that predates a
// choice can be recognised and dropped.
extern std::atomic<uint32_t> g_nSourceChangeSeq;
// A link group has been started (or selected) on the strips: further single
// clicks on unlinked outputs join it.
extern int g_bLinkGroupStarted;

// Preset data arrived while the data lock was on: the delay-link switches stay hidden.
extern int g_bLockedDataLoaded;
