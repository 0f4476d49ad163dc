#include "link/LinkTiming.h"

#include <mutex>

namespace devlink {
namespace {

LinkTiming g_timing;

uint32_t Div(uint32_t ms, uint32_t divisor)
{
    uint32_t v = ms / divisor;
    return v ? v : 1;
}

} // namespace

LinkTiming LinkTiming::Scaled(uint32_t divisor) const
{
    if (divisor <= 1)
        return *this;
    LinkTiming t = *this;
    for (uint32_t* p : {&t.threadWaitMs, &t.idleSleepMs, &t.usbWriteWaitMs, &t.usbReportTimeoutMs,
                        &t.usbReplyLimitMs, &t.longOpLimitMs, &t.usbFailPauseMs, &t.netSendTimeoutMs,
                        &t.netRecvTimeoutMs, &t.netReplyLimitMs, &t.reconnectSleepMs, &t.wifiResetWaitMs,
                        &t.wifiResetTailMs, &t.pollIntervalMs, &t.pollPauseMs, &t.pingTimeoutMs,
                        &t.upgradeSettleMs, &t.reopenSleepMs, &t.retryIntervalMs, &t.eraseLimitMs,
                        &t.serialFrameWaitMs, &t.serialLastFrameWaitMs, &t.serialUpgradeWaitMs,
                        &t.serialHexApplyPauseMs, &t.serialWritePauseMs, &t.serialReadPauseMs,
                        &t.serialRetryPauseMs, &t.disconnectPauseMs, &t.reconnectNetPauseMs})
        *p = Div(*p, divisor);
    return t;
}

const LinkTiming& Timing() { return g_timing; }

void SetTiming(const LinkTiming& timing) { g_timing = timing; }

} // namespace devlink
