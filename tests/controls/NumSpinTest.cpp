/*
 * Tests a spin control paired with a numeric edit as its buddy, on a page window that records
 * every message the controls send it. The fixture places both controls and links them; `Setup`
 * then sets the spin's range before the edit's type, the order a page uses. Each test drives the
 * pair with mouse presses, key clicks or direct calls and checks the spin's position, the edit's
 * text and the messages logged. `ManualTimers` lets the hold test fire the spin's timers by hand.
 * The spin takes its kind from the edit when its range is set, so the order of these calls changes
 * the stepping.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/UserMessages.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "controls/RecordingPage.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_controls::AppFirst;
using testing_controls::RecordingPage;
using testing_gui::ManualTimers;

namespace {

// `kSpinId` comes back as the `wParam` of the delay spin's delta report.
constexpr int kEditId = 3550;
constexpr int kSpinId = 3700;

// `AppFirst` is a base class, so it is built before the member windows and the application exists
// when they are created.
class NumSpinTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        // Cleared before and after each test, so a value set in one test does not carry into the
        // next.
        g_bChinese = 0;
        page.resize(200, 100);
        edit.setGeometry(10, 10, 60, 20);
        spin.setGeometry(72, 10, 16, 20);
        spin.SetBuddy(&edit);
        page.setFocusPolicy(Qt::TabFocus); // clicks on the spin leave the focus alone
        page.show();
        // The page is made active and focused so that key clicks reach the edit.
        QApplication::setActiveWindow(&page);
        page.setFocus();
    }
    void TearDown() override { g_bChinese = 0; }

    // Sets up the pair as a page does: the spin's range, then the edit.
    void Setup(int min, int max, int type, double step = 0, double offset = 0)
    {
        // The range is set before the type, so the kind the spin takes from the edit is still 0;
        // tests that need a kind call `spin.SetType` afterwards.
        spin.SetRange32(min, max);
        edit.SetStep(step);
        edit.SetOffset(offset);
        edit.SetType(type, QString());
    }
    // Press and release the upper (+1) or lower (-1) arrow.
    void Press(int delta) { QTest::mousePress(&spin, Qt::LeftButton, Qt::NoModifier, ArrowPoint(delta)); }
    void Release(int delta) { QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, ArrowPoint(delta)); }
    void ClickArrow(int delta)
    {
        Press(delta);
        Release(delta);
    }
    // The spin is 16 by 20 pixels. x 8 is its middle, y 3 is in the upper arrow and y 17 in the
    // lower.
    QPoint ArrowPoint(int delta) const { return QPoint(8, delta > 0 ? 3 : 17); }
    void Key(Qt::Key key) { QTest::keyClick(&edit, key); }
    void Events() { testing_gui::ProcessEvents(); }

    // Declared first, so it is constructed before the windows and destroyed after them.
    ManualTimers timers;
    RecordingPage page;
    // Edit and spin are children of `page`. They are declared after it, so they are destroyed
    // first.
    CNumEdit edit{&page, kEditId};
    CNumSpin spin{&page, kSpinId};
};

} // namespace

TEST_F(NumSpinTest, CrossoverFrequencyStepsAlongTheGrid)
{
    Setup(20, 20000, displaytypes::kFreqHz);
    EXPECT_EQ(spin.GetKind(), 0); // the kind was taken before the type was set
    spin.SetType(displaytypes::kFreqHz);
    spin.SetPos(1000);
    page.log.clear();

    // From 1000 an up click lands on the next grid point, 1030, and commits once, at release.
    ClickArrow(+1);
    EXPECT_EQ(edit.text(), QStringLiteral("1030Hz"));
    EXPECT_EQ(page.Count(WM_COMMAND), 1); // at release
    ClickArrow(-1);
    EXPECT_EQ(spin.GetPos(), 1000);
    // From a value between grid points the next point is taken.
    spin.SetPos(1010);
    Key(Qt::Key_Up);
    EXPECT_EQ(spin.GetPos(), 1030);
    // At 20 and 20000, the range ends, a step leaves the position where it is.
    spin.SetPos(20);
    ClickArrow(-1);
    EXPECT_EQ(spin.GetPos(), 20);
    spin.SetPos(20000);
    Key(Qt::Key_Up);
    EXPECT_EQ(spin.GetPos(), 20000);
}

TEST_F(NumSpinTest, KindIsTakenFromTheEditWhenTheRangeIsSet)
{
    edit.SetType(displaytypes::kFreqBare, QString());
    spin.SetRange32(20, 20000);
    EXPECT_EQ(spin.GetKind(), displaytypes::kFreqBare);
    EXPECT_EQ(spin.GetBuddyType(), displaytypes::kFreqBare);

    // Range first: plain steps of one.
    CNumEdit e2(&page, 1);
    // The range is set before the edit has a type, so this spin keeps no kind and steps plainly:
    // 1000 goes to 1001.
    CNumSpin s2(&page, 2);
    s2.SetBuddy(&e2);
    s2.SetRange32(20, 20000);
    e2.SetType(displaytypes::kFreqBare, QString());
    s2.SetPos(1000);
    s2.OnDeltaPos(+1);
    EXPECT_EQ(s2.GetPos(), 1001);
}

TEST_F(NumSpinTest, RatioStepsInTenthsThenHalves)
{
    // Position 11 shows 2.0:1. From there a key goes five codes up to 16 (2.5:1) or down to 6
    // (1.5:1). At 191 and at 1 the position holds.
    edit.SetType(displaytypes::kRatio, QString()); // the type first, so the spin takes it
    spin.SetRange32(1, 191);
    EXPECT_EQ(spin.GetKind(), displaytypes::kRatio);
    struct Case {
        int from;
        Qt::Key key;
        int to;
        const char* text;
    } cases[] = {
        {10, Qt::Key_Up, 11, "2.0:1"},
        {11, Qt::Key_Up, 16, "2.5:1"},
        {11, Qt::Key_Down, 6, "1.5:1"},
        {191, Qt::Key_Up, 191, "20.0:1"},
        {1, Qt::Key_Down, 1, "1:1"},
    };
    for (const auto& c : cases) {
        spin.SetPos(c.from);
        page.log.clear();
        Key(c.key);
        EXPECT_EQ(spin.GetPos(), c.to) << c.from;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.from;
        EXPECT_EQ(page.Count(WM_COMMAND), 1) << c.from; // keyboard steps commit at once
        EXPECT_EQ(page.Count(WM_FOCUS_NEXT), 0);        // the spin takes the arrow keys
    }
}

TEST_F(NumSpinTest, StepStartsFromTheTypedText)
{
    // The edit shows position × 0.1 − 60. Typing "-20" gives position (−20 + 60) / 0.1 = 400, and
    // a click up gives 401, shown as −19.9dB, not 600 + 1.
    Setup(0, 600, displaytypes::kDbLevel, 0.1, 60);
    spin.SetPos(600);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("-20"));
    page.log.clear();
    ClickArrow(+1);
    EXPECT_EQ(edit.text(), QStringLiteral("-19.9dB"));
    EXPECT_EQ(page.Count(WM_COMMAND), 1);
}

TEST_F(NumSpinTest, OutOfRangePositionIsClampedAndReported)
{
    Setup(0, 600, displaytypes::kDbLevel, 0.1, 60);
    page.log.clear();
    // 700 is clamped to 600 (0.0dB) with one out-of-range report and no `WM_COMMAND`. −5 reports a
    // second time.
    spin.SetPos(700);
    ASSERT_EQ(page.log.size(), 1u);
    EXPECT_EQ(page.log[0].msg, WM_SPIN_OUT_OF_RANGE);
    EXPECT_EQ(edit.text(), QStringLiteral("0.0dB"));
    EXPECT_EQ(spin.GetPos(), 600);
    spin.SetPos(-5);
    EXPECT_EQ(page.Count(WM_SPIN_OUT_OF_RANGE), 2);
    EXPECT_EQ(page.Count(WM_COMMAND), 0);
}

TEST_F(NumSpinTest, DelaySpinStepsWholeCentimetresFromKeysAndOverlay)
{
    // `Setup` sets the range before the type, so the delay kind is set on the spin explicitly.
    Setup(0, 384, displaytypes::kDelayCm);
    spin.SetType(CNumSpin::kKindDelay);
    spin.SetPos(0);
    page.log.clear();

    // A mouse click moves one 1/48 ms step, without a delta report.
    ClickArrow(+1);
    Events();
    EXPECT_EQ(spin.GetPos(), 1);
    EXPECT_EQ(page.Count(WM_COMMAND), 1);
    EXPECT_EQ(page.Count(WM_SPIN_DELTA), 0);

    // A key steps to the next whole centimetre and reports the delta.
    page.log.clear();
    Key(Qt::Key_Up);
    Events();
    EXPECT_EQ(spin.GetPos(), DelayStepToCm(1, 1));
    EXPECT_EQ(page.Count(WM_COMMAND), 1);
    ASSERT_EQ(page.Count(WM_SPIN_DELTA), 1);
    EXPECT_EQ(page.log.back().wParam, WPARAM(kSpinId));
    EXPECT_EQ(page.log.back().lParam, LPARAM(1));

    // The overlay arrows step the same way.
    page.log.clear();
    // The expected position comes from the same `DelayStepToCm` helper, whatever the current
    // position is.
    const int before = spin.GetPos();
    spin.StepBy(-1);
    Events();
    EXPECT_EQ(spin.GetPos(), DelayStepToCm(before, -1));
    EXPECT_EQ(page.Count(WM_SPIN_DELTA), 1);
    EXPECT_EQ(page.log.back().lParam, LPARAM(-1));
}

TEST_F(NumSpinTest, DelaySpinInInchesAndMilliseconds)
{
    // From 0, one step goes to code 4. Switched to milliseconds, one step moves one code of 1/48
    // ms: 5 / 48 ≈ 0.104.
    Setup(0, 384, displaytypes::kDelayInch);
    spin.SetType(CNumSpin::kKindDelay);
    spin.SetPos(0);
    spin.StepBy(+1);
    EXPECT_EQ(spin.GetPos(), 4); // the first code that shows 1 inch, snapped to it
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    edit.SetType(displaytypes::kDelayMs, QString());
    spin.StepBy(+1);
    EXPECT_EQ(spin.GetPos(), 5);
    EXPECT_EQ(edit.text(), QStringLiteral("0.104"));
}

TEST_F(NumSpinTest, HoldingRepeatsStepsAndCommitsEachTick)
{
    Setup(0, 600, displaytypes::kDbLevel, 0.1, 60);
    spin.SetPos(300);
    page.log.clear();
    // The press steps at once, 300 to 301, and starts the 400 ms hold timer.
    Press(+1);
    EXPECT_TRUE(spin.IsHeld());
    EXPECT_EQ(spin.GetPos(), 301);
    EXPECT_EQ(timers.Period(spin, CNumSpin::kHoldTimer), 400u);
    EXPECT_EQ(page.Count(WM_COMMAND), 0); // only the edit changes while held

    // Each repeat tick steps once, so 2 × 4 repeats give 309, shown as 30.9 − 60 = −29.1dB. Each
    // hold tick commits the new value once.
    for (int tick = 0; tick < 2; ++tick) {
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(timers.Fire(spin, CNumSpin::kRepeatTimer));
        ASSERT_TRUE(timers.Fire(spin, CNumSpin::kHoldTimer));
    }
    EXPECT_EQ(spin.GetPos(), 309);
    EXPECT_EQ(edit.text(), QStringLiteral("-29.1dB"));
    EXPECT_EQ(page.Count(WM_COMMAND), 2);
    // A tick with nothing new sends nothing.
    timers.Fire(spin, CNumSpin::kHoldTimer);
    EXPECT_EQ(page.Count(WM_COMMAND), 2);

    // One more repeat moves to 310. The release commits it, making the third `WM_COMMAND`, and
    // stops both timers.
    timers.Fire(spin, CNumSpin::kRepeatTimer);
    Release(+1);
    EXPECT_FALSE(spin.IsHeld());
    EXPECT_EQ(page.Count(WM_COMMAND), 3);
    EXPECT_FALSE(timers.IsRunning(spin, CNumSpin::kHoldTimer));
    EXPECT_FALSE(timers.IsRunning(spin, CNumSpin::kRepeatTimer));
}

TEST_F(NumSpinTest, DisabledEditMakesTheArrowsInert)
{
    Setup(0, 100, displaytypes::kPercent, 1);
    spin.SetPos(50);
    // With the edit disabled, neither a click nor a key moves the spin or sends anything.
    edit.Enable(0);
    page.log.clear();
    ClickArrow(+1);
    Key(Qt::Key_Up);
    EXPECT_EQ(spin.GetPos(), 50);
    EXPECT_EQ(page.Count(WM_COMMAND), 0);
}

TEST_F(NumSpinTest, ChannelTagStartsUnset)
{
    EXPECT_EQ(spin.GetChannel(), -1);
    spin.SetChannel(3);
    EXPECT_EQ(spin.GetChannel(), 3);
}
