/*
 * Tests two display controls by rendering them to an image and reading pixel colours. The lamp
 * fixture places a 130-pixel bar on a recording page, and each test sets status flags and checks
 * what each segment shows. The link fixture creates a push-button link under manual timers, so its
 * blinking advances only when a test fires the timer by hand. PaintCounter counts repaints from
 * the point it is made, which lets tests check that an unchanged state draws nothing.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "controls/SLamp.h"
#include "controls/Show_Link.h"
#include "controls/RecordingPage.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/PaintCounter.h"

using namespace platform;
using testing_controls::AppFirst;
using testing_gui::ManualTimers;

namespace {

const QColor kGap(127, 127, 127);
const QColor kUnlit(102, 102, 102);
const QColor kLevel(0, 200, 51);
// Indexed by warning position, so segments 9, 10 and 11 use kWarn[0], kWarn[1] and kWarn[2].
const QColor kWarn[3] = {QColor(255, 204, 74), QColor(255, 127, 39), QColor(237, 0, 0)};

// A level-page bar: 130 pixels wide, so segments are 10 pixels wide and
// start at x = 0, 11, 22, ... 121.
class LampTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        page.resize(200, 40);
        // With an 11-pixel pitch the last segment starts at 121, and its 10 pixels would end at
        // 130, one past the bar's right edge.
        lamp.setGeometry(10, 10, 130, 10);
        page.show();
        lamp.InitLayout();
        testing_gui::ProcessEvents();
    }
    // What the user sees of segment i: its colour at its middle, a row below the top.
    QColor Shown(int segment) { return testing_gui::Shown(&lamp).pixelColor(segment * 11 + 5, 5); }
    std::string LitPattern()
    {
        std::string s;
        for (int i = 0; i < CSLamp::kSegments; ++i) {
            const QColor c = Shown(i);
            // Unlit segments give '.', and a segment in its expected colour gives '#' or '!'. Any
            // other colour gives '?', so a wrong colour shows up in the failure message rather
            // than passing.
            s += c == kUnlit ? '.' : (i < 9 ? (c == kLevel ? '#' : '?') : (c == kWarn[i - 9] ? '!' : '?'));
        }
        return s;
    }

    testing_controls::RecordingPage page;
    CSLamp lamp{&page, 4800};
};

} // namespace

TEST_F(LampTest, StatusBytesLightLevelAndWarningSegments)
{
    struct Case {
        int flags;
        const char* shown; // nine level segments, then the three warnings
    } cases[] = {
        {0x00, ".........   ..."},
        {0x05, "#####....   ..."},
        {0x0C, "#####....   ..."}, // 10..15 keep the level segments
        {0x09, "#########   ..."},
        {0x19, "#########   ..!"}, // nine bars and the third warning
        {0x40, ".........   !.."}, // the highest bit lights the first warning
        {0x20, ".........   .!."},
        {0x79, "#########   !!!"},
        {0x1F, "#########   ..!"},
        {0x01, "#........   ..."},
    };
    for (const Case& c : cases) {
        lamp.SetState(c.flags);
        std::string expected(c.shown);
        // Drops the three spaces at positions 9 to 11 that separate the groups in the table. For
        // example, "#####....   ..." becomes the 12-character "#####........".
        expected.erase(9, 3);
        // The flags are printed in hex when a row fails.
        EXPECT_EQ(LitPattern(), expected) << std::hex << c.flags;
    }
}

TEST_F(LampTest, SegmentsAreTenPixelsWideWithGreyGapsAndTop)
{
    lamp.SetState(0x79);
    const QImage img = testing_gui::Shown(&lamp);
    EXPECT_EQ(lamp.SegmentWidth(), 10);
    // For segment i, the middle row must match SegmentColor(i) and row 0 must be gap grey. Column
    // x + 10 is the gap after the segment; for i = 11 that is 131, outside the bar, so it is
    // skipped.
    for (int i = 0; i < 12; ++i) {
        const int x = i * 11;
        EXPECT_EQ(img.pixelColor(x, 5), lamp.SegmentColor(i)) << i;
        EXPECT_EQ(img.pixelColor(x, 0), kGap) << i; // one grey row above each segment
        if (x + 10 < 130) {
            EXPECT_EQ(img.pixelColor(x + 10, 5), kGap) << i;
        }
    }
    // Pixel 129 lies in the last segment's visible columns, 121 to 129.
    EXPECT_EQ(img.pixelColor(129, 9), kWarn[2]); // the last segment is cut by the edge
    EXPECT_EQ(img.pixelColor(9, 9), kLevel);
}

TEST_F(LampTest, RedrawsOnlyWhenASegmentChanges)
{
    lamp.SetState(0x05);
    testing_gui::ProcessEvents();
    // Made after the events are processed, so paints still pending from the first SetState are not
    // counted.
    testing_gui::PaintCounter paints(&lamp);
    lamp.SetState(0x05);
    // 0x0C shows the same five level segments as 0x05, so neither call may repaint.
    lamp.SetState(0x0C);
    EXPECT_EQ(paints.count, 0);
    lamp.SetState(0x06);
    EXPECT_EQ(paints.count, 1);

    // Clear leaves the flag set: the next status draws even without a change.
    lamp.Clear();
    EXPECT_EQ(LitPattern(), std::string(12, '.'));
    paints.count = 0;
    // The flag left by Clear forces exactly one repaint here. The repeated 0x00 that follows must
    // not add another.
    lamp.SetState(0x00);
    EXPECT_EQ(paints.count, 1);
    lamp.SetState(0x00);
    EXPECT_EQ(paints.count, 1);
}

namespace {

const QColor kLinkBack(37, 49, 61);

class ShowLinkTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        page.resize(300, 40);
        link.Create(QStringLiteral("Not connected devices"), BS_PUSHBUTTON | WS_VISIBLE, QRect(10, 10, 200, 20), &page, 2776);
        page.show();
        testing_gui::ProcessEvents();
    }
    // How many pixels show exactly that colour (the text's solid cores).
    int Pixels(const QColor& c)
    {
        const QImage img = testing_gui::Shown(&link);
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        }
        return n;
    }

    // Declared before link, so the timers exist before the link is created and are destroyed after
    // it.
    ManualTimers timers;
    testing_controls::RecordingPage page;
    CShow_Link link;
};

} // namespace

TEST_F(ShowLinkTest, BlinksRedOncePerSecondAndStopsInTheNormalColour)
{
    const QColor red(255, 0, 0), white(250, 250, 250);
    EXPECT_EQ(link.GetDrawKind(), CShow_Link::kDrawOwn);
    EXPECT_EQ(testing_gui::Shown(&link).pixelColor(1, 1), kLinkBack);
    EXPECT_GT(Pixels(white), 0);

    link.StartBlink();
    EXPECT_EQ(timers.Period(link, CShow_Link::kBlinkTimer), 1001u);
    // Just after StartBlink, the off phase is shown. Each later Fire toggles between red and the
    // normal white.
    EXPECT_GT(Pixels(white), 0); // the off phase first
    ASSERT_TRUE(timers.Fire(link, CShow_Link::kBlinkTimer));
    EXPECT_GT(Pixels(red), 0);
    EXPECT_EQ(Pixels(white), 0);
    ASSERT_TRUE(timers.Fire(link, CShow_Link::kBlinkTimer));
    EXPECT_EQ(Pixels(red), 0);
    ASSERT_TRUE(timers.Fire(link, CShow_Link::kBlinkTimer));
    ASSERT_GT(Pixels(red), 0);

    testing_gui::ProcessEvents();
    testing_gui::PaintCounter paints(&link);
    link.StopBlink(); // in the red phase: normal at once
    // Exactly one repaint, made at once and not deferred to the event loop.
    EXPECT_EQ(paints.count, 1);
    EXPECT_FALSE(timers.IsRunning(link, CShow_Link::kBlinkTimer));
    EXPECT_EQ(Pixels(red), 0);
    EXPECT_GT(Pixels(white), 0);
}

TEST_F(ShowLinkTest, TextIsCentredLeavingNineteenPixelsOnTheRight)
{
    link.SetText(QStringLiteral("."));
    const QImage img = testing_gui::Shown(&link);
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != kLinkBack) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    // The text's centre should sit at (200 - 19) / 2 = 90.5, within 2 pixels, because the
    // rightmost 19 pixels are left out of the centring width.
    EXPECT_NEAR((left + right) / 2.0, (200 - 19) / 2.0, 2.0);
}

TEST_F(ShowLinkTest, ButtonStyleChoosesWhoDraws)
{
    struct Case {
        DWORD style;
        int kind;
    } cases[] = {{BS_PUSHBUTTON, CShow_Link::kDrawOwn}, {BS_DEFPUSHBUTTON, CShow_Link::kDrawOwn},
                 {BS_AUTOCHECKBOX, CShow_Link::kDrawSystem}, {BS_AUTORADIOBUTTON, CShow_Link::kDrawNone}};
    for (const Case& c : cases) {
        CShow_Link b;
        b.Create(QStringLiteral("x"), c.style | WS_VISIBLE, QRect(0, 0, 50, 20), &page, 1);
        EXPECT_EQ(b.GetDrawKind(), c.kind) << c.style;
        // Own-drawn styles are also switched to the BS_OWNERDRAW button type.
        if (c.kind == CShow_Link::kDrawOwn) {
            EXPECT_EQ(b.ButtonType(), BS_OWNERDRAW);
        }
    }
}
