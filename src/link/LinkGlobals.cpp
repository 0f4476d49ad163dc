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
