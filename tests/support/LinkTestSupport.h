#pragma once
// Shared pieces of the link tests: frames as the program queues them, a
// recording stand-in for the link's message boxes and progress, and a
// reachability probe that connects to the simulator over loopback TCP.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "link/LinkSession.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "link/ReachabilityProbe.h"
#include "model/SendData.h"

namespace linktest {

// A request (0xA2) or write (0xA1) frame with the device's framing.
std::unique_ptr<CSendData> MakeFrame(uint8_t command, uint8_t type, uint8_t channel, uint8_t row,
                                     std::vector<uint8_t> payload, uint8_t slot = 0);
// The idle status poll (system item 3, eight zero bytes).
std::unique_ptr<CSendData> StatusPoll();

class RecordingLinkUi final : public devlink::LinkUi {
public:
    void ShowMessage(const QString& text, int code) override;
    void SetBatchRange(int upper) override;
    void ShowProgress(int ownerIsDialog) override;
    void HideProgress() override;
    void SetFactoryResetMode() override;
    std::vector<QString> Messages() const;
    std::vector<int> Codes() const;
    int BatchRange() const;
    bool ProgressShown() const;
    bool FactoryResetMode() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_messages;
    std::vector<int> m_codes;
    int m_batchRange = -1;
    bool m_progressShown = false;
    bool m_factoryReset = false;
};

// The tests' timing table: every wait divided by `divisor`, except that the
// limits for the device's answer, and its time to hear the boot entry and to
// come back from a restart, stay long enough, and longer in slower builds,
// that a busy machine is not taken for a silent device or a lost link.
devlink::LinkTiming TestTiming(uint32_t divisor = 20);

// A status reply that stalls part-way (the simulator's SplitReply fault,
// pieces `pieceGapMs` apart): the tests' timing table, whose receive limit
// the stall outlasts twice over, and a pause before the reconnect that lasts
// until the module, which gives up the old connection when its next piece
// but one cannot go, is back at its accept.
struct StalledReply {
    devlink::LinkTiming timing;
    uint32_t pieceGapMs;
};
StalledReply StalledReplyTiming();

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

// The view's link half with its window hooks recorded and the connect
// popup and password dialog scripted.
class TestSession final : public CLinkSession {
public:
    using CLinkSession::CLinkSession;

    // What the connect popup answers (0: dismissed) and what it offered.
    int popupAnswer = 0;
    std::vector<PopupItem> popupItems;
    int popups = 0;
    int closeRequests = 0;
    bool connectedUi = false;
    bool allPresetsFileChosen = true;

    // The password dialog: the entries typed in turn, each checked against
    // the password the device sent; "Quit" (or running out) presses Quit.
    void ScriptLogin(std::vector<QString> entries);
    int LoginDialogs() const { return m_loginDialogs; }

protected:
    int ShowLinkPopup(const std::vector<PopupItem>& items) override;
    void CloseMainWindow() override { ++closeRequests; }
    void SetConnectedUI(bool connected) override { connectedUi = connected; }
    bool ChooseAllPresetsFile() override { return allPresetsFileChosen; }

private:
    int m_loginDialogs = 0;
};

// A fresh folder under the system's temporary folder ($TMPDIR or /tmp),
// removed with everything in it when the current test has ended.
std::string MakeTempDir();

} // namespace linktest
