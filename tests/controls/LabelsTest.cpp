/*
 * Checks three label-style widgets offscreen: the gradient progress bar, the text label with its
 * fonts, blinking and number display, and the mute indicator. Each test builds its widget on the
 * stack, drives it through setters, then reads accessors or the pixels of a grabbed image. The
 * fixture makes sure an application object exists before any widget is built. Its manual timers
 * let the blink test check and fire the label's timer by hand.
 */
#include <thread>

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/FontStatic.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/MuteStatic.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_gui::ManualTimers;

namespace {

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override { testing_gui::EnsureApp(); }
    // A fixture member, so the blink test can ask whether the label's timer runs, read its period
    // and fire it.
    ManualTimers timers;
};

// Grabs the widget's painting into an image, so pixel coordinates are the widget's own.
QImage Render(QWidget& w) { return w.grab().toImage(); }

} // namespace

TEST_F(LabelsTest, ProgressBarFillsAGradientUpToThePosition)
{
    CGradientProgressCtrl bar;
    bar.resize(255, 10);
    bar.SetBkColor(RGB(10, 20, 30));
    bar.SetRange(0, 100);
    const QColor bk(10, 20, 30);

    bar.SetPos(0);
    QImage img = Render(bar);
    EXPECT_EQ(img.pixelColor(0, 5), bk);
    EXPECT_EQ(img.pixelColor(254, 5), bk);

    bar.SetPos(50);
    img = Render(bar);
    EXPECT_EQ(img.pixelColor(0, 5), QColor(255, 0, 0));    // red at the start
    // Worked example, 255 px wide, range 0 to 100, position 50: column 100 is RGB(255 - 100, 0,
    // 100) = (155, 0, 100), and column 200 lies past the filled half.
    EXPECT_EQ(img.pixelColor(100, 5), QColor(155, 0, 100)); // band i is RGB(255 - i, 0, i)
    EXPECT_EQ(img.pixelColor(200, 5), bk);                  // the right half is empty

    bar.SetPos(150);
    // A position above the range is held at the upper bound of 100.
    EXPECT_EQ(bar.GetPos(), 100);
    img = Render(bar);
    // At full length the last column, 254, is RGB(255 - 254, 0, 254).
    EXPECT_EQ(img.pixelColor(254, 5), QColor(1, 0, 254));  // the whole bar, ending in blue
}

// The progress window's bar is bordered: the frame is drawn and the gradient
// fills the area inside it, full length at the upper bound.
TEST_F(LabelsTest, BorderedProgressBarFillsInsideItsFrame)
{
    CGradientProgressCtrl bar;
    bar.ModifyStyle(0, WS_BORDER);
    bar.resize(257, 12);
    bar.SetRange(0, 100);
    bar.SetPos(100);
    const QImage img = Render(bar);
    // The grey frame takes columns 0 and 256. That leaves 255 inner columns, 1 to 255, with the
    // same gradient as the unbordered 255 px bar.
    EXPECT_EQ(img.pixelColor(0, 6), QColor(100, 100, 100));
    EXPECT_EQ(img.pixelColor(256, 6), QColor(100, 100, 100));
    EXPECT_EQ(img.pixelColor(1, 6), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(255, 6), QColor(1, 0, 254));
}

TEST_F(LabelsTest, ProgressBarRangeResetsThePositionAndPercentText)
{
    CGradientProgressCtrl bar;
    bar.SetRange(0, 110);
    bar.SetPos(55);
    // 55 of 110 is 50 %, shown with two decimals. The upper bound itself shows "100 %" without
    // them.
    EXPECT_EQ(bar.PercentText(), QStringLiteral("50.00 %"));
    bar.SetPos(110);
    EXPECT_EQ(bar.PercentText(), QStringLiteral("100 %"));
    bar.SetPos(0);
    EXPECT_EQ(bar.PercentText(), QStringLiteral("0.00 %"));
    bar.SetRange(20, 60);
    // A new range moves the position to its lower bound.
    EXPECT_EQ(bar.GetPos(), 20);
    EXPECT_EQ(bar.GetUpper(), 60);
    // A range of zero width shows no percentage instead of dividing by zero.
    bar.SetRange(5, 5);
    EXPECT_EQ(bar.PercentText(), QStringLiteral("  0 %"));
}

TEST_F(LabelsTest, ProgressBarTakesPositionsFromAnotherThread)
{
    CGradientProgressCtrl bar;
    bar.resize(100, 8);
    bar.SetRange(0, 10);
    // SetPos is called off the GUI thread. The join, then the event processing, come before the
    // position is read.
    std::thread worker([&] {
        for (int i = 1; i <= 10; ++i)
            bar.SetPos(i);
    });
    worker.join();
    testing_gui::ProcessEvents();
    EXPECT_EQ(bar.GetPos(), 10);
}

TEST_F(LabelsTest, FontStyleAppliesOnlyWithANewColour)
{
    CFontStatic label;
    EXPECT_EQ(label.PaintFlags() & (DT_CENTER | DT_RIGHT), DT_CENTER);
    // The colour differs from the default, so these bits apply and give left alignment.
    label.SetFontStyle(QString(), 18, RGB(0, 0, 128), 0x01 | 0x40); // left
    EXPECT_EQ(label.PaintFlags() & (DT_CENTER | DT_RIGHT), DT_LEFT);
    EXPECT_EQ(label.GetFontHeight(), 18);
    // The same colour again: the height is stored, the alignment stays left.
    label.SetFontStyle(QString(), 20, RGB(0, 0, 128), 0x20);
    EXPECT_EQ(label.PaintFlags() & (DT_CENTER | DT_RIGHT), DT_LEFT);
    EXPECT_EQ(label.GetFontHeight(), 20);
    // A new colour applies the bits: right alignment.
    label.SetFontStyle(QString(), 20, RGB(1, 2, 3), 0x80);
    EXPECT_EQ(label.PaintFlags() & (DT_CENTER | DT_RIGHT), DT_RIGHT);
}

TEST_F(LabelsTest, LabelDrawsAtNormalWeightWhateverTheBoldBit)
{
    CFontStatic label;
    // Bold is set at construction; 0x02 asks for italic: neither shows.
    label.SetFontStyle(QStringLiteral("Times"), 18, RGB(9, 9, 9), 0x02);
    EXPECT_EQ(label.PaintFont().weight(), QFont::Normal);
    EXPECT_FALSE(label.PaintFont().italic());
}

TEST_F(LabelsTest, LabelPaintsItsTextColourAndBackground)
{
    CFontStatic label;
    label.resize(60, 20);
    label.SetBackColor(RGB(230, 230, 230));
    label.SetTextColor(RGB(0, 0, 128));
    label.SetCaption(QStringLiteral("MMMMMMMM"));
    label.SetFontHeight(18);
    const QImage img = Render(label);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(230, 230, 230));
    bool sawText = false;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y)
            sawText = sawText || img.pixelColor(x, y) == QColor(0, 0, 128);
    }
    EXPECT_TRUE(sawText);
}

TEST_F(LabelsTest, BlinkFlipsTheColourAndStops)
{
    CFontStatic label;
    label.SetTextColor(RGB(0, 128, 0));
    label.StartBlink();
    // Starting a blink turns the text red at once and arms a 1000 ms timer. Each fire swaps
    // between red and near-white. Stopping restores the colour set before.
    ASSERT_TRUE(timers.IsRunning(label, CFontStatic::kBlinkTimer));
    EXPECT_EQ(timers.Period(label, CFontStatic::kBlinkTimer), 1000u);
    EXPECT_EQ(label.PaintTextColor(), RGB(255, 0, 0));
    timers.Fire(label, CFontStatic::kBlinkTimer);
    EXPECT_EQ(label.PaintTextColor(), RGB(250, 250, 250));
    timers.Fire(label, CFontStatic::kBlinkTimer);
    EXPECT_EQ(label.PaintTextColor(), RGB(255, 0, 0));
    label.StopBlink();
    EXPECT_FALSE(timers.IsRunning(label, CFontStatic::kBlinkTimer));
    EXPECT_EQ(label.PaintTextColor(), RGB(0, 128, 0));
}

TEST_F(LabelsTest, NumberDisplaySubtractsTheOffset)
{
    CFontStatic label;
    // ShowNumber(75) takes away the offset of 50 and appends the suffix, giving "25C".
    label.SetNumberFormat(0, 100, 50, QStringLiteral("C"));
    label.ShowNumber(75);
    EXPECT_EQ(label.GetWindowText(), QStringLiteral("25C"));
}

TEST_F(LabelsTest, MuteIndicatorShowsItsState)
{
    CMuteStatic mute;
    mute.resize(40, 20);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("On"));
    // The default state is on, with a dark background. State 0 shows a red "OFF" on a lighter one.
    EXPECT_EQ(Render(mute).pixelColor(1, 1), QColor(100, 105, 109));
    mute.SetState(0);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("OFF"));
    EXPECT_EQ(mute.ShownTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(Render(mute).pixelColor(1, 1), QColor(200, 201, 205));
    // The texts set here are not the ones shown once the language changes. Each language shows its
    // own fixed pair, and language 0 shows "On" again.
    mute.SetTexts(QStringLiteral("x"), QStringLiteral("y"));
    mute.SetLanguage(1);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("关闭"));
    mute.SetState(1);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("开启"));
    mute.SetLanguage(0);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("On"));
}
