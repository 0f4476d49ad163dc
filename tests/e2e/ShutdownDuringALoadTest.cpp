// The program ends on a signal or the display's loss while a preset file's
// load holds the master switch off, through the real window against the
// simulator on a used unit (its own map, levels and stored presets, stored
// preset 2 current, the switch on). The file gives output 3, a 40-300 Hz
// woofer on the unit, the front-left tweeter with its own crossover, and the
// close comes once the load's map has reached the unit. A unit never plays
// half of the load: the blocks the hold covers go first and then the switch;
// where they cannot go within the budget (a unit too slow for it), the switch
// stays off.
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "RoleHoldFixture.h"
#include "model/SpeakerRoles.h"
#include "platform/Clock.h"

namespace e2e {
namespace {

using Close = MainWindowFixture::Close;

// Output 3 is given the front-left tweeter, and output 2 the woofer output 3
// played.
inline constexpr Roles kFileRoles{0x03, 0x09, 0x01, 0x07, 0x0f, 0x12, 0x16, 0x17};
// Output 3's crossover on the unit, 40 Hz to 300 Hz, and in the file, 2 kHz
// to 20 kHz.
const std::vector<uint8_t> kWooferXover{0x28, 0x00, 0x00, 0x01, 0x2c, 0x01, 0x00, 0x01};
const std::vector<uint8_t> kTweeterXover{0xd0, 0x07, 0x00, 0x01, 0x20, 0x4e, 0x00, 0x01};
// What a signal gives the close (the program's own figure).
constexpr int kSignalBudgetMs = 1500;
const devsim::FrameFilter kOutBlockWrite{.command = 0xA1, .type = kBlockOut, .row = 0};
const devsim::FrameFilter kSetNameWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_NAME, .slot = 0};

struct Row {
    const char* name;
    Close close;
    int outputs;
    bool slowUnit; // each output block answered later than the budget allows for all of them
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"SignalOrdinaryUnit", Close::Signal, 8, false},
    {"DisplayLossOrdinaryUnit", Close::DisplayLoss, 8, false},
    {"SignalOrdinarySixOutputUnit", Close::Signal, 6, false},
    {"SignalSlowUnit", Close::Signal, 8, true},
    {"DisplayLossSlowUnit", Close::DisplayLoss, 8, true},
};

class ShutdownDuringALoadTest : public RoleHoldFixture, public ::testing::WithParamInterface<Row> {
protected:
    // Answer limits well above the slow unit's late answers, as slow as the
    // build; the close's own wait as long as the program's.
    ShutdownDuringALoadTest()
    {
        devlink::LinkTiming t = devlink::Timing();
        for (uint32_t devlink::LinkTiming::*limit :
             {&devlink::LinkTiming::netRecvTimeoutMs, &devlink::LinkTiming::netReplyLimitMs})
            t.*limit = uint32_t(testtime::Limit(4000));
        t.closeMasterWaitMs = uint32_t(testtime::Limit(kSignalBudgetMs));
        devlink::SetTiming(t);
    }
    void SetUp() override
    {
        RoleHoldFixture::SetUp();
        {
            // A new process has no name waiting to go; the load an earlier
            // row cut left its flag set.
            std::lock_guard lock(g_csSend);
            g_bSendName = 0;
        }
        const Row& row = GetParam();
        PrepareUsedUnit(row.outputs);
        for (int slot : {0, kCurrent})
            core.SetImageBytes(slot, OutAt(kOutput) + kXover, kWooferXover);
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nOutChannels, row.outputs);
        ASSERT_EQ(int(g_byCurPreset), kCurrent);
        ASSERT_EQ(g_byMasterOn, 1);
    }

    // A preset file of the unit's setting with the file's roles, each output
    // its own level, and the tweeters (output 3's included) a tweeter's
    // crossover.
    QString WriteFile()
    {
        const QString path = PresetFileWithRoles(QStringLiteral("Tweeter"), kFileRoles, g_nOutChannels);
        QByteArray bytes = ReadFile(path);
        for (int o = 0; o < g_nOutChannels; ++o) {
            std::vector<uint8_t> block = ProgramBlock(o, 300 + o, kFileRoles[size_t(o)]);
            if (IsTweeterRole(kFileRoles[size_t(o)]))
                std::copy(kTweeterXover.begin(), kTweeterXover.end(), block.begin() + std::ptrdiff_t(kXover));
            std::copy(block.begin(), block.end(), bytes.begin() + qsizetype(kPresetFileTag + OutAt(o)));
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // The unit `before` the load with what it took of the load: the device's
    // log says which of the file's blocks, its name and its map reached it.
    devsim::DeviceState WhatTheUnitTook(const devsim::DeviceState& before, const Image& file) const
    {
        devsim::DeviceState unit = before;
        for (const devsim::Frame& f : core.ReceivedFrames()) {
            if (kMapWrite.Matches(f))
                std::copy(kFileRoles.begin(), kFileRoles.begin() + g_nOutChannels, unit.m_outputMap.begin());
            if (kSetNameWrite.Matches(f)) {
                const std::vector<uint8_t> name = NameBytes("Tweeter");
                std::copy(name.begin(), name.end(), unit.m_images[0].begin() + devsim::kNameOffset);
            }
            if (kOutBlockWrite.Matches(f) && f.slot == 0 && f.channel < g_nOutChannels) {
                const size_t at = OutAt(f.channel);
                const size_t n = std::min(f.payload.size(), kOutBlockSize);
                std::copy(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + n),
                          unit.m_images[0].begin() + std::ptrdiff_t(at));
            }
        }
        return unit;
    }
};

TEST_P(ShutdownDuringALoadTest, TheUnitNeverPlaysHalfOfTheLoad)
{
    const Row& row = GetParam();
    const QString path = WriteFile();
    const Image file = CurrentOf(ReadFile(path), false);
    ClearDeviceLog();
    const devsim::DeviceState before = core.Snapshot();

    // The map's answer comes late, so the close meets the hold however fast
    // the machine; a slow unit answers each output block later still.
    core.AddFault({devsim::FailureMode::ReplyDelay, 1, kMapWrite, uint32_t(testtime::Limit(200))});
    if (row.slowUnit)
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, kOutBlockWrite, uint32_t(testtime::Limit(600))});
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kMapWrite) > 0; }));
    ASSERT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 0) << "the load did not hold the switch off";

    // The signal's budget, as long as the program's in a plain build and
    // scaled with slower ones (a second signal would keep it).
    view->SetCloseDeadline(platform::GetClock().NowMs() + uint64_t(testtime::Limit(kSignalBudgetMs)));
    CloseBy(row.close);
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();

    const devsim::DeviceState now = core.Snapshot();
    const size_t blocks = core.CountFrames(kOutBlockWrite);
    if (row.slowUnit) {
        EXPECT_LT(blocks, size_t(row.outputs)) << "the close outwaited the budget";
        EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 0) << "the unit plays half of the load";
    } else {
        EXPECT_EQ(blocks, size_t(row.outputs)) << "the load's blocks did not all go";
        EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
    }
    devsim::DeviceState expected = WhatTheUnitTook(before, file);
    expected.m_sysLevel[kMasterOnByte] = row.slowUnit ? 0 : 1;
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    EXPECT_EQ(now.m_password, expected.m_password);
    if (!row.slowUnit) {
        // Output 3 plays the tweeter with the tweeter's crossover.
        EXPECT_EQ(int(now.m_outputMap[kOutput]), 0x01);
        EXPECT_EQ(Hex(now.m_images[0].data() + OutAt(kOutput) + kXover, kRowSize),
                  Hex(kTweeterXover.data(), kRowSize));
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, ShutdownDuringALoadTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
