/*
 * Defines the link state declared in LinkGlobals.h: flags shared across threads are atomics, and
 * the device path and the list of found paths are read and written through the devlink functions
 * under one mutex.
 */
#include "link/LinkGlobals.h"

#include <mutex>

#include "model/Globals.h"

std::atomic<int> g_bLinkOpen{0};
std::atomic<int> g_bHandshakePending{0};
std::atomic<int> g_bFirmwareRequired{0};
std::atomic<int> g_bCommAbort{0};
std::atomic<int> g_bUpgradeMode{0};
std::atomic<int> g_bUpgradeTimerOn{0};
std::atomic<int> g_bUpgradeDone{0};
QString g_strHidPath;

namespace {
// Guards both g_strHidPath and g_HidPaths, so each accessor below takes the same lock.
std::mutex g_hidPathMutex;
}

namespace devlink {
QString HidPath()
{
    std::lock_guard lock(g_hidPathMutex);
    // Returned by value, so the caller keeps a copy after the lock is released.
    return g_strHidPath;
}
void SetHidPath(const QString& path)
{
    std::lock_guard lock(g_hidPathMutex);
    g_strHidPath = path;
}
QStringList HidPaths()
{
    std::lock_guard lock(g_hidPathMutex);
    return g_HidPaths;
}
void SetHidPaths(const QStringList& paths)
{
    std::lock_guard lock(g_hidPathMutex);
    g_HidPaths = paths;
}
} // namespace devlink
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
