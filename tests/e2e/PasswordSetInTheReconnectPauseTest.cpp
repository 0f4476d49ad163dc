// The device password set in the WiFi link's reconnect pause: unit A's module
// drops the link and, while the link waits before it connects again, the
// user types a new password and presses OK. Unit A answering again takes the
// password and the user is told it was set; unit B answering instead gets
// nothing, nor does A, and the user is told the password was not set. Each
// unit's bytes and password are compared whole.
#include <algorithm>
#include <string>

#include "UnitLikeAFixture.h"

namespace e2e {
namespace {

const devsim::FrameFilter kPasswordWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_PASSWORD};

class PasswordSetInTheReconnectPauseTest : public TwoUnitsFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // A reconnect pause long enough to answer the dialog in, set while no
        // thread of the program reads the timing.
        devlink::LinkTiming t = devlink::Timing();
        t.reconnectSleepMs = uint32_t(testtime::Limit(1500));
        devlink::SetTiming(t);
        TwoUnitsFixture::SetUp();
    }
    int Count(const char* text) const
    {
        return int(std::count_if(boxes.Shown().begin(), boxes.Shown().end(),
                                 [text](const MessageBoxLook& look) { return look.text == text; }));
    }
};

TEST_P(PasswordSetInTheReconnectPauseTest, TheUnitThatAnswersHoldsItOrTheUserIsToldItWasNotSet)
{
    const bool otherAnswers = GetParam();
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ConnectSettled());
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    const uint32_t link = view->LinkSerial();
    core.ClearLog();
    boxes.Clear();

    // The module drops the link once the dialog shows; the password is typed
    // in the pause before the link connects again.
    SetPasswordThroughSettings("123456", [&] {
        if (otherAnswers)
            AnswerInsteadOfA(other);
        server.DropClient();
        EXPECT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); })) << "the link did not pause";
        // Still in the pause: no unit has answered yet.
        EXPECT_FALSE(view->IsRelinkHeld());
        EXPECT_EQ(view->LinkSerial(), link);
    });
    ASSERT_FALSE(HasFatalFailure());

    devsim::DeviceCore& unit = otherAnswers ? other : core;
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    const auto typed = TextField("123456", 8);
    if (otherAnswers) {
        EXPECT_NE(view->LinkSerial(), link);
        EXPECT_EQ(BoxTexts(), " \"Connection failure!\"") << "the user was not told the password was not set";
        EXPECT_EQ(core.CountFrames(kPasswordWrite), 0u) << "unit A, gone, was sent the password";
        EXPECT_EQ(other.CountFrames(kPasswordWrite), 0u) << "unit B was sent A's new password";
        EXPECT_EQ(core.Snapshot().m_password, aBefore.m_password);
        EXPECT_EQ(other.Snapshot().m_password, bBefore.m_password);
        ExpectKept(core.Snapshot(), aBefore, "unit A");
        ExpectKept(other.Snapshot(), bBefore, "unit B");
    } else {
        EXPECT_EQ(view->LinkSerial(), link) << "the hiccup was taken for a new link";
        EXPECT_TRUE(PumpUntil([&] { return Count("Set password successfully!") == 1; })) << BoxTexts();
        EXPECT_EQ(Count("Connection failure!"), 0) << BoxTexts();
        const auto held = core.Snapshot().m_password;
        EXPECT_TRUE(std::equal(typed.begin(), typed.end(), held.begin())) << "unit A did not take its new password";
        ExpectKept(other.Snapshot(), bBefore, "unit B");
        // Item 5's password switch is on; nothing else changed.
        devsim::DeviceState expected = aBefore;
        expected.m_sysLevel[7] = 1;
        ExpectDeviceHolds(core.Snapshot(), expected, "unit A", 0, 0);
    }
    ExpectWindowShows(unit);
}

INSTANTIATE_TEST_SUITE_P(UnitBack, PasswordSetInTheReconnectPauseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OtherUnitAnswers" : "SameUnitAnswers");
                         });

} // namespace
} // namespace e2e
