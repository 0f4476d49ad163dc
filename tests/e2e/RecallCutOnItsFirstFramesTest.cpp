// A recall of stored preset 2 from the presets dialog (the master-switch
// write, six music-input requests, the output requests, the name), cut by
// the WiFi module's drop on one of its first frames or chosen while the link
// pauses to reconnect. A link sends one frame at a time, so only the frame in
// flight at the drop may have changed the unit: the requests behind it never
// left. Unit B, a copy of A from the same backup with only its current levels
// of its own, answering at the module's address is another unit whatever the
// rest of the recall would have changed: a new link, the recall told as not
// done, and B keeps every byte, its master switch included. Unit A itself,
// back at once, stays the same link and ends up holding its preset 2.
#include <algorithm>
#include <cstddef>

#include "UnitLikeAFixture.h"

namespace e2e {
namespace {

constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);
constexpr int kRecalled = 2;

enum class Cut {
    MuteWrite,          // the drop on the master-switch write
    FirstMusicRequest,  // on music input 1's recall request
    FirstOutputRequest, // on output 1's recall request
    InThePause,         // the recall chosen while the link pauses to reconnect
};

struct Row {
    const char* name;
    Cut cut;
    bool bAnswers; // unit B answers at the address; otherwise A comes back at once
    bool bMuted;   // unit B's master switch is off
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"BAnswersAfterTheMuteWrite", Cut::MuteWrite, true, false},
    {"MutedBAnswersAfterTheFirstMusicRequest", Cut::FirstMusicRequest, true, true},
    {"BAnswersAfterARecallChosenInThePause", Cut::InThePause, true, false},
    {"AAgainAfterTheMuteWrite", Cut::MuteWrite, false, false},
    {"AAgainAfterTheFirstMusicRequest", Cut::FirstMusicRequest, false, false},
    {"AAgainAfterTheFirstOutputRequest", Cut::FirstOutputRequest, false, false},
    {"AAgainAfterARecallChosenInThePause", Cut::InThePause, false, false},
};

devsim::FrameFilter CutOn(Cut cut)
{
    switch (cut) {
    case Cut::MuteWrite: return {.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_LEVEL};
    case Cut::FirstMusicRequest: return {.command = 0xA2, .type = kBlockMusic, .channel = 0, .slot = kRecalled};
    case Cut::FirstOutputRequest: return {.command = 0xA2, .type = kBlockOut, .channel = 0, .slot = kRecalled};
    case Cut::InThePause: break;
    }
    return {};
}

// `state`'s current setting takes stored preset `slot`'s block of `type`, `channel`, as a recall does.
void Recall(devsim::DeviceState& state, int type, int channel, int slot)
{
    size_t offset = 0, size = 0;
    ASSERT_TRUE(devsim::DeviceState::BlockSpan(uint8_t(type), uint8_t(channel), offset, size));
    const auto& from = state.m_images[size_t(slot)];
    std::copy(from.begin() + long(offset), from.begin() + long(offset + size), state.m_images[0].begin() + long(offset));
    state.m_curPreset = uint8_t(slot);
}

// Every byte `now` holds is `expected`'s: the current setting with its name,
// the stored presets, items 2 and 5, the map, the password and the current preset.
void ExpectWhole(const devsim::DeviceState& now, const devsim::DeviceState& expected, const std::string& who)
{
    ExpectDeviceHolds(now, expected, who, 0, 0);
    EXPECT_EQ(now.m_password, expected.m_password) << who << ": password";
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset)) << who << ": current preset";
    EXPECT_EQ(now.m_outputs, expected.m_outputs) << who << ": outputs";
}

class RecallCutOnItsFirstFramesTest : public UnitLikeAFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        if (GetParam().cut == Cut::InThePause) {
            // A reconnect pause long enough to choose the recall in, set while
            // no thread of the program reads the timing.
            devlink::LinkTiming t = devlink::Timing();
            t.reconnectSleepMs = uint32_t(testtime::Limit(1500));
            devlink::SetTiming(t);
        }
        UnitLikeAFixture::SetUp();
    }
    void TearDown() override
    {
        boxes.OnShown({});
        UnitLikeAFixture::TearDown();
    }
    int Failures() const
    {
        return int(std::count_if(boxes.Shown().begin(), boxes.Shown().end(),
                                 [](const MessageBoxLook& look) { return look.text == "Connection failure!"; }));
    }
};

TEST_P(RecallCutOnItsFirstFramesTest, OnlyTheFrameInFlightMayHaveChangedTheUnit)
{
    const Row& row = GetParam();
    // Unit B: A's backup with its own current levels (400..407), muted or not.
    const devsim::DeviceState a = core.Snapshot();
    MakeBLikeA([&](devsim::DeviceState& s) {
        s.m_sysLevel = a.m_sysLevel;
        if (row.bMuted)
            s.m_sysLevel[kMasterOnByte] = 0;
    });
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ConnectSettled());
    ASSERT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 1) << "unit A does not play";
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    const uint32_t link = view->LinkSerial();
    const size_t ended = server.ConnectionsEnded();
    ClearDeviceLog(core);
    boxes.Clear();

    const devsim::FrameFilter cut = CutOn(row.cut);
    if (row.bAnswers)
        AnswerInsteadOfA(other);
    ASSERT_FALSE(HasFatalFailure());
    if (row.cut == Cut::InThePause) {
        server.DropClient();
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); })) << "the link did not pause";
    } else {
        core.AddFault({devsim::FailureMode::DropConnection, 1, cut});
    }
    // The recall is told as done or not done: it has ended on the link, or
    // the link has reached another unit.
    const auto recallEnded = [&] {
        return server.ConnectionsEnded() > ended && g_bBusy == 0
            && (view->IsRelinkHeld() || view->LinkSerial() != link
                || (!view->IsNetReconnecting() && view->Command().GetQueueCount() == 0));
    };
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        DoubleClickPresetRow(d, kRecalled);
        if (row.cut == Cut::InThePause) {
            EXPECT_TRUE(view->IsNetReconnecting() && view->LinkSerial() == link && !view->IsRelinkHeld())
                << "the recall was not chosen in the pause";
        }
        EXPECT_TRUE(PumpUntil(recallEnded)) << "the recall did not end";
        return platform::IDCANCEL;
    });
    PresetMenu(ID_MODE_EXPORT);
    EXPECT_EQ(script.Shown(), 1);
    ASSERT_FALSE(HasFatalFailure());

    devsim::DeviceState aExpected = aBefore;
    if (row.bAnswers) {
        ASSERT_TRUE(SettledOn(other)) << BoxTexts();
        EXPECT_NE(view->LinkSerial(), link) << "unit B was taken for unit A";
        for (int type : {kBlockMusic, kBlockOut}) {
            EXPECT_EQ(other.CountFrames({.command = 0xA2, .type = type, .slot = kRecalled, .row = 0}), 0u)
                << "unit B got A's recall";
        }
        EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_LEVEL}), 0u)
            << "unit B's master switch was written";
        ExpectWhole(other.Snapshot(), bBefore, "unit B");
        EXPECT_GE(Failures(), 1) << "the recall was not told as not done:" << BoxTexts();
        ExpectWindowShows(other);
        // Unit A took what reached it before the drop, its switch left off.
        if (row.cut != Cut::InThePause)
            aExpected.m_sysLevel[kMasterOnByte] = 0;
        if (row.cut == Cut::FirstMusicRequest)
            Recall(aExpected, kBlockMusic, 0, kRecalled);
        ExpectWhole(core.Snapshot(), aExpected, "unit A");
    } else {
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        EXPECT_FALSE(view->IsRelinkHeld()) << "unit A found again was taken for another unit";
        EXPECT_EQ(view->LinkSerial(), link) << "the hiccup was taken for a new link";
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        // A holds its preset 2 as the current setting, named as it, and plays.
        for (int i = 0; i < kMusicInputs; ++i)
            Recall(aExpected, kBlockMusic, i, kRecalled);
        for (int o = 0; o < kMaxOutputs; ++o)
            Recall(aExpected, kBlockOut, o, kRecalled);
        const auto& stored = aExpected.m_images[size_t(kRecalled)];
        std::copy(stored.begin(), stored.begin() + long(kImageNameSize), aExpected.m_images[0].begin());
        ExpectWhole(core.Snapshot(), aExpected, "unit A");
        ExpectWindowShows(core);
        ExpectWhole(other.Snapshot(), bBefore, "unit B");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RecallCutOnItsFirstFramesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
