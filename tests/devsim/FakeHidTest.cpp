// The fake USB bus: 65-byte reports, reply alignment, exclusive open,
// identity attributes, hotplug and the USB side of the fault knobs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devsim/FakeHidBackend.h"
#include "DevsimTestUtil.h"

using namespace devsim;
using namespace devsim::test;

namespace {

// Sends a frame the way the program does: 64 frame bytes per report after
// report id 0, the last report zero padded.
int WriteFrame(devlink::HidDevice& dev, const Frame& f, int* reports = nullptr)
{
    // The frame is cut into 64-byte slices, and each slice goes into a 65-byte report whose byte 0
    // stays the report id 0. A 312-byte frame gives slices at 0, 64, 128, 192 and 256, so 5
    // reports; the last one carries 56 bytes and 8 zero bytes.
    auto bytes = f.Encode();
    int n = 0;
    for (size_t i = 0; i < bytes.size(); i += 64) {
        std::vector<uint8_t> report(65, 0);
        std::copy(bytes.begin() + i, bytes.begin() + std::min(bytes.size(), i + 64), report.begin() + 1);
        // A short or failed write ends the send with -1, and *reports is left as it was.
        if (dev.Write(report.data(), report.size()) != 65)
            return -1;
        ++n;
    }
    if (reports)
        *reports = n;
    return 0;
}

std::vector<uint8_t> ReadReport(devlink::HidDevice& dev, int timeoutMs = 2000)
{
    // The buffer is resized to the count the device returned. A timeout or failure (n <= 0) gives
    // an empty vector, which callers read as "nothing arrived".
    std::vector<uint8_t> r(65, 0xEE);
    int n = dev.Read(r.data(), r.size(), timeoutMs);
    r.resize(n > 0 ? size_t(n) : 0);
    return r;
}

// Reads reports until one whole frame has arrived.
Frame ReadFrame(devlink::HidDevice& dev, int* reports = nullptr)
{
    // One decoder is kept across reports so that a frame spread over several reports is joined
    // again; byte 0 of each report, the report id, is skipped. At most 8 reports are read, and an
    // empty Frame is returned if a read falls short or no event appears.
    FrameDecoder d;
    for (int i = 1; i <= 8; ++i) {
        auto r = ReadReport(dev);
        if (r.size() != 65)
            break;
        auto ev = d.Feed(r.data() + 1, 64);
        if (!ev.empty()) {
            if (reports)
                *reports = i;
            return ev[0].frame;
        }
    }
    return Frame{};
}

struct FakeHidTest : ::testing::Test {
    DeviceCore core;
    FakeHidBackend bus;
    // Filled by the bus's change callback and read by the tests, both under changesMutex.
    std::vector<std::pair<devlink::HidChange, std::string>> changes;
    std::mutex changesMutex;
    void SetUp() override
    {
        // The callback is installed before Attach, so the first entry recorded is the fixture
        // unit's own arrival.
        bus.SetChangeCallback([this](devlink::HidChange c, const std::string& p) {
            std::lock_guard lock(changesMutex);
            changes.emplace_back(c, p);
        });
        bus.Attach(core, "fake-hid-1");
    }
};

} // namespace

TEST_F(FakeHidTest, EnumerateReportsTheConfiguredIdentity)
{
    // The second unit gets an explicit release number, while the fixture unit keeps the default
    // identity checked below; Enumerate lists the two in node order.
    DeviceCore old;
    bus.Attach(old, "fake-hid-2", dev::kUsbVid, dev::kUsbPid, 0x0100);
    auto infos = bus.Enumerate();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].path, "fake-hid-1");
    EXPECT_EQ(infos[0].vendorId, 0x0483);
    EXPECT_EQ(infos[0].productId, 0x5750);
    EXPECT_EQ(infos[0].releaseNumber, 0x0200);
    EXPECT_EQ(infos[1].path, "fake-hid-2");
    EXPECT_EQ(infos[1].releaseNumber, 0x0100);
}

// Nodes are numbered as the kernel numbers hidraw nodes: an arrival takes
// the lowest free node, and the node of a unit that has left stays taken
// while a handle opened on it is still open.
TEST_F(FakeHidTest, ArrivalTakesTheLowestNodeThatNoHandleHolds)
{
    // b takes fake-hid-2 because fake-hid-1 is in use.
    DeviceCore b;
    DeviceCore c;
    EXPECT_EQ(bus.Plug(b, "1-2"), "fake-hid-2");
    auto held = bus.Open("fake-hid-1");
    ASSERT_TRUE(held);
    ASSERT_TRUE(bus.Detach("fake-hid-1"));
    EXPECT_TRUE(bus.IsHeld("fake-hid-1"));
    // The detached node is still held by the open handle, so attaching a unit by that name is
    // refused.
    EXPECT_THROW(bus.Attach(c, "fake-hid-1"), std::logic_error);
    // Node 1 is held and node 2 is taken, so c gets node 3.
    EXPECT_EQ(bus.Plug(c, "1-3"), "fake-hid-3");
    EXPECT_EQ(bus.NodeOf(c), "fake-hid-3");

    held.reset();
    EXPECT_FALSE(bus.IsHeld("fake-hid-1"));
    ASSERT_TRUE(bus.Detach("fake-hid-3"));
    EXPECT_EQ(bus.NodeOf(c), "");
    bus.SetSerialNumber(c, "SN-0042");
    // Once the handle is gone, node 1 is free again and is the lowest free node, so c lands there.
    EXPECT_EQ(bus.Plug(c, "1-3"), "fake-hid-1");
    const std::vector<devlink::HidDeviceInfo> infos = bus.Enumerate();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].path, "fake-hid-1");
    EXPECT_EQ(infos[0].portChain, "1-3");
    EXPECT_EQ(infos[0].serialNumber, "SN-0042");
    EXPECT_EQ(devlink::UnitPlace(infos[0]), "1-3"); // the port chain alone
    EXPECT_EQ(devlink::UnitPlace(infos[1]), "1-2");
}

TEST_F(FakeHidTest, OpenIsExclusiveUntilTheHandleCloses)
{
    auto first = bus.Open("fake-hid-1");
    ASSERT_TRUE(first);
    EXPECT_TRUE(bus.IsOpen("fake-hid-1"));
    // While the first handle is open, a second Open on the same path gets nullptr, just as an
    // unknown path does.
    EXPECT_EQ(bus.Open("fake-hid-1"), nullptr);
    EXPECT_EQ(bus.Open("no-such-path"), nullptr);
    first.reset();
    EXPECT_FALSE(bus.IsOpen("fake-hid-1"));
    EXPECT_NE(bus.Open("fake-hid-1"), nullptr);
}

TEST_F(FakeHidTest, RepliesStartAFreshReportAndAreZeroPadded)
{
    auto dev = bus.Open("fake-hid-1");
    ASSERT_TRUE(dev);
    // A 312-byte output block write takes five reports; its ack is one.
    std::vector<uint8_t> block(296);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    int written = 0;
    // Type 4, channel 3, slot 2; 296 payload bytes make the 312-byte frame named above.
    ASSERT_EQ(WriteFrame(*dev, Write(4, 3, block, 2), &written), 0);
    EXPECT_EQ(written, 5);
    auto ack = ReadReport(*dev);
    ASSERT_EQ(ack.size(), 65u);
    EXPECT_EQ(ack[0], 0);
    // The ack starts at byte 1 of a fresh report. In these reports byte 5 holds the reply command
    // and byte 9 the echoed channel.
    EXPECT_EQ(std::vector<uint8_t>(ack.begin() + 1, ack.begin() + 5), (std::vector<uint8_t>{0x6D, 0x6D, 0x6D, 0xEE}));
    EXPECT_EQ(ack[5], dev::kReplyAck);
    EXPECT_EQ(ack[9], 3);
    // The ack frame fills bytes 1 to 16, and everything after that is zero padding.
    EXPECT_TRUE(std::all_of(ack.begin() + 17, ack.end(), [](uint8_t b) { return b == 0; }));
    // A read with a zero timeout finds nothing, so no second report followed the ack.
    EXPECT_EQ(ReadReport(*dev, 0).size(), 0u) << "exactly one report for one ack";

    // The stored block comes back in five reports, each reply starting at byte 1.
    int reports = 0;
    // Row 0x77 with slot 2 reads back the block written above.
    ASSERT_EQ(WriteFrame(*dev, Request(4, 3, 2, 0x77)), 0);
    Frame reply = ReadFrame(*dev, &reports);
    EXPECT_EQ(reports, 5);
    EXPECT_EQ(reply.payload, block);
    ASSERT_EQ(WriteFrame(*dev, Request(9, 4)), 0);
    auto id = ReadReport(*dev);
    ASSERT_EQ(id.size(), 65u);
    EXPECT_EQ(id[1], 0x6D);
    EXPECT_EQ(id[9], 4);
}

TEST_F(FakeHidTest, UnplugEndsABlockedReadAndFailsWrites)
{
    auto dev = bus.Open("fake-hid-1");
    ASSERT_TRUE(dev);
    // A Silence fault on one frame means the request gets no reply, so the reader thread stays
    // blocked in its 10-second read.
    core.AddFault({FailureMode::Silence, 1});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 3)), 0);
    std::atomic<int> result{1};
    std::thread reader([&] {
        uint8_t buf[65];
        result = dev->Read(buf, sizeof buf, 10000);
    });
    // This waits until the core has taken the frame, so the detach happens while the read is
    // pending.
    ASSERT_TRUE(core.WaitForFrames(1, 2000));
    EXPECT_TRUE(bus.Detach("fake-hid-1"));
    reader.join();
    // The blocked read ends with -1 at the unplug, not at its timeout.
    EXPECT_EQ(result, -1);
    uint8_t report[65] = {};
    EXPECT_EQ(dev->Write(report, sizeof report), -1);
    EXPECT_TRUE(bus.Enumerate().empty());
    EXPECT_EQ(bus.Open("fake-hid-1"), nullptr);

    // Plugged in again while the old handle is open: a fresh device at
    // another node, the old handle stays dead.
    EXPECT_EQ(bus.Plug(core), "fake-hid-2");
    auto again = bus.Open("fake-hid-2");
    ASSERT_TRUE(again);
    EXPECT_EQ(dev->Write(report, sizeof report), -1);
    std::lock_guard lock(changesMutex);
    // The three changes are the arrival from SetUp, the removal and the new arrival from Plug.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].first, devlink::HidChange::Arrival);
    EXPECT_EQ(changes[1], std::make_pair(devlink::HidChange::Removal, std::string("fake-hid-1")));
    EXPECT_EQ(changes[2].first, devlink::HidChange::Arrival);
}

// Detach fails the handles before the removal is reported; the other order
// reports the removal while the handles still answer.
TEST_F(FakeHidTest, EachUnplugOrderReportsTheRemovalOnItsSideOfTheFailure)
{
    for (const bool reportedFirst : {false, true}) {
        SCOPED_TRACE(reportedFirst ? "reported first" : "handles fail first");
        // Each pass attaches again, because the pass before it detached the unit.
        bus.Attach(core, "fake-hid-1");
        auto dev = bus.Open("fake-hid-1");
        ASSERT_TRUE(dev);
        uint8_t report[65] = {};
        int writeAtRemoval = 0;
        // A write made inside the removal callback shows whether the handles had already failed
        // when the removal was reported.
        bus.SetChangeCallback([&](devlink::HidChange c, const std::string&) {
            if (c == devlink::HidChange::Removal)
                writeAtRemoval = dev->Write(report, sizeof report);
        });
        EXPECT_TRUE(reportedFirst ? bus.DetachReportedFirst("fake-hid-1") : bus.Detach("fake-hid-1"));
        EXPECT_EQ(writeAtRemoval >= 0, reportedFirst);
        EXPECT_EQ(dev->Write(report, sizeof report), -1);
        EXPECT_TRUE(bus.Enumerate().empty());
        // The callback refers to this pass's dev, so it is cleared before dev goes out of scope.
        bus.SetChangeCallback({});
    }
}

TEST_F(FakeHidTest, PurgeDropsRepliesAlreadyWaiting)
{
    auto dev = bus.Open("fake-hid-1");
    // The request is answered at once, and Purge discards that waiting reply.
    ASSERT_EQ(WriteFrame(*dev, Request(9, 3)), 0);
    dev->Purge();
    EXPECT_EQ(ReadReport(*dev, 20).size(), 0u);
}

TEST_F(FakeHidTest, DelayedAndSilentRepliesTimeOut)
{
    auto dev = bus.Open("fake-hid-1");
    // A ReplyDelay fault of 300 ms on one frame: a 20 ms read comes back empty, and ReadFrame's
    // default 2000 ms read waits past the delay.
    core.AddFault({FailureMode::ReplyDelay, 1, {}, 300});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 0xCC)), 0);
    EXPECT_EQ(ReadReport(*dev, 20).size(), 0u) << "nothing before the delay";
    EXPECT_EQ(ReadFrame(*dev).channel, 0xCC);

    core.AddFault({FailureMode::Silence, 1});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 0xCC)), 0);
    EXPECT_EQ(ReadReport(*dev, 50).size(), 0u);
}

TEST_F(FakeHidTest, RetryThenReplyArriveInSeparateReportsUnlessMerged)
{
    auto dev = bus.Open("fake-hid-1");
    // With RetryOnce, the retry and then the data reply each come in their own report.
    core.AddFault({FailureMode::RetryOnce, 1});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 5)), 0);
    auto first = ReadReport(*dev);
    auto second = ReadReport(*dev);
    ASSERT_EQ(first.size(), 65u);
    ASSERT_EQ(second.size(), 65u);
    EXPECT_EQ(first[5], dev::kReplyRetry);
    EXPECT_EQ(first[9], 5) << "a retry echoes the item";
    EXPECT_EQ(second[1], 0x6D);
    EXPECT_EQ(second[5], dev::kReplyData);

    // With MergedReplies, both frames share one report; decoding its 64 data bytes gives the retry
    // and then the data frame.
    core.AddFault({FailureMode::MergedReplies, 1});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 5)), 0);
    auto merged = ReadReport(*dev);
    ASSERT_EQ(merged.size(), 65u);
    auto ev = DecodeAll(std::vector<uint8_t>(merged.begin() + 1, merged.end()));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].frame.command, dev::kReplyRetry);
    EXPECT_EQ(ev[1].frame.command, dev::kReplyData);
}

TEST_F(FakeHidTest, SplitReplyPausesBetweenReports)
{
    auto dev = bus.Open("fake-hid-1");
    // SplitReply sends the first report of the type 4 reply, then pauses 300 ms before the rest.
    core.AddFault({FailureMode::SplitReply, 1, {}, 300});
    ASSERT_EQ(WriteFrame(*dev, Request(4, 0, 0, 0x77)), 0);
    EXPECT_EQ(ReadReport(*dev).size(), 65u);
    EXPECT_EQ(ReadReport(*dev, 20).size(), 0u) << "the second report is still on its way";
    int reports = 0;
    FrameDecoder d;
    std::vector<DecodeEvent> ev;
    // The whole frame still arrives, from data byte 0 of the first report.
    ASSERT_EQ(WriteFrame(*dev, Request(9, 4)), 0); // queued behind the split reply
    // The decoder starts after the first split report was already read. The loop reads reports
    // until the decoder yields an event, at most 10 reports.
    for (; reports < 10 && ev.empty(); ++reports) {
        auto r = ReadReport(*dev);
        ASSERT_EQ(r.size(), 65u);
        ev = d.Feed(r.data() + 1, 64);
    }
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].kind, DecodeEvent::Kind::Frame);
}

TEST_F(FakeHidTest, BadChecksumAndWrongCommandReachTheHost)
{
    auto dev = bus.Open("fake-hid-1");
    // The corrupted checksum shows up as a BadChecksum event, not as a frame.
    core.AddFault({FailureMode::BadChecksum, 1});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 4)), 0);
    auto r = ReadReport(*dev);
    auto ev = DecodeAll(std::vector<uint8_t>(r.begin() + 1, r.end()));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, DecodeEvent::Kind::BadChecksum);

    // With WrongCommand, the reply's command byte is kBadReplyCommand.
    core.AddFault({FailureMode::WrongCommand, 1});
    ASSERT_EQ(WriteFrame(*dev, Request(9, 4)), 0);
    EXPECT_EQ(ReadReport(*dev)[5], kBadReplyCommand);
}

TEST_F(FakeHidTest, DropConnectionUnplugsTheDevice)
{
    auto dev = bus.Open("fake-hid-1");
    // The write is still taken, and then the fault drops the device.
    core.AddFault({FailureMode::DropConnection, 1});
    EXPECT_EQ(WriteFrame(*dev, Request(9, 3)), 0);
    uint8_t buf[65];
    // The pending read fails with -1 within its 1000 ms, and the unit is gone from Enumerate.
    EXPECT_EQ(dev->Read(buf, sizeof buf, 1000), -1);
    EXPECT_TRUE(bus.Enumerate().empty());
    std::lock_guard lock(changesMutex);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().first, devlink::HidChange::Removal);
}
