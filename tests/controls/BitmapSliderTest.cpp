#include <functional>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "controls/RecordingPage.h"
#include "model/DataDefine.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"

using namespace platform;
using testing_controls::AppFirst;
using testing_controls::RecordingPage;
using testing_gui::ManualTimers;

namespace {

constexpr int kFaderId = 3050;
// A band-gain groove 22 x 240 with a 22 x 12 thumb and 4-pixel end margins:
// 220 pixels of travel, so with the range 0..220 one position is one pixel
// and the thumb centre of position p sits at y = 10 + p.
constexpr int kChannel = 610, kThumb = 611, kThumbActive = 613, kOverlay = 628;
constexpr int kMax = 220;

class BitmapSliderTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        page.resize(200, 300);
        fader.move(20, 20);
        ASSERT_TRUE(fader.SetChannelBitmaps(kChannel, kChannel, false, CBitmapSlider::kColorFromPixel, 0, 0));
        ASSERT_TRUE(fader.SetThumbBitmaps(kThumb, kThumbActive, true, CBitmapSlider::kColorFromPixel, 0, 0));
        fader.SetRange(0, kMax, false);
        fader.SetMargins(0, 4, 0, 4);
        fader.SetBuddyEdit(&edit);
        edit.SetBuddySlider(&fader);
        edit.setGeometry(60, 20, 60, 20);
        other.setGeometry(60, 60, 60, 20);
        page.setFocusPolicy(Qt::TabFocus);
        page.show();
        QApplication::setActiveWindow(&page);
        page.setFocus();
        Events();
        page.log.clear();
    }

    void Events() { testing_gui::ProcessEvents(); }
    // Messages of one kind from the fader, as (id, position) pairs.
    std::vector<std::pair<int, int>> Posted(uint32_t msg)
    {
        Events();
        std::vector<std::pair<int, int>> out;
        for (const Message& m : page.log) {
            if (m.msg == msg)
                out.emplace_back(int(m.wParam), int(m.lParam));
        }
        return out;
    }
    void Press(int y) { QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(11, y)); }
    void Drag(int y) { testing_gui::MoveMouse(&fader, QPoint(11, y), Qt::LeftButton); }
    void Release(int y) { QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(11, y)); }
    void Wheel(int delta)
    {
        QWheelEvent ev(QPointF(11, 100), fader.mapToGlobal(QPointF(11, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&fader, &ev);
    }

    ManualTimers timers;
    RecordingPage page;
    CBitmapSlider fader{&page, kFaderId};
    CNumEdit edit{&page, 3030};
    CNumEdit other{&page, 3031};
};

} // namespace

TEST_F(BitmapSliderTest, ValueModesMapValuesToPositions)
{
    struct Case {
        int mode, max, value, position;
    } cases[] = {
        {CBitmapSlider::kModeEqGain, 240, 200, 120}, // band gain 200 puts the thumb in the middle
        {CBitmapSlider::kModeEqGain, 240, 320, 0},   // +12 dB at the top
        {CBitmapSlider::kModePlain, 600, 600, 0},
        {CBitmapSlider::kModePlain, 75, 10, 65},
        {CBitmapSlider::kModeFreq, 240, 120, 120},
    };
    for (const Case& c : cases) {
        fader.SetMode(c.mode);
        fader.SetRange(0, c.max, false);
        fader.SetPos(c.value);
        EXPECT_EQ(fader.GetRawPos(), c.position) << c.mode << " " << c.value;
        EXPECT_EQ(fader.GetPos(), c.value) << c.mode << " " << c.value;
    }
    fader.SetRange(0, 240, false);
    fader.SetMode(CBitmapSlider::kModeFreq);
    fader.SetFreq(1000);
    EXPECT_EQ(fader.GetPos(), FreqToIndex(1000));
    fader.SetMode(CBitmapSlider::kModeUpperFreq);
    fader.SetFreq(5000); // index 192 is value 0 of the upper range
    EXPECT_EQ(fader.GetPos(), 0);
}

// A value the fader cannot show (from a file, say) puts the thumb at the end
// of the channel instead of outside it.
TEST_F(BitmapSliderTest, ValueOutsideTheRangeShowsTheThumbAtTheEnd)
{
    fader.SetMode(CBitmapSlider::kModeEqGain);
    fader.SetRange(0, 240, false);
    fader.SetPos(40); // below the lowest band gain, 80
    EXPECT_EQ(fader.GetRawPos(), 240);
    fader.SetPos(400);
    EXPECT_EQ(fader.GetRawPos(), 0);
}

TEST_F(BitmapSliderTest, ThumbIsDrawnAtThePixelOfItsPosition)
{
    fader.SetPos(kMax - 100); // position 100, centre y 110
    ASSERT_EQ(fader.PixelOf(100), 110);
    const QImage shown = testing_gui::Shown(&fader);
    const QImage channel = testing_gui::AsImage(resources::BitmapArt(kChannel));
    auto rowDiffers = [&](int y) {
        for (int x = 0; x < channel.width(); ++x) {
            if (shown.pixel(x, y) != channel.pixel(x, y))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(rowDiffers(110));
    EXPECT_TRUE(rowDiffers(105));
    EXPECT_FALSE(rowDiffers(100)); // above the 12-pixel thumb: bare channel
    EXPECT_FALSE(rowDiffers(120));
}

TEST_F(BitmapSliderTest, DragMovesTheThumbAndReportsAtMostOncePerTick)
{
    fader.SetPos(kMax - 50); // position 50, thumb centre at y 60
    Press(62);                // on the thumb, 2 pixels below its centre
    EXPECT_TRUE(fader.IsDragging());
    EXPECT_EQ(fader.GetRawPos(), 50);
    EXPECT_TRUE(timers.IsRunning(fader, CBitmapSlider::kMoveTimer));
    EXPECT_EQ(timers.Period(fader, CBitmapSlider::kMoveTimer), 50u);
    EXPECT_EQ(Posted(WM_SLIDER_MOVING), (std::vector<std::pair<int, int>>{{kFaderId, 50}})); // the focus
    page.log.clear();

    Drag(92);
    Drag(102); // the grab offset keeps the thumb under the pointer
    EXPECT_EQ(fader.GetRawPos(), 90);
    EXPECT_TRUE(Posted(WM_SLIDER_MOVING).empty()); // only the timer reports
    timers.Fire(fader, CBitmapSlider::kMoveTimer);
    timers.Fire(fader, CBitmapSlider::kMoveTimer); // nothing moved since
    EXPECT_EQ(Posted(WM_SLIDER_MOVING), (std::vector<std::pair<int, int>>{{kFaderId, 90}}));

    Drag(1000); // clamped to the bottom of the travel
    EXPECT_EQ(fader.GetRawPos(), kMax);
    Release(1000);
    EXPECT_FALSE(fader.IsDragging());
    EXPECT_FALSE(timers.IsRunning(fader, CBitmapSlider::kMoveTimer));
    EXPECT_EQ(Posted(WM_SLIDER_MOVED), (std::vector<std::pair<int, int>>{{kFaderId, kMax}}));
    EXPECT_EQ(fader.GetPos(), 0);
}

TEST_F(BitmapSliderTest, PressBesideTheThumbMovesOneStepTowardThePointer)
{
    fader.SetPos(kMax - 50);
    Press(200); // far below the thumb
    EXPECT_EQ(fader.GetRawPos(), 51);
    EXPECT_FALSE(fader.IsDragging());
    Drag(150); // not a drag: the thumb stays
    EXPECT_EQ(fader.GetRawPos(), 51);
    timers.Fire(fader, CBitmapSlider::kMoveTimer);
    Release(150);
    EXPECT_EQ(Posted(WM_SLIDER_MOVING).back(), std::make_pair(kFaderId, 51));
    EXPECT_EQ(Posted(WM_SLIDER_MOVED), (std::vector<std::pair<int, int>>{{kFaderId, 51}}));

    Press(5); // above it
    Release(5);
    EXPECT_EQ(fader.GetRawPos(), 50);
}

TEST_F(BitmapSliderTest, KeysMoveAndReportEveryPress)
{
    struct Case {
        int start;
        Qt::Key key;
        int position;
    } cases[] = {
        {50, Qt::Key_Up, 49},         {50, Qt::Key_Left, 49},  {50, Qt::Key_Down, 51},
        {50, Qt::Key_Right, 51},      {50, Qt::Key_PageUp, 37}, {50, Qt::Key_PageDown, 63},
        {50, Qt::Key_Home, 0},        {50, Qt::Key_End, kMax},  {0, Qt::Key_Up, 0},
        {5, Qt::Key_PageUp, 0},       {kMax, Qt::Key_Down, kMax},
    };
    fader.setFocus();
    for (const Case& c : cases) {
        fader.SetPos(kMax - c.start);
        page.log.clear();
        QTest::keyClick(&fader, c.key);
        EXPECT_EQ(fader.GetRawPos(), c.position) << c.key;
        EXPECT_EQ(Posted(WM_SLIDER_MOVED), (std::vector<std::pair<int, int>>{{kFaderId, c.position}})) << c.key;
    }
    page.log.clear();
    QTest::keyClick(&fader, Qt::Key_A);
    EXPECT_TRUE(Posted(WM_SLIDER_MOVED).empty());
}

TEST_F(BitmapSliderTest, WheelStepsOnlyOnWholeNotchesButAlwaysReports)
{
    fader.SetPos(kMax - 50);
    Wheel(120);
    EXPECT_EQ(fader.GetRawPos(), 49); // up raises the value
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(fader.GetRawPos(), 51);
    Wheel(240);
    EXPECT_EQ(fader.GetRawPos(), 51);
    const auto moved = Posted(WM_SLIDER_MOVED);
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved.back(), std::make_pair(kFaderId, 51));
}

TEST_F(BitmapSliderTest, FocusLightsTheBuddyEditAndTheEditsFocusTheThumb)
{
    const QImage normal = testing_gui::Shown(&fader);
    fader.setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(edit.IsHighlighted());
    EXPECT_TRUE(fader.IsActiveLook());
    EXPECT_EQ(Posted(WM_SLIDER_MOVING), (std::vector<std::pair<int, int>>{{kFaderId, fader.GetRawPos()}}));
    EXPECT_NE(testing_gui::Shown(&fader), normal); // the active thumb

    other.setFocus();
    EXPECT_FALSE(edit.IsHighlighted());
    EXPECT_FALSE(fader.IsActiveLook());
    EXPECT_EQ(testing_gui::Shown(&fader), normal);

    edit.setFocus();
    EXPECT_TRUE(fader.IsActiveLook());
    other.setFocus();
    EXPECT_FALSE(fader.IsActiveLook());

    fader.SendMessage(WM_SLIDER_ACTIVATE, 0, 0);
    EXPECT_TRUE(fader.hasFocus());
    EXPECT_TRUE(fader.IsActiveLook());
}

// A drag whose button-up went elsewhere (a grab or a message box took it),
// or whose window lost the focus to another one, ends as a button-up would
// end it: the last position is reported and hovering moves nothing.
TEST_F(BitmapSliderTest, DragEndsWhenTheButtonUpIsLost)
{
    const struct {
        const char* name;
        std::function<void()> lose;
    } cases[] = {
        {"button-up taken by another widget",
         [this] {
             QTest::mouseRelease(&other, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
             testing_gui::MoveMouse(&fader, QPoint(11, 150)); // a hover, no button down
         }},
        {"another window takes the focus",
         [this] {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(&fader, &out);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fader.SetPos(kMax - 50);
        Press(60);
        Drag(90);
        ASSERT_EQ(fader.GetRawPos(), 80);
        page.log.clear();
        c.lose();
        EXPECT_FALSE(fader.IsDragging());
        EXPECT_FALSE(fader.HasCapture());
        EXPECT_FALSE(timers.IsRunning(fader, CBitmapSlider::kMoveTimer));
        EXPECT_EQ(Posted(WM_SLIDER_MOVED), (std::vector<std::pair<int, int>>{{kFaderId, 80}}));
        Drag(200);
        testing_gui::MoveMouse(&fader, QPoint(11, 30));
        EXPECT_EQ(fader.GetRawPos(), 80);
        QTest::mouseRelease(&other, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
}

TEST_F(BitmapSliderTest, DisablingDuringADragReleasesTheMouseAndShowsTheOverlay)
{
    ASSERT_TRUE(fader.SetThumbOverlayBitmap(kOverlay));
    fader.SetPos(kMax - 50);
    const QImage enabled = testing_gui::Shown(&fader);
    Press(60);
    ASSERT_TRUE(fader.IsDragging());
    EXPECT_TRUE(fader.HasCapture());

    fader.Enable(0);
    EXPECT_FALSE(fader.IsDragging());
    EXPECT_FALSE(fader.HasCapture());
    Drag(120);
    Release(120);
    EXPECT_EQ(fader.GetRawPos(), 50);
    EXPECT_TRUE(Posted(WM_SLIDER_MOVED).empty());
    const QImage disabled = testing_gui::Shown(&fader);
    EXPECT_NE(disabled, enabled);

    fader.setFocus();
    page.log.clear();
    QTest::keyClick(&fader, Qt::Key_Down);
    Wheel(120);
    EXPECT_EQ(fader.GetRawPos(), 50);
    EXPECT_TRUE(Posted(WM_SLIDER_MOVED).empty());

    other.setFocus();
    fader.Enable(1);
    EXPECT_EQ(testing_gui::Shown(&fader), enabled);
}

TEST_F(BitmapSliderTest, HoverIsSentOncePerNewPointWhenAsked)
{
    testing_gui::MoveMouse(&fader, QPoint(5, 5));
    EXPECT_EQ(page.Count(WM_CONTROL_HOVER), 0);
    fader.SetMoveNotify(1);
    testing_gui::MoveMouse(&fader, QPoint(5, 5));
    testing_gui::MoveMouse(&fader, QPoint(5, 5));
    testing_gui::MoveMouse(&fader, QPoint(6, 5));
    const auto hovers = page.Count(WM_CONTROL_HOVER);
    EXPECT_EQ(hovers, 2);
    EXPECT_EQ(page.log.back().lParam, kFaderId);
}

TEST_F(BitmapSliderTest, BitmapLoadsReportUnknownPicturesAndTakeTheChannelSize)
{
    EXPECT_EQ(fader.size(), QSize(22, 240));
    EXPECT_FALSE(fader.SetChannelBitmaps(99999, 0, false, 0));
    EXPECT_FALSE(fader.SetThumbBitmaps(99999, 0, true, CBitmapSlider::kColorFromPixel));
    EXPECT_FALSE(fader.SetThumbOverlayBitmap(99999));
    EXPECT_TRUE(fader.SetThumbBitmaps(0, 0, false, 0));
    EXPECT_TRUE(fader.SetChannelBitmaps(0, 0, false, 0));
}

// A fader with no travel (an empty range) neither divides by zero nor moves.
TEST_F(BitmapSliderTest, EmptyRangeStaysAtZero)
{
    fader.SetRange(0, 0, true);
    fader.SetPos(0);
    Press(200);
    Drag(100);
    Release(100);
    Wheel(-120);
    EXPECT_EQ(fader.GetRawPos(), 0);
}

// A fader given no active thumb keeps showing its normal thumb while it has
// the focus, rather than losing the thumb.
TEST_F(BitmapSliderTest, FocusedFaderWithoutAnActiveThumbShowsItsThumb)
{
    ASSERT_TRUE(fader.SetThumbBitmaps(0, 0, false, 0));
    ASSERT_TRUE(fader.SetThumbBitmaps(kThumb, 0, true, CBitmapSlider::kColorFromPixel, 0, 0));
    fader.SetPos(kMax - 100);
    const QImage normal = testing_gui::Shown(&fader);
    fader.setFocus();
    ASSERT_TRUE(fader.IsActiveLook());
    EXPECT_EQ(testing_gui::Shown(&fader), normal);
    EXPECT_NE(normal.pixel(11, 110), testing_gui::AsImage(resources::BitmapArt(kChannel)).pixel(11, 110));
}
