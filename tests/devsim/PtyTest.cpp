// The simulated processor on a pseudo-terminal, opened the way the program
// opens its serial port (raw, 57600 8N1).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "devsim/PtyPort.h"
#include "DevsimTestUtil.h"

using namespace devsim;
using namespace devsim::test;

namespace {

// Puts the core behind a pseudo-terminal and opens the slave side as the program opens its port.
// fd stays -1 if the open fails, so TearDown closes nothing.
struct PtyTest : ::testing::Test {
    DeviceCore core;
    PtyPort port{core};
    int fd = -1;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(port.Open(&error)) << error;
        // rfind from position 0 tests only that the path begins with /dev/pts/.
        ASSERT_EQ(port.SlavePath().rfind("/dev/pts/", 0), 0u) << port.SlavePath();
        fd = ::open(port.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(fd, &t), 0);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B57600);
        ::cfsetospeed(&t, B57600);
        // The stop-bit, parity and size bits are cleared before CS8 is set, which gives 8N1.
        // CLOCAL ignores the modem lines and CREAD turns the receiver on.
        t.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    }
    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    void Send(const Frame& f)
    {
        ::tcflush(fd, TCIOFLUSH); // the program purges before each write
        auto b = f.Encode();
        // The whole encoded frame must go out in one write.
        ASSERT_EQ(::write(fd, b.data(), b.size()), ssize_t(b.size()));
    }
    // One read of up to 512 bytes once poll reports data. A timeout, an error or end of file gives
    // an empty vector, because a negative count is turned into size 0.
    std::vector<uint8_t> ReadSome(int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        std::vector<uint8_t> buf(512);
        ssize_t n = ::read(fd, buf.data(), buf.size());
        buf.resize(n > 0 ? size_t(n) : 0);
        return buf;
    }
    // Feeds every read to one decoder, so a frame spread over several reads is put back together.
    // It stops once the wanted number of events is reached, after a 2 s silence, or after 200
    // reads. One read that carries several frames can return more events than wanted.
    std::vector<DecodeEvent> ReadEvents(size_t wanted = 1)
    {
        FrameDecoder d;
        std::vector<DecodeEvent> all;
        for (int i = 0; i < 200 && all.size() < wanted; ++i) {
            auto b = ReadSome(2000);
            if (b.empty())
                break;
            auto ev = d.Feed(b);
            all.insert(all.end(), ev.begin(), ev.end());
        }
        return all;
    }
    Frame ReadFrame()
    {
        auto ev = ReadEvents();
        return ev.empty() ? Frame{} : ev[0].frame;
    }
};

} // namespace

TEST_F(PtyTest, AnswersTheConnectionSequenceAndBlocks)
{
    // The connection sequence: the first request is answered with a single zero byte and item 4
    // with the identity string. A 288-byte block of 0x42 written to (3, 2) is acknowledged and
    // comes back unchanged.
    Send(Request(9, 0xCC));
    EXPECT_EQ(ReadFrame().payload, std::vector<uint8_t>{0});
    Send(Request(9, 4));
    Frame id = ReadFrame();
    EXPECT_EQ(std::string(id.payload.begin(), id.payload.end()), "MPQZ-DV2.00");
    std::vector<uint8_t> block(288, 0x42);
    Send(Write(3, 2, block));
    EXPECT_EQ(ReadFrame().command, dev::kReplyAck);
    Send(Request(3, 2, 0, 0x77));
    EXPECT_EQ(ReadFrame().payload, block);
}

TEST_F(PtyTest, ReWrittenFramesAreHarmless)
{
    // Silence with a count of 1 swallows only the first write. The identical second write is
    // answered, sets preset 6 and is counted as one duplicate.
    core.AddFault({FailureMode::Silence, 1});
    Send(Write(9, 52, {6}));
    EXPECT_TRUE(ReadSome(100).empty());
    Send(Write(9, 52, {6})); // the program's re-write after its time-out
    EXPECT_EQ(ReadFrame().command, dev::kReplyAck);
    EXPECT_EQ(core.Snapshot().m_curPreset, 6);
    EXPECT_EQ(core.DuplicateFrames(), 1u);
}

TEST_F(PtyTest, FaultKnobsOnTheSerialLine)
{
    // The reply goes out split, and ReadFrame's decoder still rebuilds the 11-byte payload.
    core.AddFault({FailureMode::SplitReply, 1, {}, 20, 8});
    Send(Request(9, 4));
    EXPECT_EQ(ReadFrame().payload.size(), 11u);

    // RetryOnce sends a retry reply and then the data reply, so two events are read.
    core.AddFault({FailureMode::RetryOnce, 1});
    Send(Request(9, 2));
    auto ev = ReadEvents(2);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].frame.command, dev::kReplyRetry);
    EXPECT_EQ(ev[1].frame.payload.size(), 8u);

    // On a pseudo-terminal there is no link to drop, so the frame simply gets no reply. The next
    // identical request is answered in full.
    core.AddFault({FailureMode::DropConnection, 1});
    Send(Request(9, 3));
    EXPECT_TRUE(ReadSome(100).empty()) << "no connection to drop: no reply";
    Send(Request(9, 3));
    EXPECT_EQ(ReadFrame().payload.size(), 16u);
}
