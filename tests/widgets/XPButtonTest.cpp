// The XP-style toggle: immediate repaint on every setter, faces by state, a
// missing face keeps the picture, one hover report per entry.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/PaintCounter.h"
#include "widgets/XPButton.h"

using namespace platform;

namespace {

// On/off faces: checked 526/527/528, unchecked 529/530/531.
class XPButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    // The button becomes a child of the recording page with id 3900, which every notification
    // below must carry. The page is shown and events processed before each test.
    void SetUp() override
    {
        page.resize(300, 100);
        button.setParent(&page);
        button.SetDlgCtrlID(3900);
        button.move(10, 10);
        page.show();
        testing_gui::ProcessEvents();
    }
    // Renders the resource art for a face id, so the screen can be compared with it pixel for
    // pixel.
    QImage Face(UINT id) { return testing_gui::AsImage(resources::BitmapArt(int(id))); }

    // Declared before the button, so the page outlives it. Of(message) returns the entries the
    // page recorded for one message.
    testing_gui::RecordingParent page;
    CXPButton button;
};

// Each half of the SetBitmaps list runs normal, hover, pressed, which the steps below bear out:
// hover gives 530 and pressed 531. A fresh button reports check 1, takes the size of face 526, and
// shows it.
TEST_F(XPButtonTest, NeverCheckedShowsTheCheckedFaces)
{
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_EQ(button.size(), resources::BitmapArt(526).size());
    EXPECT_EQ(testing_gui::Shown(&button), Face(526));
}

// Events are processed first, so paints left over from SetBitmaps are not counted. SetCheck(0)
// must then paint exactly once and show 529 before it returns.
TEST_F(XPButtonTest, SetCheckPaintsBeforeItReturns)
{
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    testing_gui::ProcessEvents();
    testing_gui::PaintCounter paints(&button);
    button.SetCheck(0);
    EXPECT_EQ(paints.count, 1) << "painted without waiting for the event loop";
    EXPECT_EQ(button.ShownBitmapId(), 529u);
    EXPECT_EQ(testing_gui::Shown(&button), Face(529));
}

TEST_F(XPButtonTest, FacesFollowTheMouseAndIgnoreTheWindowsDisabledState)
{
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    button.SetCheck(0);
    struct Step {
        const char* what;
        std::function<void()> act;
        UINT face;
    };
    // The face follows check state and mouse: unchecked hover is 530, unchecked pressed 531,
    // checked hover 527. After leaving, the checked normal face 526 shows. EnableWindow(false)
    // changes no face, and unchecking while disabled still gives 529.
    const std::vector<Step> steps = {
        {"over", [&] { testing_gui::MoveMouse(&button, {5, 5}); }, 530},
        {"pressed", [&] { QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5}); }, 531},
        {"released", [&] { QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5}); }, 530},
        {"checked by owner", [&] { button.SetCheck(1); }, 527},
        {"left", [&] { testing_gui::LeaveMouse(&button); }, 526},
        {"window disabled", [&] { button.EnableWindow(false); }, 526},
        {"window disabled, unchecked", [&] { button.SetCheck(0); }, 529},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(button.CurrentBitmapId(), s.face) << s.what;
        EXPECT_EQ(testing_gui::Shown(&button), Face(s.face)) << s.what;
    }
}

// A zero id means the state has no face. On a press, CurrentBitmapId becomes 0, but ShownBitmapId
// and the screen keep the hover face 530. The release at the end leaves the button unpressed.
TEST_F(XPButtonTest, AStateWithoutAFaceKeepsThePictureOnScreen)
{
    button.SetBitmaps(526, 527, 0, 529, 530, 0); // no pressed faces
    button.SetCheck(0);
    testing_gui::MoveMouse(&button, {5, 5});
    testing_gui::ProcessEvents(); // the hover face is on the screen
    QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(button.CurrentBitmapId(), 0u);
    EXPECT_EQ(button.ShownBitmapId(), 530u);
    EXPECT_EQ(testing_gui::Shown(&button), Face(530));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5});
}

// The alternate pair is 4373 checked and 4370 unchecked; the disabled pair is 4377 and 4376.
// Disabled wins over alternate, giving 4376 with alternate still on, and SetDisabled also disables
// the widget. Re-enabling returns the alternate checked face 4373, since the check is 1 again.
TEST_F(XPButtonTest, AlternateAndDisabledModesPickTheirOwnFaces)
{
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    button.SetAlternateBitmaps(4373, 4370); // checked, unchecked
    button.SetDisabledBitmaps(4377, 4376);  // checked, unchecked
    button.SetAlternate(true);
    EXPECT_EQ(button.CurrentBitmapId(), 4373u);
    button.SetCheck(0);
    EXPECT_EQ(button.CurrentBitmapId(), 4370u);
    button.SetDisabled(true);
    EXPECT_EQ(button.CurrentBitmapId(), 4376u);
    EXPECT_FALSE(button.isEnabled());
    button.SetCheck(1);
    EXPECT_EQ(testing_gui::Shown(&button), Face(4377));
    button.SetDisabled(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.CurrentBitmapId(), 4373u);
}

// Two moves within one entry must produce one WM_CONTROL_HOVER. Leaving and re-entering produces
// the second, whose lParam carries the id 3900.
TEST_F(XPButtonTest, HoverIsReportedOncePerEntry)
{
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    button.SetMoveNotify(true);
    testing_gui::MoveMouse(&button, {3, 3});
    testing_gui::MoveMouse(&button, {8, 4});
    EXPECT_EQ(page.Of(WM_CONTROL_HOVER).size(), 1u);
    testing_gui::LeaveMouse(&button);
    testing_gui::MoveMouse(&button, {9, 4});
    const auto hovers = page.Of(WM_CONTROL_HOVER);
    ASSERT_EQ(hovers.size(), 2u);
    EXPECT_EQ(hovers[1].lParam, 3900);
}

// One click must send exactly one WM_COMMAND, with the id in the low word and BN_CLICKED in the
// high word. The check must stay 1.
TEST_F(XPButtonTest, ClickNotifiesAndLeavesTheCheckAlone)
{
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    QTest::mouseClick(&button, Qt::LeftButton, {}, {5, 5});
    const auto commands = page.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LoWord(commands[0].wParam), 3900);
    EXPECT_EQ(HiWord(commands[0].wParam), BN_CLICKED);
    EXPECT_EQ(button.GetCheck(), 1);
}

// ManualTimers lets the test inspect and fire the button's timers by hand. Without SetRepeat, a
// press starts no repeat timer. With it, the period is 80; two firings make the count 2, and the
// release stops the timer. The two repeat messages, carrying the id in wParam, are seen only after
// events are processed.
TEST_F(XPButtonTest, HeldButtonRepeatsOnlyWhenAsked)
{
    testing_gui::ManualTimers timers;
    button.SetBitmaps(526, 527, 528, 529, 530, 531);
    QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(timers.IsRunning(button, CXPButton::IDT_XPBUTTON_REPEAT));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5});

    button.SetRepeat(true);
    QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(timers.Period(button, CXPButton::IDT_XPBUTTON_REPEAT), 80u);
    timers.Fire(button, CXPButton::IDT_XPBUTTON_REPEAT);
    timers.Fire(button, CXPButton::IDT_XPBUTTON_REPEAT);
    EXPECT_EQ(button.GetRepeatCount(), 2);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(timers.IsRunning(button, CXPButton::IDT_XPBUTTON_REPEAT));
    testing_gui::ProcessEvents();
    const auto repeats = page.Of(CXPButton::WM_XPBUTTON_REPEAT);
    ASSERT_EQ(repeats.size(), 2u);
    EXPECT_EQ(repeats[0].wParam, 3900u);
}

} // namespace
