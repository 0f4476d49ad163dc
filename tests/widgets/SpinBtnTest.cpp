// The arrow overlay of a read-only delay field: regions, activation by the
// first click, stepping by double click and by holding, and what it ignores.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/SpinBtn.h"

using namespace platform;

namespace {

// Ids for the field, its spin control and its arrow overlay; the spin commits are counted by their
// id.
constexpr int kEditId = 6000, kSpinId = 6020, kOverlayId = 5980;
// Points in the three regions of a 59-pixel overlay (0 to 9, 10 to 47, 48 to 58), and one at x
// 120, off it.
const QPoint kLeft(4, 8), kMiddle(30, 8), kRight(54, 8), kOff(120, 8);

class SpinBtnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        page.resize(300, 100);
        other.setGeometry(100, 40, 60, 16);
        other.SetRange(0, 10);
        // A delay field as the level page sets it up: 0..384 steps of 1/48 ms.
        delay.setGeometry(10, 10, 59, 16);
        spin.SetBuddy(&delay);
        // Range 0 to 384; the value 48 set below shows as "1.000".
        spin.SetRange32(0, 384);
        spin.SetType(CNumSpin::kKindDelay);
        // The spin control stays hidden: the field is stepped through the overlay.
        spin.hide();
        delay.SetType(displaytypes::kDelayMs, QString());
        delay.CreateSpinButton(kOverlayId);
        delay.BindSpin(kSpinId, &spin);
        overlay().SetBitmaps(800, 801, 802, 803);
        delay.SetValue(48);
        delay.SetReadOnly(1);
        page.setFocusPolicy(Qt::TabFocus);
        page.show();
        // The page is made active and holds the focus, so the first click on the overlay has to
        // move the focus to the field.
        QApplication::setActiveWindow(&page);
        page.setFocus();
        testing_gui::ProcessEvents();
        // Messages from setting up are dropped, so the tests count only their own.
        page.messages.clear();
    }
    CSpinBtn& overlay() { return delay.SpinButton(); }
    void Press(QPoint pt)
    {
        QTest::mousePress(&overlay(), Qt::LeftButton, {}, pt);
        // Queued work, such as a focus change, is run after each press and release.
        testing_gui::ProcessEvents();
    }
    void Release(QPoint pt)
    {
        QTest::mouseRelease(&overlay(), Qt::LeftButton, {}, pt);
        testing_gui::ProcessEvents();
    }
    void Click(QPoint pt)
    {
        Press(pt);
        Release(pt);
    }
    // A second press within the double-click time: down, up, double click, up.
    void DoubleClick(QPoint pt)
    {
        Click(pt);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pt), overlay().mapToGlobal(QPointF(pt)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay(), &dbl);
        Release(pt);
    }
    void Move(QPoint pt, Qt::MouseButtons buttons = Qt::NoButton) { testing_gui::MoveMouse(&overlay(), pt, buttons); }
    // Counts the WM_COMMAND messages whose low word is the spin id: one per committed step.
    int CommitsFromSpin() const
    {
        int n = 0;
        for (const auto& m : page.Of(WM_COMMAND))
            n += LoWord(m.wParam) == kSpinId;
        return n;
    }

    // Declared first, so it is built before and destroyed after the widgets that start timers.
    testing_gui::ManualTimers timers;
    testing_gui::RecordingParent page;
    CNumEdit other{&page, 6001};
    CNumEdit delay{&page, kEditId};
    CNumSpin spin{&page, kSpinId};
};

TEST_F(SpinBtnTest, ThreeRegionsOfTheOverlay)
{
    EXPECT_EQ(overlay().size(), QSize(59, 16));
    // The three widths add up to the field's 59 pixels: 10 + 38 + 11.
    EXPECT_EQ(overlay().RegionRect(CSpinBtn::kLeft), QRect(0, 0, 10, 16));
    EXPECT_EQ(overlay().RegionRect(CSpinBtn::kMiddle), QRect(10, 0, 38, 16));
    EXPECT_EQ(overlay().RegionRect(CSpinBtn::kRight), QRect(48, 0, 11, 16));
    EXPECT_EQ(overlay().cursor().shape(), Qt::ArrowCursor) << "never the edit's text cursor";
    EXPECT_EQ(overlay().GetWindowText(), QStringLiteral("1.000")) << "the overlay shows the field's text";
}

// The overlay covers its field whatever its size, whether the page sizes the
// field before setting the arrows up or after: its faces are drawn for that
// size, frame whole, and its regions divide it.
TEST_F(SpinBtnTest, OverlayCoversAFieldOfAnotherSize)
{
    CNumEdit sizedFirst{&page, 6002};
    sizedFirst.setGeometry(10, 40, 54, 18);
    sizedFirst.CreateSpinButton(kOverlayId + 2);
    sizedFirst.SpinButton().SetBitmaps(800, 801, 802, 803);
    sizedFirst.SetReadOnly(1);
    sizedFirst.show();
    delay.resize(54, 18);
    testing_gui::ProcessEvents();
    // The frame colour, checked on the right and bottom edges of each grab.
    const QRgb frame = resources::ArtColors::Frame().rgb();
    for (CNumEdit* field : {&sizedFirst, &delay}) {
        CSpinBtn& arrows = field->SpinButton();
        EXPECT_EQ(arrows.geometry(), QRect(0, 0, 54, 18));
        EXPECT_EQ(arrows.RegionRect(CSpinBtn::kLeft), QRect(0, 0, 9, 18));
        EXPECT_EQ(arrows.RegionRect(CSpinBtn::kMiddle), QRect(9, 0, 35, 18));
        // At 54 pixels the regions are 9 + 35 + 10.
        EXPECT_EQ(arrows.RegionRect(CSpinBtn::kRight), QRect(44, 0, 10, 18));
        const QImage shown = testing_gui::Shown(field);
        EXPECT_EQ(shown, testing_gui::Shown(&arrows)) << "nothing of the field shows";
        EXPECT_EQ(shown.pixel(53, 9), frame) << "right edge";
        EXPECT_EQ(shown.pixel(27, 17), frame) << "bottom edge";
    }
}

TEST_F(SpinBtnTest, FirstClickOnlyShowsTheArrows)
{
    EXPECT_FALSE(overlay().IsActive());
    // The resting face shows while the arrows are not active.
    EXPECT_EQ(overlay().CurrentBitmapId(), 800u);
    Click(kRight);
    EXPECT_TRUE(overlay().IsActive());
    // The activating click on the right arrow neither steps nor commits.
    EXPECT_EQ(delay.GetValue(), 48) << "activation steps nothing";
    EXPECT_EQ(CommitsFromSpin(), 0);
    const auto commands = page.Of(WM_COMMAND);
    ASSERT_FALSE(commands.empty());
    for (const auto& m : commands)
        EXPECT_EQ(LoWord(m.wParam), kEditId) << "only the field tells the page about the click";
    // The arrows follow the mouse.
    const std::pair<QPoint, UINT> faces[] = {{kLeft, 801}, {kMiddle, 802}, {kRight, 803}};
    for (const auto& [pt, face] : faces) {
        Move(pt);
        EXPECT_EQ(overlay().CurrentBitmapId(), face);
    }
}

TEST_F(SpinBtnTest, HoldingThePressThatShowsTheArrowsStepsNothing)
{
    Move(kRight);
    Press(kRight);
    ASSERT_TRUE(overlay().IsActive());
    // The press that activates starts no repeat, not even when the mouse moves a little while
    // held.
    EXPECT_FALSE(timers.IsRunning(overlay(), CSpinBtn::IDT_SPIN_REPEAT));
    Move(kRight + QPoint(1, 0), Qt::LeftButton); // the hand moves a little while holding
    EXPECT_FALSE(timers.IsRunning(overlay(), CSpinBtn::IDT_SPIN_REPEAT));
    Release(kRight);
    EXPECT_EQ(delay.GetValue(), 48);
    EXPECT_EQ(CommitsFromSpin(), 0);
    // The next press, on the arrows now shown, repeats.
    Press(kRight);
    // Firing the repeat timer once steps the right arrow once: 48 to 49.
    EXPECT_TRUE(timers.Fire(overlay(), CSpinBtn::IDT_SPIN_REPEAT));
    Release(kRight);
    EXPECT_EQ(delay.GetValue(), 49);
}

TEST_F(SpinBtnTest, DoubleClickStepsOnceOverAnArrow)
{
    // Activated from the middle, which steps nothing.
    Click(kMiddle); // activate
    Move(kLeft);
    DoubleClick(kLeft);
    // One double click over the left arrow steps once: 48 to 47, with one commit.
    EXPECT_EQ(delay.GetValue(), 47);
    EXPECT_EQ(CommitsFromSpin(), 1);
    Move(kRight);
    DoubleClick(kRight);
    EXPECT_EQ(delay.GetValue(), 48);
    Move(kMiddle);
    DoubleClick(kMiddle);
    EXPECT_EQ(delay.GetValue(), 48) << "the middle steps nothing";
}

// A press on the shown arrows hides them by taking the focus until the field
// takes it back, which is queued. A double click right after still steps
// once and holds nothing: where Qt also gives the overlay the second press,
// and where a busy program handles the whole double click before the queue.
TEST_F(SpinBtnTest, DoubleClickRightAfterAPressThatHidTheArrowsStepsOnce)
{
    // These send events without processing the queue, so the field has not yet taken the focus
    // back when the double click arrives.
    const auto press = [&] { QTest::mousePress(&overlay(), Qt::LeftButton, {}, kLeft); };
    const auto release = [&] { QTest::mouseRelease(&overlay(), Qt::LeftButton, {}, kLeft); };
    const auto dbl = [&] {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(kLeft), overlay().mapToGlobal(QPointF(kLeft)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay(), &e);
    };
    struct Case {
        const char* name;
        std::function<void()> events; // the last ones with nothing handled from the queue
    } cases[] = {
        {"second press delivered", [&] { Click(kLeft); press(); dbl(); }},
        {"busy program", [&] { press(); release(); dbl(); }},
    };
    Click(kMiddle); // activate
    Move(kLeft);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int value = delay.GetValue(), commits = CommitsFromSpin();
        c.events();
        // Right after the events the arrows are hidden, since the overlay took the focus; they
        // come back once the queue is processed.
        EXPECT_FALSE(overlay().IsActive());
        testing_gui::ProcessEvents(); // the field takes the focus back
        EXPECT_TRUE(overlay().IsActive());
        // One step and one commit, whichever way the events arrived.
        EXPECT_EQ(delay.GetValue(), value - 1);
        EXPECT_EQ(CommitsFromSpin(), commits + 1);
        EXPECT_FALSE(timers.IsRunning(overlay(), CSpinBtn::IDT_SPIN_REPEAT)) << "no hold";
        release();
        testing_gui::ProcessEvents();
        EXPECT_EQ(delay.GetValue(), value - 1);
    }
}

TEST_F(SpinBtnTest, HoldingOverAnArrowRepeatsUntilReleaseOrLeave)
{
    Click(kMiddle);
    Move(kRight);
    Press(kRight);
    ASSERT_TRUE(overlay().IsActive());
    ASSERT_TRUE(timers.IsRunning(overlay(), CSpinBtn::IDT_SPIN_REPEAT));
    // The repeat runs every 100 ms.
    EXPECT_EQ(timers.Period(overlay(), CSpinBtn::IDT_SPIN_REPEAT), 100u);
    for (int i = 0; i < 3; ++i)
        timers.Fire(overlay(), CSpinBtn::IDT_SPIN_REPEAT);
    // Three fires over the right arrow: 48 + 3 = 51.
    EXPECT_EQ(delay.GetValue(), 51);

    Move(kMiddle, Qt::LeftButton);
    timers.Fire(overlay(), CSpinBtn::IDT_SPIN_REPEAT);
    EXPECT_EQ(delay.GetValue(), 51) << "over the middle the timer runs on but steps nothing";
    Move(kLeft, Qt::LeftButton);
    timers.Fire(overlay(), CSpinBtn::IDT_SPIN_REPEAT);
    // Over the left arrow one fire steps down: 51 to 50.
    EXPECT_EQ(delay.GetValue(), 50);

    Release(kLeft);
    EXPECT_FALSE(timers.IsRunning(overlay(), CSpinBtn::IDT_SPIN_REPEAT)) << "release ends the repeat";

    Press(kRight);
    // Moving off the overlay with the button held stops the timer.
    Move(kOff, Qt::LeftButton);
    EXPECT_FALSE(timers.IsRunning(overlay(), CSpinBtn::IDT_SPIN_REPEAT)) << "leaving ends the repeat";
    Release(kOff);
    EXPECT_EQ(delay.GetValue(), 50);
}

TEST_F(SpinBtnTest, SteppingStopsAtTheEndOfTheRange)
{
    // At the top of the range, two repeat fires leave the value at 384.
    delay.SetValue(384);
    Click(kMiddle);
    Move(kRight);
    Press(kRight);
    timers.Fire(overlay(), CSpinBtn::IDT_SPIN_REPEAT);
    timers.Fire(overlay(), CSpinBtn::IDT_SPIN_REPEAT);
    Release(kRight);
    EXPECT_EQ(delay.GetValue(), 384);
}

TEST_F(SpinBtnTest, WheelStepsNothingAndArrowKeysReturnToTheField)
{
    Click(kMiddle);
    overlay().setFocus();
    testing_gui::ProcessEvents();
    // A wheel of two notches over the right arrow steps nothing.
    QWheelEvent wheel(QPointF(kRight), overlay().mapToGlobal(QPointF(kRight)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&overlay(), &wheel);
    EXPECT_EQ(delay.GetValue(), 48);

    struct Case {
        Qt::Key key;
        bool toField;
    };
    // Up and Right give the focus back to the field, Down and Left leave it; no key changes the
    // value.
    for (const Case c : {Case{Qt::Key_Up, true}, Case{Qt::Key_Right, true}, Case{Qt::Key_Down, false}, Case{Qt::Key_Left, false}}) {
        overlay().setFocus();
        testing_gui::ProcessEvents();
        QTest::keyClick(&overlay(), c.key);
        testing_gui::ProcessEvents();
        EXPECT_EQ(QApplication::focusWidget() == &delay, c.toField) << c.key;
        EXPECT_EQ(delay.GetValue(), 48) << c.key;
    }
}

TEST_F(SpinBtnTest, ADisabledFieldKeepsItsArrowsInactive)
{
    // With the field disabled, a click does not activate the arrows and a direct step changes
    // nothing.
    delay.Enable(0);
    Click(kRight);
    EXPECT_FALSE(overlay().IsActive());
    overlay().Step();
    EXPECT_EQ(delay.GetValue(), 48);
}

TEST_F(SpinBtnTest, ADisabledOverlayShowsItsRestingFaceNotAnEmptyBox)
{
    // No disabled face is ever set: disabled itself or through the page, the
    // overlay shows its resting face.
    overlay().EnableWindow(false);
    EXPECT_EQ(overlay().CurrentBitmapId(), 800u);
    overlay().EnableWindow(true);
    page.setEnabled(false);
    EXPECT_EQ(overlay().CurrentBitmapId(), 800u);
    const QImage shown = testing_gui::Shown(&overlay());
    // The alpha byte is forced to opaque, so only the colour channels decide the comparison.
    EXPECT_NE(shown.pixel(shown.rect().center()) | 0xFF000000u, qRgb(240, 240, 240));
    page.setEnabled(true);
}

} // namespace
