// The simulated WiFi module over 127.0.0.1: one client at a time, state kept
// across connections, and the TCP side of the fault knobs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devsim/TcpServer.h"
#include "DevsimTestUtil.h"

using namespace devsim;
using namespace devsim::test;

namespace {

// A blocking IPv4 client on 127.0.0.1. The connect result is stored instead of asserted, and the
// destructor closes the socket whether or not the connect worked.
class Client {
public:
    explicit Client(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~Client() { ::close(m_fd); }
    bool Connected() const { return m_connected; }
    void Send(const Frame& f)
    {
        auto b = f.Encode();
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // which would end the test process.
        ASSERT_EQ(::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size()));
    }
    // One recv: the bytes, empty on time-out; closed is set when the peer closed.
    std::vector<uint8_t> RecvOnce(int timeoutMs, bool* closed = nullptr)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        std::vector<uint8_t> buf(400);
        ssize_t n = ::recv(m_fd, buf.data(), buf.size(), 0);
        // closed is written only when poll reported data. A zero count (orderly close) and a
        // negative count (error) both set it. A timeout leaves it as it was, which is why callers
        // start it at false.
        if (closed)
            *closed = n <= 0;
        buf.resize(n > 0 ? size_t(n) : 0);
        return buf;
    }
    // Receives until a whole frame arrived; counts the recv calls it took.
    Frame RecvFrame(int* chunks = nullptr)
    {
        FrameDecoder d;
        // i counts the recv calls from 1, so chunks of 1 means the frame came in one recv. It
        // gives up after 100 recvs or a 2 s gap, returning a default Frame.
        for (int i = 1; i <= 100; ++i) {
            auto b = RecvOnce(2000);
            if (b.empty())
                break;
            auto ev = d.Feed(b);
            if (!ev.empty()) {
                if (chunks)
                    *chunks = i;
                return ev[0].frame;
            }
        }
        return Frame{};
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Starting on port 0 lets the system choose a free port, which Port() then reports.
struct TcpServerTest : ::testing::Test {
    DeviceCore core;
    TcpServer server{core};
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.Start("127.0.0.1", 0, &error)) << error;
        ASSERT_NE(server.Port(), 0);
    }
};

} // namespace

TEST(TcpServerAddress, RefusesAnythingOutsideLoopback)
{
    DeviceCore core;
    TcpServer server(core);
    for (const char* address : {"0.0.0.0", "10.10.100.254", "192.168.1.5", "localhost", "127.0.0", ""}) {
        std::string error;
        EXPECT_FALSE(server.Start(address, 0, &error)) << address;
        EXPECT_NE(error.find("127.0.0.0/8"), std::string::npos) << address;
    }
    EXPECT_TRUE(TcpServer::IsLoopbackAddress("127.1.2.3"));
}

// The first client sets preset 5 and closes when its scope ends. A new connection reads 5 back, so
// the core's state outlives a connection, and the server must have accepted both connections.
TEST_F(TcpServerTest, AnswersEachFrameAndKeepsStateAcrossConnections)
{
    {
        Client c(server.Port());
        ASSERT_TRUE(c.Connected());
        // 50 ms of silence after the accept shows that the server sends nothing until it is asked.
        EXPECT_TRUE(c.RecvOnce(50).empty()) << "no greeting on accept";
        c.Send(Request(9, 0xCC));
        EXPECT_EQ(c.RecvFrame().payload, std::vector<uint8_t>{0});
        c.Send(Write(9, 52, {5}));
        EXPECT_EQ(c.RecvFrame().command, dev::kReplyAck);
    }
    Client again(server.Port());
    again.Send(Request(9, 52));
    EXPECT_EQ(again.RecvFrame().payload, std::vector<uint8_t>{5});
    EXPECT_TRUE(server.WaitForConnections(2, 2000));
}

TEST_F(TcpServerTest, SecondClientWaitsUntilTheFirstCloses)
{
    // Held in a unique_ptr so it can be closed in the middle of the test with reset().
    auto first = std::make_unique<Client>(server.Port());
    first->Send(Request(9, 0xCC));
    EXPECT_EQ(first->RecvFrame().channel, 0xCC);
    Client second(server.Port());
    ASSERT_TRUE(second.Connected()); // the connect itself succeeds (backlog)
    second.Send(Request(9, 4));
    // The second request waits unanswered while the first link stays open and is still served.
    // Once the first client closes, the server answers the queued request on channel 4.
    EXPECT_TRUE(second.RecvOnce(200).empty()) << "not served while the first is open";
    first->Send(Request(9, 3));
    EXPECT_EQ(first->RecvFrame().channel, 3) << "the first link is not cut";
    first.reset();
    EXPECT_EQ(second.RecvFrame().channel, 4);
}

TEST_F(TcpServerTest, SplitReplyArrivesInSeveralPieces)
{
    Client c(server.Port());
    core.AddFault({FailureMode::SplitReply, 1, {}, 20, 50}); // seven pieces
    // This request's reply has a 296-byte payload. More than one recv shows that it really came in
    // pieces.
    c.Send(Request(4, 0, 0, 0x77));
    int chunks = 0;
    Frame f = c.RecvFrame(&chunks);
    EXPECT_EQ(f.payload.size(), 296u);
    EXPECT_GT(chunks, 1);
}

TEST_F(TcpServerTest, MergedRepliesShareOneSegment)
{
    Client c(server.Port());
    core.AddFault({FailureMode::MergedReplies, 1});
    c.Send(Request(9, 5));
    // Both frames are sent with one send(); on loopback they arrive together.
    std::vector<uint8_t> bytes;
    std::vector<DecodeEvent> ev;
    FrameDecoder d;
    // Up to ten recvs, stopping once two frames have been decoded: the retry reply, then the data
    // reply.
    for (int i = 0; i < 10 && ev.size() < 2; ++i) {
        auto part = d.Feed(c.RecvOnce(2000));
        ev.insert(ev.end(), part.begin(), part.end());
    }
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].frame.command, dev::kReplyRetry);
    EXPECT_EQ(ev[1].frame.command, dev::kReplyData);
}

TEST_F(TcpServerTest, DelayedSilentAndCorruptReplies)
{
    Client c(server.Port());
    // The reply is held back past a first 30 ms wait and is then caught by RecvFrame's longer one.
    core.AddFault({FailureMode::ReplyDelay, 1, {}, 300});
    c.Send(Request(9, 0xCC));
    EXPECT_TRUE(c.RecvOnce(30).empty());
    EXPECT_EQ(c.RecvFrame().channel, 0xCC);

    core.AddFault({FailureMode::Silence, 1});
    c.Send(Request(9, 3));
    EXPECT_TRUE(c.RecvOnce(100).empty());
    // The program resends the same frame: it is answered, and counted as a duplicate.
    c.Send(Request(9, 3));
    EXPECT_EQ(c.RecvFrame().payload.size(), 16u);
    // The duplicate count stays at 1 because the resend matches the frame that was silenced.
    EXPECT_EQ(core.DuplicateFrames(), 1u);

    core.AddFault({FailureMode::BadChecksum, 1});
    c.Send(Request(9, 4));
    // A corrupted checksum is reported as a BadChecksum event, not as a frame.
    auto ev = DecodeAll(c.RecvOnce(2000));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, DecodeEvent::Kind::BadChecksum);

    core.AddFault({FailureMode::EmptyPayload, 1});
    c.Send(Request(9, 4));
    EXPECT_TRUE(c.RecvFrame().payload.empty());
}

TEST_F(TcpServerTest, DropConnectionClosesTheSocketAndAcceptsAgain)
{
    {
        Client c(server.Port());
        core.AddFault({FailureMode::DropConnection, 1});
        c.Send(Write(9, 52, {3}));
        bool closed = false;
        c.RecvOnce(2000, &closed);
        EXPECT_TRUE(closed);
    }
    Client again(server.Port());
    again.Send(Write(9, 52, {3}));
    EXPECT_EQ(again.RecvFrame().command, dev::kReplyAck);
    EXPECT_EQ(core.Snapshot().m_curPreset, 3);
    // The same write sent again on the new connection is acknowledged and counted as a duplicate,
    // so duplicate tracking spans connections, and preset 3 is held.
    EXPECT_EQ(core.DuplicateFrames(), 1u);
}

TEST_F(TcpServerTest, DropClientCutsTheLinkOnRequest)
{
    Client c(server.Port());
    c.Send(Request(9, 0xCC));
    EXPECT_EQ(c.RecvFrame().channel, 0xCC);
    // DropClient ends the server side of the open link, and the client's recv then sees it closed.
    server.DropClient();
    bool closed = false;
    c.RecvOnce(2000, &closed);
    EXPECT_TRUE(closed);
}
