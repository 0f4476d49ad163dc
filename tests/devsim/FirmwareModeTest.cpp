// The simulated device's boot loader: boot entry, the restart after HEXApply,
// the loader's images and its verdict on the end frame's checksum.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "devsim/FakeHidBackend.h"
#include "DevsimTestUtil.h"

using namespace devsim;
using namespace devsim::test;

namespace {

using Bytes = std::vector<uint8_t>;

Frame Step(uint8_t code, Bytes payload) { return Write(kTypeSystem, code, std::move(payload)); }

// A boot-entry report as the program writes it: id 0, the pattern 32 times.
Bytes BootReport()
{
    Bytes r(65, 0);
    for (size_t i = 1; i < r.size(); i += 2) {
        r[i] = dev::kBootEntry0;
        r[i + 1] = dev::kBootEntry1;
    }
    return r;
}

// The HEXApply step as the host writes it over USB: report id 0, then the frame.
Bytes ApplyReport()
{
    Bytes report(65, 0);
    const Bytes apply = Step(kStepHexApply, Bytes(16, 0)).Encode();
    std::copy(apply.begin(), apply.end(), report.begin() + 1);
    return report;
}

// The arrivals and removals a fake bus reports to its change callback.
class BusChanges {
public:
    explicit BusChanges(FakeHidBackend& bus)
    {
        bus.SetChangeCallback([this](devlink::HidChange c, const std::string& p) {
            std::lock_guard lock(m_mutex);
            m_seen.emplace_back(c, p);
        });
    }
    std::vector<std::pair<devlink::HidChange, std::string>> Seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<devlink::HidChange, std::string>> m_seen;
};

void EnterLoader(DeviceCore& core)
{
    FrameDecoder d;
    const Bytes r = BootReport();
    EXPECT_TRUE(core.Receive(d, r.data() + 1, 64).empty()); // the boot entry gets no answer
    ASSERT_EQ(core.Mode(), DeviceCore::FirmwareMode::Boot);
    const ReplyPlan plan = core.Handle(Step(kStepHexApply, Bytes(16, 0)));
    EXPECT_EQ(OnlyReply(plan).command, dev::kReplyAck);
    EXPECT_EQ(plan.restart, ReplyPlan::Restart::Back);
    ASSERT_EQ(core.Mode(), DeviceCore::FirmwareMode::Loader);
}

TEST(FirmwareMode, BootEntryIsSeenInAnyChunkingButNotInOrdinaryFrames)
{
    FrameDecoder d;
    const Bytes r = BootReport();
    size_t entries = 0;
    for (size_t i = 0; i < r.size(); i += 7) // TCP may cut the reports anywhere
        for (const auto& ev : d.Feed(r.data() + i, std::min<size_t>(7, r.size() - i)))
            entries += ev.kind == DecodeEvent::Kind::BootEntry;
    EXPECT_EQ(entries, 1u);
    DeviceCore core;
    core.Handle(Write(kTypeSystem, kItemName, Bytes(16, dev::kBootEntry0)));
    EXPECT_EQ(core.Mode(), DeviceCore::FirmwareMode::Normal);
    EXPECT_EQ(core.Handle(Step(kStepHexApply, Bytes(16, 0))).restart, ReplyPlan::Restart::None);
}

TEST(FirmwareMode, PatternInsideAnUpdateFrameIsDataNotABootEntry)
{
    // A DSP chunk whose 44 image bytes are the boot-entry pattern, as a
    // report over USB and cut anywhere over TCP: the loader keeps it.
    Bytes payload(48);
    payload[0] = 88; // address 88
    for (size_t i = 4; i < payload.size(); i += 2) {
        payload[i] = dev::kBootEntry0;
        payload[i + 1] = dev::kBootEntry1;
    }
    const Bytes frame = Step(kStepDspData, payload).Encode();
    for (size_t cut : {frame.size(), size_t(5), size_t(1)}) {
        SCOPED_TRACE(cut);
        DeviceCore core;
        EnterLoader(core);
        const size_t boots = core.BootEntryReports();
        FrameDecoder d;
        size_t acks = 0;
        for (size_t i = 0; i < frame.size(); i += cut)
            for (const ReplyPlan& plan : core.Receive(d, frame.data() + i, std::min(cut, frame.size() - i)))
                acks += OnlyReply(plan).command == dev::kReplyAck;
        EXPECT_EQ(acks, 1u);
        EXPECT_EQ(core.Mode(), DeviceCore::FirmwareMode::Loader);
        EXPECT_EQ(core.BootEntryReports(), boots);
        const Bytes flash = core.DspFlash();
        EXPECT_EQ(Bytes(flash.begin() + 88, flash.begin() + 132), Bytes(payload.begin() + 4, payload.end()));
    }
}

TEST(FirmwareMode, LoaderChecksEndFrameAgainstWhatItReceived)
{
    // 50 data bytes: the second HEXData carries 2 bytes and 46 of padding
    // (an even count: the XOR is unchanged); 51 bytes leave 45 (odd).
    for (size_t n : {size_t(50), size_t(51)}) {
        SCOPED_TRACE(n);
        Bytes data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = uint8_t(i * 31 + 5);
        uint8_t sum = dev::kFirmwareChecksumStart;
        for (uint8_t b : data)
            sum ^= b;
        for (uint8_t sent : {sum, uint8_t(sum ^ 0x01)}) {
            DeviceCore core;
            EnterLoader(core);
            EXPECT_EQ(OnlyReply(core.Handle(Step(kStepHexStart, {1, 2, 3, 4}))).command, dev::kReplyAck);
            for (size_t i = 0; i < n; i += 48) {
                Bytes chunk(48, 0xFF);
                std::copy(data.begin() + long(i), data.begin() + long(std::min(n, i + 48)), chunk.begin());
                core.Handle(Step(kStepHexData, chunk));
            }
            const ReplyPlan end = core.Handle(Step(kStepHexEnd, {sent}));
            const bool ok = sent == sum;
            EXPECT_EQ(OnlyReply(end).command, ok ? dev::kReplyAck : dev::kReplyRetry);
            EXPECT_EQ(OnlyReply(end).channel, kStepHexEnd); // the step code is echoed
            EXPECT_EQ(core.UpdatesCompleted(), ok ? 1 : 0);
            EXPECT_EQ(core.Mode(), ok ? DeviceCore::FirmwareMode::Normal : DeviceCore::FirmwareMode::Loader);
            EXPECT_EQ(core.McuStartRecord(), (Bytes{1, 2, 3, 4}));
            const Bytes got = core.McuData();
            EXPECT_EQ(Bytes(got.begin(), got.begin() + long(n)), data);
        }
    }
}

TEST(FirmwareMode, ChecksumMismatchKnobRefusesACorrectEndFrame)
{
    DeviceCore core;
    FrameFilter end;
    end.channel = kStepHexEnd;
    core.AddFault({FailureMode::ChecksumMismatch, 1, end});
    EnterLoader(core); // the knob waits for the end frame: HEXApply passes
    core.Handle(Step(kStepErase, Bytes(16, 0)));
    EXPECT_EQ(OnlyReply(core.Handle(Step(kStepHexEnd, {dev::kFirmwareChecksumStart}))).command, dev::kReplyRetry);
    EXPECT_EQ(core.UpdatesRefused(), 1);
    // Used up: the same DSP-only end frame is accepted next time.
    EXPECT_EQ(OnlyReply(core.Handle(Step(kStepHexEnd, {dev::kFirmwareChecksumStart}))).command, dev::kReplyAck);
}

TEST(FirmwareMode, EraseWaitsAndDataLandsAtItsAddress)
{
    DeviceCore core;
    core.SetEraseDelayMs(1234);
    EnterLoader(core);
    EXPECT_EQ(core.Handle(Step(kStepErase, Bytes(16, 0))).delayMs, 1234u);
    Bytes p(48, 0x11);
    p[0] = 44; // address 44, little-endian
    p[1] = p[2] = p[3] = 0;
    core.Handle(Step(kStepDspData, p));
    p[0] = 0xDC; p[1] = 0xFF; p[2] = 0x03; // 0x3FFDC: the last chunk, 35 bytes of flash left
    p[4] = 0x22;
    core.Handle(Step(kStepDspData, p));
    const Bytes flash = core.DspFlash();
    ASSERT_EQ(flash.size(), kDspFlashBytes);
    EXPECT_EQ(flash[43], 0xFF);
    EXPECT_EQ(flash[44], 0x11);
    EXPECT_EQ(flash[87], 0x11);
    EXPECT_EQ(flash[88], 0xFF);
    EXPECT_EQ(flash[0x3FFDC], 0x22);
}

// The handle held across the restart keeps the old node taken, as a kernel
// does: the unit comes back at the lowest free node, at its own place, though
// its loader reports another serial string.
TEST(FirmwareMode, FakeHidDeviceRestartsAtItsPlaceOrNeverComesBack)
{
    for (bool never : {false, true}) {
        SCOPED_TRACE(never ? "no restart" : "restart");
        DeviceCore core;
        core.SetRestartDelayMs(20);
        if (never)
            core.AddFault({FailureMode::NoRestart, 1});
        FakeHidBackend bus;
        const BusChanges changes(bus);
        bus.SetSerialNumber(core, "SN-0042");
        bus.Attach(core, "hid-7");
        ASSERT_EQ(bus.Enumerate().size(), 1u);
        const std::string place = devlink::UnitPlace(bus.Enumerate()[0]);
        bus.SetSerialNumber(core, "LOADER");
        auto dev = bus.Open("hid-7");
        ASSERT_TRUE(dev);
        const Bytes boot = BootReport();
        dev->Write(boot.data(), boot.size());
        const Bytes report = ApplyReport();
        dev->Write(report.data(), report.size());
        Bytes in(65, 0);
        ASSERT_EQ(dev->Read(in.data(), in.size(), 1000), 65);
        EXPECT_EQ(in[5], dev::kReplyAck);
        EXPECT_EQ(in[9], kStepHexApply);
        const size_t expected = never ? 2u : 3u;
        for (int i = 0; i < 2000 && changes.Seen().size() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_LT(dev->Write(report.data(), report.size()), 0); // the old handle is gone
        EXPECT_TRUE(bus.IsHeld("hid-7"));
        if (!never) {
            ASSERT_EQ(bus.Enumerate().size(), 1u);
            const devlink::HidDeviceInfo back = bus.Enumerate()[0];
            EXPECT_EQ(back.path, "fake-hid-1");
            EXPECT_EQ(back.serialNumber, "LOADER");
            EXPECT_EQ(devlink::UnitPlace(back), place);
            auto again = bus.Open(back.path);
            ASSERT_TRUE(again);
            EXPECT_EQ(core.Mode(), DeviceCore::FirmwareMode::Loader);
        } else {
            bus.WaitForRestarts();
            EXPECT_TRUE(bus.Enumerate().empty());
            // Powered again, it is a normal device that answers once more.
            core.PowerCycle();
            EXPECT_EQ(OnlyReply(core.Handle(Request(kTypeSystem, kItemHandshake))).command, dev::kReplyData);
        }
        dev.reset();
        EXPECT_FALSE(bus.IsHeld("hid-7"));
        const auto seen = changes.Seen();
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[1].first, devlink::HidChange::Removal);
        EXPECT_EQ(seen[1].second, "hid-7");
        EXPECT_EQ(seen.size(), expected);
    }
}

// A unit that restarts at once is off the bus before the write that
// restarted it returns: the host's read fails, though the device took the
// frame, and the unit comes back at its place.
TEST(FirmwareMode, FakeHidDeviceThatRestartsAtOnceLosesItsAnswer)
{
    DeviceCore core;
    core.SetRestartDelayMs(20);
    core.AddFault({FailureMode::RestartAtOnce, 1});
    FakeHidBackend bus;
    const BusChanges changes(bus);
    bus.Attach(core, "hid-7");
    const std::string place = devlink::UnitPlace(bus.Enumerate()[0]);
    auto dev = bus.Open("hid-7");
    ASSERT_TRUE(dev);
    const Bytes boot = BootReport();
    dev->Write(boot.data(), boot.size());
    const Bytes report = ApplyReport();
    EXPECT_EQ(dev->Write(report.data(), report.size()), 65);
    {
        const auto seen = changes.Seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1], std::make_pair(devlink::HidChange::Removal, std::string("hid-7")));
    }
    EXPECT_TRUE(bus.Enumerate().empty());
    Bytes in(65, 0);
    EXPECT_EQ(dev->Read(in.data(), in.size(), 1000), -1);
    EXPECT_EQ(core.Mode(), DeviceCore::FirmwareMode::Loader);
    bus.WaitForRestarts();
    ASSERT_EQ(bus.Enumerate().size(), 1u);
    EXPECT_EQ(devlink::UnitPlace(bus.Enumerate()[0]), place);
    const auto seen = changes.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, devlink::HidChange::Arrival);
}

TEST(FirmwareMode, UpdateFrameCutOffByALostLinkIsNotTaken)
{
    DeviceCore core;
    EnterLoader(core);
    core.Handle(Step(kStepHexStart, {9, 9, 9, 9}));
    core.AddFault({FailureMode::DropConnection, 1});
    EXPECT_TRUE(core.Handle(Step(kStepHexData, Bytes(48, 1))).drop);
    core.Handle(Step(kStepHexData, Bytes(48, 1))); // sent again after the reconnect
    EXPECT_EQ(core.McuData().size(), 48u);
}

} // namespace
