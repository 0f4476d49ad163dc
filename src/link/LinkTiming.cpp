/*
 * Keeps one process-wide LinkTiming table, read through Timing() and replaced by SetTiming(), and
 * makes copies with every wait divided for fast tests. FirmwareStepLimitMs picks a firmware step's
 * answer limit from that table by step code and transport.
 */
#include "link/LinkTiming.h"

#include <mutex>

namespace devlink {
namespace {

LinkTiming g_timing;

// Integer division that never yields 0, so a scaled wait stays at least 1 ms: 25000 / 1000 gives
// 25, while 500 / 1000 gives 0 and becomes 1.
uint32_t Div(uint32_t ms, uint32_t divisor)
{
    uint32_t v = ms / divisor;
    return v ? v : 1;
}

} // namespace

LinkTiming LinkTiming::Scaled(uint32_t divisor) const
{
    // A divisor of 0 or 1 returns the table unchanged, which also keeps Div from dividing by zero.
    if (divisor <= 1)
        return *this;
    LinkTiming t = *this;
    // The fields in neither list, turnPauseMs, bootEntryPaceMs and retryCount, keep their values
    // in the copy.
    for (uint32_t* p : {&t.threadWaitMs, &t.idleSleepMs, &t.usbWriteWaitMs, &t.usbReportTimeoutMs,
                        &t.usbReplyLimitMs, &t.longOpLimitMs, &t.usbFailPauseMs, &t.netSendTimeoutMs,
                        &t.netRecvTimeoutMs, &t.netReplyLimitMs, &t.reconnectSleepMs, &t.wifiResetWaitMs,
                        &t.wifiResetTailMs, &t.pollIntervalMs, &t.pollPauseMs, &t.pingTimeoutMs,
                        &t.upgradeSettleMs, &t.reopenSleepMs, &t.reopenWaitMs, &t.retryIntervalMs, &t.eraseLimitMs,
                        &t.serialFrameWaitMs, &t.serialLastFrameWaitMs, &t.serialUpgradeWaitMs,
                        &t.serialHexApplyPauseMs, &t.serialWritePauseMs, &t.serialReadPauseMs,
                        &t.serialRetryPauseMs, &t.disconnectPauseMs, &t.reconnectNetPauseMs, &t.closeMasterWaitMs})
        *p = Div(*p, divisor);
    for (uint32_t* p : {&t.usbBootEntryMs, &t.netBootEntryMs, &t.fwUsbApplyMs, &t.fwUsbStartMs, &t.fwUsbDataMs,
                        &t.fwUsbEndMs, &t.fwUsbDspDataMs, &t.fwUsbDspEndMs, &t.fwNetApplyMs, &t.fwNetStartMs,
                        &t.fwNetDataMs, &t.fwNetEraseMs, &t.fwNetDspDataMs, &t.fwNetDspEndMs, &t.fwNetEndMs,
                        &t.fwNetUnreachableMs, &t.fwNetSendFailPauseMs})
        *p = Div(*p, divisor);
    return t;
}

uint32_t LinkTiming::FirmwareStepLimitMs(int code, bool tcp) const
{
    // Step codes of the update frames ('6'..'<').
    switch (code) {
    case '6': return tcp ? fwNetApplyMs : fwUsbApplyMs;
    case '7': return tcp ? fwNetStartMs : fwUsbStartMs;
    case '8': return tcp ? fwNetDataMs : fwUsbDataMs;
    case '9': return tcp ? fwNetEndMs : fwUsbEndMs;
    // Over USB the erase step has no fw field of its own and uses eraseLimitMs.
    case ':': return tcp ? fwNetEraseMs : eraseLimitMs;
    case ';': return tcp ? fwNetDspDataMs : fwUsbDspDataMs;
    case '<': return tcp ? fwNetDspEndMs : fwUsbDspEndMs;
    default: return 0;
    }
}

const LinkTiming& Timing() { return g_timing; }

void SetTiming(const LinkTiming& timing) { g_timing = timing; }

} // namespace devlink
