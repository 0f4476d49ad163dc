#pragma once
// Every time limit and pause of the link in one table. The program runs with
// the defaults; tests install a scaled copy so that the long waits (reconnect,
// reopen, WiFi reset, retries, erase) take milliseconds instead of seconds.
#include <cstdint>

namespace devlink {

struct LinkTiming {
    // Transfer thread.
    uint32_t threadWaitMs = 5000;        // wait for any of the thread's events
    uint32_t turnPauseMs = 5;            // pause between exchanges
    uint32_t idleSleepMs = 50;           // no link usable this turn
    // USB exchange.
    uint32_t usbWriteWaitMs = 20;        // per report written
    uint32_t usbReportTimeoutMs = 2000;  // per report read
    uint32_t usbReplyLimitMs = 3000;     // whole reply, from the start of the exchange
    uint32_t longOpLimitMs = 50000;      // report and reply limit of a long operation
    uint32_t usbFailPauseMs = 10;        // before reporting an overdue reply
    // TCP exchange.
    uint32_t netSendTimeoutMs = 1000;
    uint32_t netRecvTimeoutMs = 1000;
    uint32_t netReplyLimitMs = 4000;
    uint32_t reconnectSleepMs = 2000;    // between closing and reconnecting
    uint32_t wifiResetWaitMs = 30000;    // after sending the WiFi-module reset
    uint32_t wifiResetTailMs = 4000;     // then this long before reporting
    // Reachability poll.
    uint32_t pollIntervalMs = 500;
    uint32_t pollPauseMs = 1000;
    uint32_t pingTimeoutMs = 3000;
    uint32_t upgradeSettleMs = 5000;     // module restart after a firmware update
    // USB reopen and firmware-mode connection retries. After its restart the
    // updated unit is looked for from reopenSleepMs on, for reopenWaitMs more.
    uint32_t reopenSleepMs = 5000;
    uint32_t reopenWaitMs = 25000;
    uint32_t retryIntervalMs = 500;
    int retryCount = 20;
    uint32_t eraseLimitMs = 40000;
    // Serial link.
    uint32_t serialFrameWaitMs = 500;
    uint32_t serialLastFrameWaitMs = 2000;
    uint32_t serialUpgradeWaitMs = 5000;
    uint32_t serialHexApplyPauseMs = 4000;
    uint32_t serialWritePauseMs = 10;
    uint32_t serialReadPauseMs = 5;
    uint32_t serialRetryPauseMs = 10;
    // Connection sequence (user-interface thread).
    uint32_t disconnectPauseMs = 500;    // between stopping the thread and closing (connect button)
    uint32_t reconnectNetPauseMs = 500;  // between closing and reconnecting the TCP link
    // The program's close: the longest it waits for the master switch's
    // answer (within the link's reply limit), so a silent device never holds it.
    uint32_t closeMasterWaitMs = 1500;
    // Firmware update: boot-entry bursts, the pause between their reports, and
    // the answer limits per step over USB and TCP (the USB erase limit is
    // eraseLimitMs, the pause before reporting an overdue answer usbFailPauseMs).
    uint32_t usbBootEntryMs = 1000;
    uint32_t netBootEntryMs = 4000;
    uint32_t bootEntryPaceMs = 5;
    uint32_t fwUsbApplyMs = 3000;
    uint32_t fwUsbStartMs = 8000;
    uint32_t fwUsbDataMs = 2000;
    uint32_t fwUsbEndMs = 2000;
    uint32_t fwUsbDspDataMs = 10000;
    uint32_t fwUsbDspEndMs = 20000;
    uint32_t fwNetApplyMs = 10000;
    uint32_t fwNetStartMs = 8000;
    uint32_t fwNetDataMs = 2000;
    uint32_t fwNetEraseMs = 50000;
    uint32_t fwNetDspDataMs = 10000;
    uint32_t fwNetDspEndMs = 8000;
    uint32_t fwNetEndMs = 2000;          // the end frame's answer, when the module sends one
    uint32_t fwNetUnreachableMs = 100;   // pause of a turn without the module
    uint32_t fwNetSendFailPauseMs = 1000;

    // The firmware answer limit of a step code over USB or TCP; 0 for a code
    // without one of its own.
    uint32_t FirmwareStepLimitMs(int code, bool tcp) const;

    // The same table with every wait divided by divisor (at least 1 ms each);
    // the pause between exchanges and the retry count stay as they are.
    LinkTiming Scaled(uint32_t divisor) const;
};

// The table in force.
const LinkTiming& Timing();
// Installs a table (tests); SetTiming(LinkTiming{}) restores the defaults.
void SetTiming(const LinkTiming& timing);

} // namespace devlink
