#pragma once
// State of the device link shared between the transfer thread, the parser,
// the transports and the view.
#include <atomic>
#include <cstdint>

#include <QString>
#include <QStringList>

#include "model/DeviceConstants.h"

class CSendData;

// 1 while the USB device may be used; every USB read and write loop stops as
// soon as it drops to 0.
extern std::atomic<int> g_bLinkOpen;
// Set while the handshake reply is awaited; the parser then takes nothing else.
extern std::atomic<int> g_bHandshakePending;
// The device answered a request with an empty payload: send nothing more.
extern std::atomic<int> g_bFirmwareRequired;
// Firmware update state.
extern std::atomic<int> g_bCommAbort;
extern std::atomic<int> g_bUpgradeMode;
extern std::atomic<int> g_bUpgradeTimerOn;
extern std::atomic<int> g_bUpgradeDone;
// The remembered or open processor's device path (empty when none). A
// firmware update reopens the device on its own thread while the window
// thread handles device changes: the link reads and writes the path, the
// list of found paths (g_HidPaths) through these.
extern QString g_strHidPath;
namespace devlink {
QString HidPath();
void SetHidPath(const QString& path);
QStringList HidPaths();
void SetHidPaths(const QStringList& paths);
} // namespace devlink
// The last input report read over USB and the last TCP receive.
extern uint8_t g_HidInReport[dev::kHidReportSize];
constexpr int kNetRxBufferSize = 400;
extern uint8_t g_NetRxBuffer[kNetRxBufferSize];
// The frame the serial link is exchanging; cleared when the head leaves the queue.
extern std::atomic<CSendData*> g_pSerialCurFrame;

// Firmware update packet state (reset by every load of an update file).
extern int g_nDspState;        // 0 start, 1 data, 2 end frame due, 3 data done and an MCU image follows, 4 done
extern int g_nDspAddress;      // DSP address of the next data chunk
extern int g_nMcuState;        // 0 HEXApply due, 1 HEXStart due, 2 data, 3 end frame due, 4 done
extern int g_bFwFirstPacket;   // 1 until the boot-entry frame has been queued
extern int g_nFwPacketCount;   // progress range of the update dialog
extern int g_bDspImageLoaded;
extern int g_bMcuImageLoaded;
// Code of the update frame being written; while it is HEXApply the removal of
// the open USB device is the device restarting, not an unplug.
extern std::atomic<int> g_nFwStepCode;
// The last update ended with the device's confirmation.
extern std::atomic<int> g_bUpgradeSucceeded;
