#include "support/LinkTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "model/Globals.h"
#include "platform/Event.h"
#include "support/TestTime.h"

namespace linktest {

std::unique_ptr<CSendData> MakeFrame(uint8_t command, uint8_t type, uint8_t channel, uint8_t row,
                                     std::vector<uint8_t> payload, uint8_t slot)
{
    // Sync, command, address 1, slot, type, channel, row, link flag, 0,
    // length (LE16), payload, XOR of command .. payload, end byte.
    std::vector<uint8_t> bytes = {0x6D, 0x6D, 0x6D, 0xEE, command, 1, slot, type, channel, row, 0, 0,
                                  uint8_t(payload.size() & 0xFF), uint8_t(payload.size() >> 8)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    uint8_t x = 0;
    for (size_t i = 4; i < bytes.size(); ++i)
        x ^= bytes[i];
    bytes.push_back(x);
    bytes.push_back(0xAA);
    auto data = std::make_unique<CSendData>();
    data->SetLen(int(bytes.size()));
    data->SetData(std::move(bytes));
    return data;
}

devlink::LinkTiming TestTiming(uint32_t divisor)
{
    // Half a second in a plain build (never more than the program's own limit).
    constexpr int kAnswerFloorMs = 500;
    using T = devlink::LinkTiming;
    const T full;
    T t = full.Scaled(divisor);
    const uint32_t floor = uint32_t(testtime::Limit(kAnswerFloorMs));
    // The boot-entry bursts and the pause before the USB device is opened
    // again after its restart are the device's time to hear the pattern and
    // to come back. A burst's time runs from the start of its exchange, which
    // first builds the update's packets: on a busy machine that can take all
    // of 50 ms, and no boot entry goes out.
    for (uint32_t T::*limit :
         {&T::usbReportTimeoutMs, &T::usbReplyLimitMs, &T::netSendTimeoutMs, &T::netRecvTimeoutMs,
          &T::netReplyLimitMs, &T::closeMasterWaitMs, &T::pingTimeoutMs, &T::serialFrameWaitMs, &T::serialLastFrameWaitMs,
          &T::fwUsbApplyMs, &T::fwUsbStartMs, &T::fwUsbDataMs, &T::fwUsbEndMs, &T::fwUsbDspDataMs,
          &T::fwUsbDspEndMs, &T::fwNetApplyMs, &T::fwNetStartMs, &T::fwNetDataMs, &T::fwNetDspDataMs,
          &T::fwNetDspEndMs, &T::fwNetEndMs, &T::usbBootEntryMs, &T::netBootEntryMs, &T::reopenSleepMs})
        t.*limit = std::max(t.*limit, std::min(full.*limit, floor));
    return t;
}

StalledReply StalledReplyTiming()
{
    StalledReply stall{TestTiming(), 0};
    devlink::LinkTiming& t = stall.timing;
    const uint32_t receive = t.netRecvTimeoutMs;
    stall.pieceGapMs = 2 * receive;
    t.netReplyLimitMs = 2 * receive;
    // The link gives the connection up one receive limit into the stall; the
    // module's send fails two gaps after the first piece.
    t.reconnectSleepMs = 4 * receive;
    return stall;
}

std::unique_ptr<CSendData> StatusPoll() { return MakeFrame(0xA2, 9, 3, 0, std::vector<uint8_t>(8, 0)); }

void RecordingLinkUi::ShowMessage(const QString& text, int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(text);
    m_codes.push_back(code);
}

void RecordingLinkUi::SetBatchRange(int upper)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batchRange = upper;
}

void RecordingLinkUi::ShowProgress(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progressShown = true;
}

void RecordingLinkUi::HideProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progressShown = false;
}

void RecordingLinkUi::SetFactoryResetMode()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_factoryReset = true;
}

std::vector<int> RecordingLinkUi::Codes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codes;
}

int RecordingLinkUi::BatchRange() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_batchRange;
}

bool RecordingLinkUi::ProgressShown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progressShown;
}

bool RecordingLinkUi::FactoryResetMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_factoryReset;
}

std::vector<QString> RecordingLinkUi::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

bool TcpConnectProbe::IsReachable(const std::string& address, uint16_t port, uint32_t timeoutMs,
                                  const platform::ManualResetEvent& stop)
{
    ++m_calls;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || (ntohl(sa.sin_addr.s_addr) >> 24) != 127)
        return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, int(timeoutMs)) > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    close(fd);
    return ok && !stop.IsSet();
}

void TestSession::ScriptLogin(std::vector<QString> entries)
{
    SetLoginDialog([this, entries] {
        ++m_loginDialogs;
        for (const QString& typed : entries) {
            if (typed == QStringLiteral("Quit"))
                return;
            if (typed == g_strDevicePassword) {
                g_bLoggedIn = 1;
                return;
            }
        }
    });
}

int TestSession::ShowLinkPopup(const std::vector<PopupItem>& items)
{
    ++popups;
    popupItems = items;
    return popupAnswer;
}

namespace {

// Removes the folders MakeTempDir made once the test that made them has
// ended: GoogleTest reports the end after the fixture is destroyed, so the
// program objects that hold lock files or write settings there are gone.
// Folders made outside a test go when the test program ends.
class TempDirRemover final : public ::testing::EmptyTestEventListener {
public:
    void Add(std::string path)
    {
        std::lock_guard lock(m_mutex);
        m_paths.push_back(std::move(path));
    }
    void OnTestEnd(const ::testing::TestInfo&) override { RemoveAll(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { RemoveAll(); }

private:
    void RemoveAll()
    {
        std::vector<std::string> paths;
        {
            std::lock_guard lock(m_mutex);
            paths.swap(m_paths);
        }
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }

    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

TempDirRemover& Remover()
{
    // GoogleTest owns and deletes its listeners.
    static TempDirRemover* remover = [] {
        auto* r = new TempDirRemover;
        ::testing::UnitTest::GetInstance()->listeners().Append(r);
        return r;
    }();
    return *remover;
}

} // namespace

std::string MakeTempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/linktest-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "cannot make a folder from " << pattern << ": " << std::strerror(errno);
        return std::string();
    }
    std::string path(buf.data());
    Remover().Add(path);
    return path;
}

} // namespace linktest
