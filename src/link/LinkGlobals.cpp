#include "link/LinkGlobals.h"

std::atomic<int> g_bLinkOpen{0};
std::atomic<int> g_bHandshakePending{0};
std::atomic<int> g_bFirmwareRequired{0};
std::atomic<int> g_bCommAbort{0};
std::atomic<int> g_bUpgradeMode{0};
std::atomic<int> g_bUpgradeTimerOn{0};
std::atomic<int> g_bUpgradeDone{0};
QString g_strHidPath;
uint8_t g_HidInReport[dev::kHidReportSize]{};
uint8_t g_NetRxBuffer[kNetRxBufferSize]{};
std::atomic<CSendData*> g_pSerialCurFrame{nullptr};
int g_nDspState = 0;
int g_nDspAddress = 0;
int g_nMcuState = 0;
int g_bFwFirstPacket = 1;
int g_nFwPacketCount = 0;
int g_bDspImageLoaded = 0;
int g_bMcuImageLoaded = 0;
std::atomic<int> g_nFwStepCode{0};
std::atomic<int> g_bUpgradeSucceeded{0};
