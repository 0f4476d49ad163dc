#pragma once
// The main view's link half: the transfer thread and its exchanges over USB,
// TCP and the serial port, opening and closing the HID device with its
// instance lock, device arrival and removal, and the reaction to a broken
// link. It touches no widget: it posts private messages to its notify target
// and shows boxes and progress through devlink::Ui(). The view owns or
// derives from it and overrides the hooks for its own display.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QString>

#include "link/HidBackend.h"
#include "link/KTVCommand.h"
#include "link/Net_Socket.h"
#include "link/SerialPort.h"
#include "link/UsbDeviceLock.h"
#include "platform/Event.h"

namespace platform {
class MessageTarget;
}

// The system's device-change message and its two events, as the view receives
// them (lParam: 0; the path travels in the message's data).
constexpr uint32_t WM_DEVICECHANGE = 0x0219;
constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Events of the transfer thread; the lowest index set wins.
constexpr int COMM_EVT_QUIT = 0;
constexpr int COMM_EVT_SUSPEND = 1;
constexpr int COMM_EVT_UPGRADE = 2;
constexpr int COMM_EVT_TRANSFER = 3;

class CLinkController {
public:
    // WM_NET_RELINKED's wParam: what the reconnect left undone.
    enum RelinkCause : uintptr_t {
        kRelinkNothingCut = 0,  // another unit; only the status poll was queued
        kRelinkWorkCut = 1,     // another unit; work for the old one was dropped
        kRelinkReadAgain = 2,   // the unit's read was under way: it starts again
    };
    // The send scheduler: the next frame when the queue is empty (the status
    // poll when nothing is dirty), or null.
    using Scheduler = std::function<std::unique_ptr<CSendData>()>;

    explicit CLinkController(std::shared_ptr<devlink::HidBackend> hid = nullptr,
                             std::shared_ptr<devlink::ReachabilityProbe> probe = nullptr);
    virtual ~CLinkController();
    CLinkController(const CLinkController&) = delete;
    CLinkController& operator=(const CLinkController&) = delete;

    void SetNotifyTarget(platform::MessageTarget* target);
    void SetScheduler(Scheduler scheduler);
    CKTVCommand& Command() { return m_command; }
    CNet_Socket& NetSocket() { return m_net; }
    CSerialPort& SerialPort() { return m_serial; }
    devlink::HidBackend& HidBackend() { return *m_hid; }

    // Transfer thread.
    bool CreateCommThread();
    bool StartComm(int flag);
    bool StopComm(bool flag);
    // For the program's close: stops the transfer thread and marks the link
    // closed, so a failure it reported meanwhile shows nothing and restarts
    // no poll once the window is gone.
    void StopCommForClose();
    void ResumeCommThread();
    void SuspendCommThread();
    bool IsCommThreadAlive() const { return m_bThreadAlive.load() != 0; }
    bool IsConnected() const { return m_bConnected.load() != 0; }
    // Raised each time a link starts, and when the WiFi link's own
    // reconnect reaches another unit. A box runs a nested event loop, in
    // which a link can close and another start (a USB arrival connects): an
    // answer that resets or clears data notes the number when the box is
    // raised and acts only while it still stands, so a unit connected
    // meanwhile keeps its own settings.
    uint32_t LinkSerial() const { return m_nLinkSerial.load(); }
    // The transfer thread lost its TCP connection and has not connected
    // again (it pauses before the next try, or reads the unit back), or the
    // connection reached another unit and is held until the view reads that
    // unit as at a connect: no frame can go meanwhile.
    bool IsNetReconnecting() const { return m_bNetReconnecting.load() != 0 || m_bRelinkHeld.load() != 0; }
    bool IsRelinkHeld() const { return m_bRelinkHeld.load() != 0; }
    // Counts every request the read-back after a reconnect has had answered:
    // a close that waits through the reconnect sees the read-back go on.
    uint32_t ReadBackAnswers() const { return m_nReadBackAnswers.load(); }
    platform::ManualResetEvent& CommEvent(int index) { return m_hCommEvent[index]; }

    // Handler of WM_LINK_FAILED.
    void OnLinkFailed(uintptr_t wParam, intptr_t lParam);
    void ShowLinkError();
    // The failure text of a link of type `connectType` (1 USB, 2 WiFi).
    static void ShowLinkError(int connectType);

    // USB HID transport.
    bool EnumerateHidDevices();
    bool IsDevicePathFree(const QString& path);
    bool LockDevicePath();
    bool UnlockDevicePath();
    void ClearUsbLockKey();
    void CreateUsbLockKey();
    bool ChooseHidDevice();
    bool OpenHidDevice();
    bool OpenAnyHidDevice();
    // Opens the processor at `path` when it is free, and no other.
    bool OpenHidDeviceAt(const QString& path);
    // The place on the bus (devlink::UnitPlace) of the processor at `path`;
    // empty when none is there or its place is unknown.
    std::string PlaceOfHidDevice(const QString& path);
    // The node of the processor at `place` now, whatever node it had before;
    // where the place is unknown (empty), the processor at `path`. Empty when
    // it is not on the bus.
    QString HidPathAtPlace(const std::string& place, const QString& path);
    // Closes the open device and opens the unit at `place` again once it is
    // back on the bus (after a restart), at whatever node it now has; false
    // while it is not. `path` stands in for an unknown place.
    bool ReopenUsb(const std::string& place, const QString& path);
    void OnUsbReopen(uintptr_t wParam, intptr_t lParam);
    // Starts watching for HID arrivals and removals; each is posted to the
    // notify target as WM_DEVICECHANGE with the path in the message's data.
    void RegisterHidNotification();
    bool OnDeviceChange(uint32_t event, const QString& path);
    // A box shows whose answer a new link would change: any modal loop but
    // the firmware update's, which closes any link and opens its own.
    static bool BoxShows();
    // Runs `work` once the last open box is answered; `held` (a member of
    // this object) keeps one such run pending at a time.
    void HoldUntilAnswered(bool& held, std::function<void()> work);
    // "Connection failure!", then the outputs' reset of the removed unit.
    void ShowDisconnectNotice();
    // "The firmware update failed", in a box and on the update dialog.
    void ShowUpdateFailed();
    bool IsHidOpen() const;
    void CloseHidDevice();

    // Closing a link of one type (the transfer thread must be stopped).
    virtual void DisconnectUsb();
    virtual void DisconnectNet();
    virtual bool CloseSerial();
    // Stops the thread, then closes by link type.
    void Disconnect();
    // The removal of the open USB device: closes the link and releases its
    // lock and path, then tells the user.
    void DisconnectOnRemoval();

    // WiFi.
    void OnWifiResetResult(uintptr_t wParam, intptr_t result);

    // Serial.
    bool OpenSerial();
    bool SerialStep();
    // The serial port to open: the setting Link/SerialPort, "NULL" (none) by default.
    static QString SerialPortPath();

protected:
    // Hooks for the view's own display and records; the defaults do nothing.
    virtual void SetConnectedUI(bool connected) {}
    virtual void ClearLinkDisplay() {}
    virtual void ClearAllDirty() {}
    virtual void ResetOutputsToDefaults() {}
    virtual void OnAutoConnectUsb();
    virtual void DisconnectForWifiReset();
    // One firmware-mode exchange (the update procedure fills these in).
    virtual void UsbFirmwareTransact();
    virtual void NetFirmwareTransact();

    // Exchange steps, called only by the transfer thread.
    void CommThreadProc();
    void UsbTransact();
    int UsbWrite();
    void UsbRead();
    void NetTransact();
    int NetSend();
    int NetReceive();
    void SerialTransact();
    // Close, pause and connect again (TCP); a connection that reaches
    // another unit, or one found while the link still reads its unit, is
    // held for the view (WM_NET_RELINKED with a RelinkCause).
    void NetReconnect();
    // After a reconnect: reads back what tells the unit from another and
    // compares it with what the link knew (see CUnitMark).
    enum UnitCheck { kSameUnit, kOtherUnit, kUnitUnanswered, kCheckStopped };
    UnitCheck ReadBackUnit();
    // Opens a TCP connection to the module; a new connection starts with an
    // empty reply collector, so bytes of a reply cut off on the old one
    // cannot swallow the start of the next.
    bool NetConnect(const platform::ManualResetEvent* stop = nullptr);
    // The idle status poll the scheduler sends when nothing is dirty.
    static bool IsStatusPoll(const CSendData& frame);
    // Queues the scheduler's frame; the exchange then ends for this turn.
    void QueueNextCommand();
    // Posts WM_LINK_FAILED once per link failure.
    void PostLinkFailed(intptr_t cause);
    void Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool Sleep(uint32_t ms);
    uint64_t ElapsedMs() const;

    CKTVCommand m_command;
    CNet_Socket m_net;
    CSerialPort m_serial;
    std::shared_ptr<devlink::HidBackend> m_hid;
    std::mutex m_hidMutex;
    std::shared_ptr<devlink::HidDevice> m_hidDevice; // g_hHidRead / g_hHidWrite
    std::string m_hidPlace; // the open unit's place on the bus (guarded by m_hidMutex)
    devlink::UsbDeviceLock m_usbLock;
    platform::MessageTarget* m_pNotify = nullptr;
    std::mutex m_schedulerMutex;
    Scheduler m_scheduler;

    platform::ManualResetEvent m_hCommEvent[4];
    platform::ManualResetEvent m_resume;
    std::unique_ptr<std::thread> m_pCommThread;
    std::atomic<int> m_bThreadAlive{0};
    std::atomic<int> m_bThreadRunning{0};
    std::atomic<int> m_bConnected{0};
    std::atomic<uint32_t> m_nLinkSerial{0};
    bool m_bArrivalHeld = false;
    // Work held until the boxes are answered runs only while this lives.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    std::atomic<int> m_bPaintConnected{0};
    std::atomic<int> m_bFailurePosted{0};
    std::atomic<int> m_bNetReconnecting{0};
    std::atomic<int> m_bRelinkHeld{0};
    std::atomic<uint32_t> m_nReadBackAnswers{0};
    std::atomic<uint64_t> m_liTxStart{0};
};
