// The group box's own frame: caption gap and alignment, disabled colours
// without caption, and the values its setters accept.
#include <gtest/gtest.h>

#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/SxGroupBox.h"
#include "widgets/SkinDialog.h"

using namespace platform;

namespace {

// Each test gets a fresh 300 x 160 skin dialog, sized and shown in SetUp before any box is made.
// Boxes are grabbed through the dialog, so the skin behind them is part of every image.
class SxGroupBoxTest : public ::testing::Test {
protected:
    // This runs once for the suite, before any fixture is built, so the application exists before
    // the dialog member is constructed.
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        dialog.resize(300, 160);
        dialog.show();
    }
    // What the box shows over the dialog's flat skin.
    QImage Shown(CSxGroupBox* box) { return dialog.grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
    // Makes a child box of the dialog with id 1500. The alignment bits are ORed into the group-box
    // style. The default rectangle is 240 pixels wide, and the span checks below rely on that
    // width: 8 from the left, 232 from the right, or centred in 240.
    CSxGroupBox* Make(const QString& caption, DWORD align, QRect rect = QRect(10, 10, 240, 100))
    {
        auto* box = new CSxGroupBox(&dialog);
        box->Create(caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX | align, rect, &dialog, 1500);
        return box;
    }
    // Pixels of the top line that differ from the skin: where the line runs.
    static std::vector<bool> TopLine(const QImage& img, int y)
    {
        // The vector has img.width() entries. Callers index it with columns such as x1 - 3 and x2
        // + 3, which must stay inside [0, width).
        std::vector<bool> drawn;
        for (int x = 0; x < img.width(); ++x)
            drawn.push_back(img.pixelColor(x, y) != testing_widgets::kSkin);
        return drawn;
    }
    testing_widgets::SkinDialog dialog;
};

// Each case pairs a style bit with the alignment the box should report. Style 0 carries no
// alignment bit and must fall back to left.
TEST_F(SxGroupBoxTest, CaptionGapFollowsTheAlignment)
{
    const QString caption = "Firmware";
    struct Case {
        DWORD style;
        int alignment;
    } cases[] = {{BS_LEFT, CSxGroupBox::kAlignLeft}, {BS_RIGHT, CSxGroupBox::kAlignRight},
                 {BS_CENTER, CSxGroupBox::kAlignCenter}, {0, CSxGroupBox::kAlignLeft}};
    for (const Case& c : cases) {
        CSxGroupBox* box = Make(caption, c.style);
        EXPECT_EQ(box->GetAlignment(), c.alignment) << std::hex << c.style;
        // The span is in box coordinates. A centred caption 60 pixels wide should start at (240 -
        // 60) / 2 = 90 and end at 150.
        const auto [x1, x2] = box->CaptionSpan();
        const int w = x2 - x1;
        // A width above 20 proves the caption was measured. It also keeps the probe columns x1 - 3
        // and x2 + 3 clear of each other.
        ASSERT_GT(w, 20);
        if (c.alignment == CSxGroupBox::kAlignLeft)
            EXPECT_EQ(x1, 8);
        else if (c.alignment == CSxGroupBox::kAlignRight)
            EXPECT_EQ(x2, 240 - 8);
        else
            EXPECT_EQ(x1, (240 - w) / 2);
        // Yellow text lets the loop below count caption pixels as red above 200 with blue below
        // 90.
        box->SetTextColor(RGB(255, 255, 0));
        const QImage img = Shown(box);
        const int y = box->CaptionLineY();
        const std::vector<bool> line = TopLine(img, y + 1); // the second line, under the caption's middle
        // The line must reach three pixels short of the span on both sides. So the gap is only a
        // little wider than the caption; for a left caption, column 5 must be drawn.
        EXPECT_TRUE(line[size_t(x1 - 3)]) << "the line runs up to the gap";
        EXPECT_TRUE(line[size_t(x2 + 3)]) << "and on after it";
        int yellow = 0;
        for (int x = x1; x < x2; ++x)
            yellow += img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).blue() < 90;
        EXPECT_GT(yellow, 0) << "the caption sits on the top line";
        // Deleted at the end of each case so the next box, with the same id 1500, is the only one
        // in the dialog.
        delete box;
    }
}

// With SetColors(red, blue), column 0 at row 60 is the first colour of the two-pixel frame line.
// Once the box is disabled, the two columns become 160 grey and white, whatever colours were set.
TEST_F(SxGroupBoxTest, DisabledBoxUsesTheDisabledColoursAndDrawsNoCaption)
{
    CSxGroupBox* box = Make("Update", BS_LEFT);
    box->SetColors(RGB(255, 0, 0), RGB(0, 0, 255));
    box->SetTextColor(RGB(255, 255, 0));
    const QImage enabled = Shown(box);
    EXPECT_EQ(enabled.pixelColor(0, 60), QColor(255, 0, 0)) << "the first line on the left";
    // The same box is grabbed again, so the enabled state is the only thing that differs between
    // the two images.
    box->EnableWindow(false);
    const QImage disabled = Shown(box);
    EXPECT_EQ(disabled.pixelColor(0, 60), QColor(160, 160, 160)) << "the disabled first colour";
    EXPECT_EQ(disabled.pixelColor(1, 60), QColor(255, 255, 255)) << "the disabled second colour";
    // CaptionSpan still reports where the text would go. The top 20 rows of that span must hold no
    // yellow pixel.
    const auto [x1, x2] = box->CaptionSpan();
    for (int x = x1; x < x2; ++x) {
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(disabled.pixelColor(x, y).red() > 200 && disabled.pixelColor(x, y).blue() < 90, false)
                << "no caption pixels at " << x << "," << y;
    }
}

// An empty caption collapses the span to [8, 8]. The top line must then be drawn at every column
// from 0 to 238 of the 240-wide box.
TEST_F(SxGroupBoxTest, EmptyCaptionLeavesNoGap)
{
    CSxGroupBox* box = Make("", BS_LEFT);
    const auto [x1, x2] = box->CaptionSpan();
    EXPECT_EQ(x1, 8);
    EXPECT_EQ(x2, 8);
    const std::vector<bool> line = TopLine(Shown(box), box->CaptionLineY());
    for (int x = 0; x < 239; ++x)
        EXPECT_TRUE(line[size_t(x)]) << "the top line is whole at " << x;
}

// Alignments 0x100, 0x200 and 0x300 are kept, and anything else, such as 0x400 or 0, becomes
// 0x100. Box styles 11, 12 and 0x8000 are kept, and others, such as 13 or 0, become 11.
TEST_F(SxGroupBoxTest, SettersKeepTheirValuesInRange)
{
    CSxGroupBox* box = Make("x", BS_LEFT);
    struct AlignCase {
        int in, out;
    } aligns[] = {{0x100, 0x100}, {0x200, 0x200}, {0x300, 0x300}, {0x400, 0x100}, {0, 0x100}};
    for (const AlignCase& c : aligns) {
        box->SetAlignment(c.in);
        EXPECT_EQ(box->GetAlignment(), c.out) << std::hex << c.in;
    }
    struct StyleCase {
        int in, out;
    } styles[] = {{11, 11}, {12, 12}, {0x8000, 0x8000}, {13, 11}, {0, 11}};
    for (const StyleCase& c : styles) {
        box->SetBoxStyle(c.in);
        EXPECT_EQ(box->GetBoxStyle(), c.out) << c.in;
    }
    // SetText must update the window text and the caption together.
    box->SetText("Firmware file");
    EXPECT_EQ(box->GetWindowText(), "Firmware file");
    EXPECT_EQ(box->GetCaption(), "Firmware file");
}

} // namespace
