// The radio button on a skinned dialog: the skin shows around its label, the
// label colour applies at the next paint, grouping and clicks as standard.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/PaintCounter.h"
#include "widgets/SkinDialog.h"
#include "widgets/ButtonRadio.h"

using namespace platform;
using testing_widgets::kSkin;
using testing_widgets::SkinDialog;

namespace {

// Counts the pixels of a region close to a colour.
int CountNear(const QImage& img, const QRect& area, const QColor& c, int tolerance = 40)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // Sums the absolute differences of the three channels, ignoring alpha. With tolerance
            // 40, a pixel off by 15 in each channel (45 in all) is not counted.
            n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <= tolerance;
        }
    }
    return n;
}

// Two auto radio buttons on a skinned dialog, with the first starting the group through WS_GROUP,
// so checking one unchecks the other.
class ButtonRadioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        dialog.resize(300, 100);
        first.Create("Left to right", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_GROUP | WS_TABSTOP, QRect(10, 10, 150, 20), &dialog, 2251);
        second.Create("Right to left", BS_AUTORADIOBUTTON | WS_VISIBLE, QRect(10, 40, 150, 20), &dialog, 2252);
        dialog.show();
        testing_gui::ProcessEvents();
    }
    // The label part of a radio button as the user sees it on the dialog.
    QImage Label(CButtonRadio& b)
    {
        // Leaves out the button's first 22 pixels, so only the label part and the skin around it
        // are measured.
        return dialog.grab(b.geometry().adjusted(22, 0, 0, 0)).toImage();
    }

    SkinDialog dialog;
    CButtonRadio first;
    CButtonRadio second;
};

TEST_F(ButtonRadioTest, TheSkinShowsBetweenTheLetters)
{
    const QImage label = Label(first);
    // The area is counted against half of the label's pixels, so the skin colour must fill most of
    // the label area.
    EXPECT_GT(CountNear(label, label.rect(), kSkin), label.width() * label.height() / 2) << "no background of its own";
    EXPECT_GT(CountNear(label, label.rect(), Qt::black), 10) << "the default label colour is black";
}

TEST_F(ButtonRadioTest, ANewColourShowsAtTheNextPaint)
{
    // Counting starts before the colour change. SetTextColor triggers no paint, yet the later grab
    // paints white letters, so the colour is read at paint time.
    testing_gui::PaintCounter paints(&first);
    first.SetTextColor(RGB(255, 255, 255));
    testing_gui::ProcessEvents();
    EXPECT_EQ(paints.count, 0) << "setting the colour repaints nothing";
    EXPECT_EQ(first.GetTextColor(), RGB(255, 255, 255));
    const QImage label = Label(first);
    EXPECT_GT(CountNear(label, label.rect(), Qt::white), 10);
    // The tighter tolerance of 10 confirms that no black letter pixels remain.
    EXPECT_EQ(CountNear(label, label.rect(), Qt::black, 10), 0);
}

TEST_F(ButtonRadioTest, ClickChecksOneOfTheGroupAndNotifies)
{
    first.SetCheck(1);
    // A click at (8, 10) on the second button must check it and clear the first. It must also send
    // one WM_COMMAND, with id 2252 and BN_CLICKED, to the dialog.
    QTest::mouseClick(&second, Qt::LeftButton, {}, {8, 10});
    EXPECT_EQ(second.GetCheck(), 1);
    EXPECT_EQ(first.GetCheck(), 0);
    const auto commands = dialog.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LoWord(commands[0].wParam), 2252);
    EXPECT_EQ(HiWord(commands[0].wParam), BN_CLICKED);
}

} // namespace
