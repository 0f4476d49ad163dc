#pragma once
// The simulated processor: its state, its answers to frames, its fault knobs
// and what tests need to watch it. Thread-safe; adapters (TcpServer, PtyPort,
// FakeHidBackend) feed it bytes from their own threads.
//
//   devsim::DeviceCore core;                        // 8 outputs, defaults
//   core.SetPassword("123456", true);               // a protected device
//   core.AddFault({devsim::FailureMode::Silence, 1});
//   devsim::TcpServer server(core); server.Start("127.0.0.1", 0);
//   ... program connects to server.Port() ...
//   ASSERT_TRUE(core.WaitForFrames(29, 5000));
//   EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = 9, .channel = 5}), 1u);
//   auto name = core.ImageBytes(0, 0, 16);
//
// Every frame gets exactly one reply (unless a fault says otherwise), in
// order; the device never speaks first. Frames for another device address
// are ignored. Repeating a frame leaves the same state as sending it once.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DeviceState.h"
#include "FailureMode.h"
#include "Frame.h"
#include "FrameDecoder.h"
#include "ReplyPlan.h"

namespace devsim {

struct LogEntry {
    bool received = true;       // false: a reply the device sent
    uint64_t atUs = 0;          // steady clock
    Frame frame;                // received frames only
    std::vector<uint8_t> bytes; // the encoded frame as received or sent
};

class DeviceCore {
public:
    explicit DeviceCore(int outputs = 8);

    // Decodes bytes from one stream and answers every complete frame.
    std::vector<ReplyPlan> Receive(FrameDecoder& decoder, const uint8_t* data, size_t length);
    // Answers one frame.
    ReplyPlan Handle(const Frame& frame);

    // --- state, for tests and the program's options
    DeviceState Snapshot() const;
    void Modify(const std::function<void(DeviceState&)>& change);
    std::vector<uint8_t> ImageBytes(int slot, size_t offset, size_t length) const;
    void SetImageBytes(int slot, size_t offset, const std::vector<uint8_t>& bytes);
    void SetPassword(const std::string& password, bool protect);
    // 6 or 8 outputs, with the matching identity.
    void SetOutputCount(int outputs);
    // Any identity text (e.g. a v1 device or a stranger). The output count
    // follows a known model name whatever its version; a stranger keeps it.
    void SetIdentity(const std::string& identity);
    // Level lamp byte of one output in the status report.
    void SetLamp(int output, uint8_t value);
    // The input source changed on the device itself (front panel, remote).
    void SetInputSource(uint8_t source, uint8_t secondSource);
    void FactoryReset();

    // --- fault knobs
    void AddFault(const Fault& fault);
    void ClearFaults();
    // Answer a frame with a bad XOR or end byte with a 0x52 instead of silence.
    void SetRetryOnBadFrame(bool on);

    // --- firmware mode (boot entry, HEXApply restart, loader)
    enum class FirmwareMode { Normal, Boot, Loader };
    FirmwareMode Mode() const;
    // The loader's erase takes this long before its acknowledgement (default 1,000 ms).
    void SetEraseDelayMs(uint32_t ms);
    // How long the device is off the USB bus when it restarts (default 1,000 ms).
    void SetRestartDelayMs(uint32_t ms);
    // The identity the device reports after a completed update (empty: unchanged).
    void SetIdentityAfterUpdate(const std::string& identity);
    // Boot-entry reports seen since the last ClearLog.
    size_t BootEntryReports() const;
    // Updates completed (end frame accepted) and refused at the end.
    int UpdatesCompleted() const;
    int UpdatesRefused() const;
    // What the loader holds: the DSP flash (0x3FFFF bytes, 0xFF where erased
    // and unwritten), the MCU start record and the MCU data as received
    // (the last frame's 0xFF padding included).
    std::vector<uint8_t> DspFlash() const;
    std::vector<uint8_t> McuStartRecord() const;
    std::vector<uint8_t> McuData() const;
    // A device that never came back from its restart is powered again.
    void PowerCycle();

    // --- what arrived
    size_t FramesReceived() const;
    size_t CountByCommand(uint8_t command) const;
    // Counts frames in the log (the log keeps the last 65,536 entries).
    size_t CountFrames(const FrameFilter& filter) const;
    // The last received frame that matches, if any.
    std::optional<Frame> LastFrame(const FrameFilter& filter) const;
    size_t DuplicateFrames() const; // a frame identical to the one before it
    size_t BadFrames() const;       // bad XOR, bad end byte or oversized length
    // Waits until at least n frames (in total, or matching the filter) have
    // arrived since the last ClearLog; false on time-out.
    bool WaitForFrames(size_t n, int timeoutMs) const;
    bool WaitForFrames(const FrameFilter& filter, size_t n, int timeoutMs) const;
    std::vector<LogEntry> Log() const;
    std::vector<Frame> ReceivedFrames() const;
    // Empties the log and zeroes the counters.
    void ClearLog();

    // One line per frame received and reply planned (the program prints them).
    void SetTrace(std::function<void(const std::string&)> trace);

private:
    ReplyPlan HandleLocked(const Frame& frame, std::vector<std::string>& lines);
    Frame Answer(const Frame& f);
    Frame AnswerWrite(const Frame& f);
    Frame AnswerRequest(const Frame& f);
    // An update step (type 9, codes '6'..';'); plan gets the erase delay and
    // the restart.
    Frame AnswerFirmware(const Frame& f, bool checksumMismatch, bool noRestart, ReplyPlan& plan);
    void Record(LogEntry entry);
    size_t CountLocked(const FrameFilter& filter) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    DeviceState m_state;
    std::vector<Fault> m_faults;
    bool m_retryOnBadFrame = false;
    std::deque<LogEntry> m_log;
    std::vector<uint8_t> m_lastFrame;
    size_t m_frames = 0;
    size_t m_byCommand[256] = {};
    size_t m_duplicates = 0;
    size_t m_badFrames = 0;
    std::function<void(const std::string&)> m_trace;

    FirmwareMode m_fwMode = FirmwareMode::Normal;
    bool m_fwDead = false; // restarted and never came back
    uint32_t m_eraseDelayMs = 1000;
    uint32_t m_restartDelayMs = 1000;
    std::string m_identityAfterUpdate;
    size_t m_bootReports = 0;
    int m_updatesCompleted = 0;
    int m_updatesRefused = 0;
    std::vector<uint8_t> m_dspFlash;
    std::vector<uint8_t> m_mcuStart;
    std::vector<uint8_t> m_mcuData;
    bool m_mcuStarted = false;
};

} // namespace devsim
