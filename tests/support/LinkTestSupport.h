#pragma once
// Shared pieces of the link tests: frames as the program queues them, a
// recording stand-in for the link's message boxes and progress, and a
// reachability probe that connects to the simulator over loopback TCP.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "link/ReachabilityProbe.h"
#include "link/SendData.h"

namespace linktest {

// A request (0xA2) or write (0xA1) frame with the device's framing.
std::unique_ptr<CSendData> MakeFrame(uint8_t command, uint8_t type, uint8_t channel, uint8_t row,
                                     std::vector<uint8_t> payload, uint8_t slot = 0);
// The idle status poll (system item 3, eight zero bytes).
std::unique_ptr<CSendData> StatusPoll();

class RecordingLinkUi final : public devlink::LinkUi {
public:
    void ShowMessage(const QString& text, int code) override;
    std::vector<QString> Messages() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_messages;
};

// Installs a timing table for one test and the defaults again afterwards.
class ScopedTiming {
public:
    explicit ScopedTiming(const devlink::LinkTiming& timing) { devlink::SetTiming(timing); }
    ~ScopedTiming() { devlink::SetTiming(devlink::LinkTiming{}); }
};

// Reachable when a TCP connect to address:port succeeds. Refuses every
// address outside 127.0.0.0/8, so no test can reach the outside world.
class TcpConnectProbe final : public devlink::ReachabilityProbe {
public:
    bool IsReachable(const std::string& address, uint16_t port, uint32_t timeoutMs,
                     const platform::ManualResetEvent& stop) override;
    int Calls() const { return m_calls; }

private:
    int m_calls = 0;
};

// A fresh folder under the system's temporary folder.
std::string MakeTempDir();

} // namespace linktest
