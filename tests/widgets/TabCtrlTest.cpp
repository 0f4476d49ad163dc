// The page frame's tab controls: the background band and border drawn with
// no tabs, the draw modes, the colour rules and the hand cursor over tabs.
#include <gtest/gtest.h>

#include <set>

#include <QTest>

#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/EnTabCtrl.h"

using namespace platform;

namespace {


// EnableCustomLook and SetScreenDepthForTesting are static. SetUp turns the look on with flags 31
// for every test. TearDown turns it off and resets the depth override to 0, so no test's settings
// reach the next one.
class TabCtrlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override { CEnTabCtrl::EnableCustomLook(true, 31); }
    void TearDown() override
    {
        CEnTabCtrl::EnableCustomLook(false, 0);
        CEnTabCtrl::SetScreenDepthForTesting(0);
    }
};

// In draw mode 2 with no tabs, rows 0 and 1 carry the band colour set by SetBkgndColor, and row 2
// is the 240 face colour. The frame's light edges are the band lightened by 1.5, which clamps to
// 255. Its dark edges are the band darkened by 0.75: 227, 228, 238 give 170, 171, 178.
TEST_F(TabCtrlTest, EmptyFrameShowsBandAndBorderOfTheMainView)
{
    CEnTabCtrl tabs;
    tabs.resize(300, 120);
    tabs.SetBkgndColor(RGB(227, 228, 238));
    ASSERT_TRUE(tabs.EnableDraw(2));
    tabs.SetItemSize(QSize(0, 24));
    const QImage img = testing_gui::Shown(&tabs);
    const QColor band(227, 228, 238), face(240, 240, 240), white(255, 255, 255), shadow(170, 171, 178);
    EXPECT_EQ(img.pixelColor(0, 0), band) << "the 2 x 2 square at the top left";
    EXPECT_EQ(img.pixelColor(150, 1), band) << "the band along the top";
    EXPECT_EQ(img.pixelColor(299, 0), band);
    EXPECT_EQ(img.pixelColor(150, 2), face) << "the default background under the band";
    // The top edge is expected two rows above the display rectangle's top.
    const int top = tabs.GetDisplayRect().top() - 2;
    EXPECT_EQ(img.pixelColor(150, top), white) << "top edge";
    EXPECT_EQ(img.pixelColor(0, 60), white) << "left edge";
    EXPECT_EQ(img.pixelColor(299, 60), shadow) << "right edge";
    EXPECT_EQ(img.pixelColor(150, 119), shadow) << "bottom edge";
    EXPECT_EQ(img.pixelColor(150, 60), face) << "inside the frame";
}

// EnableDraw returns false for 3 and -1, and the draw mode set earlier, 2, must survive both
// refusals.
TEST_F(TabCtrlTest, DrawModeOutsideTheRangeIsRefused)
{
    CEnTabCtrl tabs;
    ASSERT_TRUE(tabs.EnableDraw(2));
    for (int mode : {3, -1}) {
        EXPECT_FALSE(tabs.EnableDraw(mode)) << mode;
        EXPECT_EQ(tabs.GetDrawMode(), 2) << mode;
    }
}

// Each channel is multiplied, truncated and clamped to 255. For 127, 168, 222 at 0.9, the products
// 114.3, 151.2 and 199.8 become 114, 151 and 199, so 199.8 shows truncation rather than rounding.
// Lightening at 1.5 turns 227 into 340.5, which clamps to 255. A lighten factor below 1 or a
// darken factor above 1 leaves the colour unchanged.
TEST_F(TabCtrlTest, ColourArithmeticTruncatesAndClamps)
{
    struct Case {
        bool lighten;
        COLORREF in;
        float factor;
        COLORREF out;
    } cases[] = {
        {true, RGB(227, 228, 238), 1.5f, RGB(255, 255, 255)},
        {false, RGB(227, 228, 238), 0.75f, RGB(170, 171, 178)},
        {false, RGB(127, 168, 222), 0.9f, RGB(114, 151, 199)},
        {false, RGB(255, 0, 0), 0.9f, RGB(229, 0, 0)},
        {true, RGB(0, 0, 0), 1.9f, RGB(0, 0, 0)},
        {true, RGB(100, 100, 100), 0.5f, RGB(100, 100, 100)}, // below 1 counts as 1
        {false, RGB(100, 100, 100), 2.0f, RGB(100, 100, 100)}, // above 1 clamps to 1
    };
    for (const Case& c : cases) {
        const COLORREF got = c.lighten ? CEnTabCtrl::LightenColor(c.in, c.factor) : CEnTabCtrl::DarkenColor(c.in, c.factor);
        EXPECT_EQ(got, c.out) << (c.lighten ? "lighten " : "darken ") << std::hex << c.in << " by " << c.factor;
    }
}

// Each case sets the static look flags, then asks for a selected or unselected tab colour. For
// example, 0x05 gives the 240 face lightened by 1.4, which clamps to white, and 0x10 gives it
// darkened by 0.9, which truncates to 216. Under 0x01, an unselected tab takes the colour from
// SetBkgndColor.
TEST_F(TabCtrlTest, TabColoursFollowTheLookFlags)
{
    CEnTabCtrl tabs;
    tabs.SetBkgndColor(RGB(10, 20, 30));
    struct Case {
        uint32_t flags;
        bool selected;
        COLORREF colour;
    } cases[] = {
        {0x07, true, RGB(0, 0, 0)},
        {0x05, true, CEnTabCtrl::LightenColor(RGB(240, 240, 240), 1.4f)},
        {0x03, true, RGB(240, 240, 240)},
        {0x13, false, RGB(227, 228, 238)}, // the current item stays 3 while no tab is drawn
        {0x10, false, CEnTabCtrl::DarkenColor(RGB(240, 240, 240), 0.9f)},
        {0x01, false, RGB(10, 20, 30)},
    };
    for (const Case& c : cases) {
        CEnTabCtrl::EnableCustomLook(true, c.flags);
        EXPECT_EQ(tabs.GetTabColor(c.selected), c.colour) << std::hex << c.flags << " selected " << c.selected;
    }
    // Flags 0x01 from the last case are still in force here. 229 is what DarkenColor gives for 255
    // at 0.9 under the truncation rule.
    EXPECT_EQ(tabs.GetTabTextColor(true), RGB(229, 0, 0));
    EXPECT_EQ(tabs.GetTabTextColor(false), RGB(229, 229, 229));
}

// The column sampled runs 5 pixels in from tab 0's left edge, from 8 rows below its top to 2 rows
// above its bottom. At depth 32 it must hold more than 3 distinct colours; at depth 8, exactly
// one.
TEST_F(TabCtrlTest, GradientNeedsSixteenBitsPerPixel)
{
    CEnTabCtrl tabs;
    tabs.resize(400, 100);
    tabs.EnableDraw(2);
    tabs.SetItemSize(QSize(60, 30));
    tabs.InsertItem(0, "One");
    tabs.InsertItem(1, "Two");
    tabs.SetCurSel(1);
    const QRect tab0 = tabs.GetItemRect(0);
    // Returns the number of distinct pixel values in that column, grabbing the control again on
    // each call.
    auto column = [&] {
        const QImage img = testing_gui::Shown(&tabs);
        std::set<QRgb> colours;
        for (int y = tab0.top() + 8; y < tab0.bottom() - 2; ++y)
            colours.insert(img.pixel(tab0.left() + 5, y)); // between the border and the text
        return colours.size();
    };
    CEnTabCtrl::SetScreenDepthForTesting(32);
    EXPECT_GT(column(), 3u) << "a gradient down the tab";
    CEnTabCtrl::SetScreenDepthForTesting(8);
    EXPECT_EQ(column(), 1u) << "one colour on a 256-colour screen";
}

// Five 60-pixel tabs with tab 1 current. The table expects the hand over tabs 0, 2 and 4, but not
// over tab 1 or tab 3. The point (250, 80) lies below the 24-pixel tab row, where the arrow is
// expected.
TEST_F(TabCtrlTest, HandShowsOnlyOverTabsThatCanBeSelected)
{
    CEnTabCtrl tabs;
    tabs.resize(500, 100);
    tabs.EnableDraw(2);
    tabs.SetItemSize(QSize(60, 24));
    for (int i = 0; i < 5; ++i)
        tabs.InsertItem(i, QString::number(i));
    tabs.SetCurSel(1);
    struct Case {
        int tab;
        bool hand;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}, {-1, false}};
    for (const Case& c : cases) {
        const QPoint pt = c.tab >= 0 ? tabs.GetItemRect(c.tab).center() : QPoint(250, 80);
        testing_gui::MoveMouse(&tabs, pt);
        EXPECT_EQ(tabs.IsHandShown(), c.hand) << "tab " << c.tab;
        // The control's own flag and the widget's cursor shape are both checked, so the two must
        // agree after every move.
        EXPECT_EQ(tabs.cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor) << "tab " << c.tab;
    }
}

} // namespace
