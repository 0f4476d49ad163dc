// The transparent label: only its text is painted, a text change repaints
// the skin under the whole label, repeated or empty texts change nothing,
// and the style decides the layout.
#include <thread>

#include <gtest/gtest.h>

#include <QPainter>

#include "platform/gui/Dialog.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/PaintCounter.h"
#include "widgets/SkinDialog.h"
#include "widgets/TransparentStatic.h"

using namespace platform;
using testing_widgets::kSkin;
using testing_widgets::SkinDialog;

namespace {

// The rows and columns of a region holding pixels other than the skin.
QRect InkBounds(const QImage& img)
{
    // A default QRect is null, and uniting a null rect with a 1 x 1 rect gives that rect, so the
    // first ink pixel starts the bounds. An image made only of skin returns an empty rect.
    QRect ink;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != kSkin)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The dialog is declared before the label, so it exists when the label takes it as parent and is
// destroyed after it. SetUp shows the dialog and processes events, so the first paints are
// finished before any test starts counting.
class TransparentStaticTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        dialog.resize(400, 200);
        label.setGeometry(10, 10, 300, 24);
        label.SetStyle(SS_LEFT | SS_CENTERIMAGE);
        dialog.show();
        testing_gui::ProcessEvents();
    }
    // The grab covers the dialog under the label's geometry, so pixels the label leaves unpainted
    // show the skin.
    QImage Shown() { return dialog.grab(label.geometry()).toImage(); }

    SkinDialog dialog;
    CTransparentStatic label{&dialog, 1887};
};

TEST_F(TransparentStaticTest, PaintsOnlyItsText)
{
    label.SetWindowText("Firmware update");
    const QImage img = Shown();
    const QRect ink = InkBounds(img);
    ASSERT_FALSE(ink.isEmpty());
    // Row 0 at the text's centre column must still be skin, so nothing opaque is drawn above the
    // glyphs.
    EXPECT_EQ(img.pixelColor(ink.center().x(), 0), kSkin) << "no background above the text";
    bool sawBlack = false;
    for (int x = ink.left(); x <= ink.right(); ++x)
        sawBlack |= img.pixelColor(x, ink.center().y()).lightness() < 60;
    EXPECT_TRUE(sawBlack) << "black by default";

    // Colours are matched by thresholds along the ink's middle row rather than exactly: lightness
    // below 60 counts as black, and high red with low green and blue counts as red.
    label.SetTextColor(RGB(255, 0, 0));
    const QImage red = Shown();
    bool sawRed = false;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        const QColor c = red.pixelColor(x, ink.center().y());
        sawRed |= c.red() > 200 && c.green() < 60 && c.blue() < 120;
    }
    EXPECT_TRUE(sawRed);
}

// The counter is attached to the dialog only after the long text is shown. Setting the short text
// must cause at least one dialog paint, and the new ink must end before half the old ink's right
// edge.
TEST_F(TransparentStaticTest, AShorterTextLeavesNoTraceOfTheLongerOne)
{
    label.SetWindowText("A long status text that fills the label");
    const QRect longInk = InkBounds(Shown());
    testing_gui::PaintCounter dialogPaints(&dialog);
    label.SetWindowText("Done");
    testing_gui::ProcessEvents();
    EXPECT_GT(dialogPaints.count, 0) << "the skin under the label is repainted";
    const QRect shortInk = InkBounds(Shown());
    EXPECT_LT(shortInk.right(), longInk.right() / 2);
}

// The template gives control 1050 its text, and binding a label to it must pick that text up. An
// empty text on the fresh label must not replace it. Setting "Ready" a second time, after pending
// events are processed, must cause no paint of the template dialog.
TEST_F(TransparentStaticTest, RepeatedOrEmptyTextsChangeNothing)
{
    const DialogTemplate tmpl{4100, 200, 60, "", "Arial", 9,
                              {{1050, ControlKind::Static, "Template text", 5, 5, 150, 10, WS_CHILD | WS_VISIBLE}}};
    Dialog dlg(&tmpl);
    dlg.Create(&dialog);
    CTransparentStatic bound;
    dlg.BindControl(1050, bound);
    EXPECT_EQ(bound.GetWindowText(), QStringLiteral("Template text"));
    bound.SetWindowText(QString());
    EXPECT_EQ(bound.GetWindowText(), QStringLiteral("Template text")) << "an empty text on a new label keeps the template's";

    bound.SetWindowText("Ready");
    EXPECT_EQ(bound.GetWindowText(), QStringLiteral("Ready"));
    testing_gui::ProcessEvents();
    testing_gui::PaintCounter paints(&dlg);
    bound.SetWindowText("Ready");
    testing_gui::ProcessEvents();
    EXPECT_EQ(paints.count, 0) << "the same text again repaints nothing";
}

// In a 120 x 80 label, a case counts as one line when the ink is no taller than one font line. The
// SS_CENTERIMAGE case must also centre the ink within 4 pixels of y = 40, half the height.
TEST_F(TransparentStaticTest, StyleDecidesLinesAndPlacement)
{
    label.setGeometry(10, 10, 120, 80);
    label.SetWindowText("several words that need more than one line");
    struct Case {
        DWORD style;
        bool oneLine;
        const char* what;
    };
    const Case cases[] = {
        {SS_LEFT | SS_CENTERIMAGE, true, "centred image: one line"},
        {SS_LEFT, false, "plain left: wraps at words"},
        {SS_CENTER, false, "centred: wraps"},
        {SS_LEFTNOWORDWRAP, true, "no word wrap"},
        {SS_SIMPLE, true, "simple"},
    };
    const int lineHeight = QFontMetrics(label.font()).height();
    for (const Case& c : cases) {
        label.SetStyle(c.style);
        const QRect ink = InkBounds(Shown());
        ASSERT_FALSE(ink.isEmpty()) << c.what;
        EXPECT_EQ(ink.height() <= lineHeight, c.oneLine) << c.what << " ink " << ink.height();
        if (c.style & SS_CENTERIMAGE) {
            EXPECT_NEAR(ink.center().y(), 40, 4) << "vertically centred";
        }
    }
}

// The worker is joined before the check, yet the text is only expected after ProcessEvents. So a
// text set from another thread must reach the label through the GUI event loop.
TEST_F(TransparentStaticTest, TextFromAWorkerArrivesThroughTheEventLoop)
{
    std::thread worker([this] { label.SetWindowText("Writing block 3"); });
    worker.join();
    testing_gui::ProcessEvents();
    EXPECT_EQ(label.GetWindowText(), QStringLiteral("Writing block 3"));
}

} // namespace
