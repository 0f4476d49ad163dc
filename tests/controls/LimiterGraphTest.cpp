#include <functional>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/COM_EXT_LIMStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/RecordingPage.h"
#include "model/FreshModel.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/PaintCounter.h"

using namespace platform;
using testing_controls::AppFirst;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kFrame(0, 180, 0);
const QColor kGrid(21, 100, 21);
const QColor kYellow(255, 255, 0);

struct ModelFirst {
    ModelFirst() { testing_model::ResetModelGlobals(); }
};

// A graph of 450 x 440 pixels: the plot is 420 x 420 from (20, 5), one pixel
// per threshold unit, so code t puts the knee at (20 + t, 425 - t).
class LimiterGraphTest : public ::testing::Test, private AppFirst, private ModelFirst {
protected:
    void SetUp() override
    {
        g_bChinese = 0;
        page.resize(700, 480);
        graph.setGeometry(0, 0, 450, 440);
        for (auto [spin, edit, type] : {std::tuple{&dbuSpin, &dbuEdit, int(displaytypes::kDbLimit)},
                                        std::tuple{&vppSpin, &vppEdit, int(displaytypes::kVpp)}}) {
            edit->SetType(type, QString());
            edit->SetStep(0.1);
            edit->SetOffset(30);
            spin->SetBuddy(edit);
            spin->SetRange32(0, 420);
        }
        dbuEdit.setGeometry(460, 10, 80, 20);
        vppEdit.setGeometry(460, 40, 80, 20);
        data.GetOutData(0)->SetLimiter(300, 10, 100); // 0 dBu
        data.GetOutData(1)->SetLimiter(150, 10, 100);
        page.show();
        graph.InitLayout();
        graph.SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
        graph.SetThresholdControls(&dbuSpin, &dbuEdit);
        graph.SetThresholdControls2(&vppSpin, &vppEdit);
        graph.SetData(&data);
        graph.SelectChannel(0);
        testing_gui::ProcessEvents();
        g_bOnline = 1;
    }
    void TearDown() override { g_bOnline = 0; }

    QColor At(int x, int y) { return testing_gui::Shown(&graph).pixelColor(x, y); }
    // Whether a pixel within one of (x, y) shows the colour (an anti-aliased
    // 2-pixel line lands on whole pixels only near its centre).
    bool Near(int x, int y, const QColor& c)
    {
        const QImage img = testing_gui::Shown(&graph);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor p = img.pixelColor(x + dx, y + dy);
                if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 && std::abs(p.blue() - c.blue()) < 40)
                    return true;
            }
        }
        return false;
    }
    void Move(int x, int y, Qt::MouseButtons b = Qt::NoButton) { testing_gui::MoveMouse(&graph, QPoint(x, y), b); }
    // Grabs the handle at the knee of code t.
    void Grab(int t)
    {
        Move(20 + t, 425 - t);
        QTest::mousePress(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(20 + t, 425 - t));
    }

    testing_controls::RecordingPage page;
    CKTV_Data data;
    CCOM_EXT_LIMStatic graph{&page, 2764};
    CNumEdit dbuEdit{&page, 2758};
    CNumSpin dbuSpin{&page, 2761};
    CNumEdit vppEdit{&page, 2778};
    CNumSpin vppSpin{&page, 2780};
};

} // namespace

TEST_F(LimiterGraphTest, DrawsFrameGridAndCurveAtThePlotGeometry)
{
    EXPECT_EQ(graph.PlotLeft(), 20);
    EXPECT_EQ(graph.PlotTop(), 5);
    EXPECT_EQ(graph.PlotRight(), 440);
    EXPECT_EQ(graph.PlotBottom(), 425);
    const QImage img = testing_gui::Shown(&graph);
    EXPECT_EQ(img.pixelColor(20, 300), kFrame);
    EXPECT_EQ(img.pixelColor(439, 300), kFrame);
    EXPECT_EQ(img.pixelColor(200, 5), kFrame);
    EXPECT_EQ(img.pixelColor(200, 424), kFrame);
    EXPECT_EQ(img.pixelColor(100, 225), kGrid); // output -10 dB
    EXPECT_EQ(img.pixelColor(100, 325), kGrid); // output -20 dB
    EXPECT_EQ(img.pixelColor(220, 380), kGrid); // input -10 dB
    EXPECT_EQ(img.pixelColor(400, 60), kBlack);
    EXPECT_EQ(img.pixelColor(445, 200), kBlack); // outside the plot

    // Code 300 is 0 dBu: the knee sits where the 0 dB grid lines cross.
    EXPECT_EQ(graph.Knee(), QPointF(320, 125));
    EXPECT_EQ(img.pixelColor(320, 125), kYellow);
    EXPECT_EQ(graph.HandleRect(), QRect(317, 122, 6, 6));
    EXPECT_TRUE(Near(400, 125, QColor(255, 0, 0)));  // flat beyond the knee, output 0's red
    EXPECT_TRUE(Near(170, 274, QColor(255, 0, 0)));  // the 1:1 line below it
    EXPECT_EQ(img.pixelColor(400, 110), kBlack);     // nothing above the flat part
    EXPECT_EQ(img.pixelColor(250, 140), kBlack);     // nor under the diagonal's end

    // Axis labels in light grey (anti-aliased up to 200) at the left and along the bottom.
    auto grey = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 150 && c.red() <= 200 && c.red() == c.green() && c.green() == c.blue())
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(grey(QRect(2, 0, 18, 14)));    // " 12"
    EXPECT_TRUE(grey(QRect(2, 118, 18, 14)));  // "  0"
    EXPECT_TRUE(grey(QRect(112, 425, 20, 14))); // "-20"
    EXPECT_FALSE(grey(QRect(21, 6, 400, 400))); // no text inside the plot
}

TEST_F(LimiterGraphTest, EachOutputHasItsColourAndThreshold)
{
    graph.SelectChannel(1);
    EXPECT_EQ(graph.Knee(), QPointF(170, 275));
    EXPECT_TRUE(Near(400, 275, QColor(0, 192, 0)));
    EXPECT_EQ(At(170, 275), kYellow);
    graph.SelectChannel(7);
    data.GetOutData(7)->SetLimiter(400, 0, 0);
    graph.Refresh();
    EXPECT_TRUE(Near(432, 25, QColor(0, 0, 255)));
}

TEST_F(LimiterGraphTest, WithoutAnOutputOnlyFrameAndGridShowAndTheHandleIsInert)
{
    CCOM_EXT_LIMStatic bare(&page, 2765);
    bare.setGeometry(0, 0, 450, 440);
    bare.InitLayout();
    bare.SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    bare.SelectChannel(0); // no data root
    EXPECT_TRUE(bare.HandleRect().isEmpty());
    const QImage img = testing_gui::Shown(&bare);
    EXPECT_EQ(img.pixelColor(20, 300), kFrame);
    EXPECT_EQ(img.pixelColor(320, 125), kGrid);
    EXPECT_EQ(img.pixelColor(400, 100), kBlack);
    testing_gui::MoveMouse(&bare, QPoint(320, 125));
    QTest::mousePress(&bare, Qt::LeftButton, Qt::NoModifier, QPoint(320, 125));
    EXPECT_FALSE(bare.IsDragging());

    // Any other mode draws nothing at all.
    CCOM_EXT_LIMStatic off(&page, 2766);
    off.setGeometry(460, 100, 200, 200);
    off.InitLayout();
    off.SetMode(0);
    EXPECT_NE(testing_gui::Shown(&off).pixelColor(100, 100), kBlack);
}

TEST_F(LimiterGraphTest, HandleShowsTheSizingCursorUnlessDragging)
{
    EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
    Move(320, 125);
    EXPECT_EQ(graph.cursor().shape(), Qt::SizeBDiagCursor);
    Move(340, 125);
    EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
    Grab(300);
    Move(380, 60, Qt::LeftButton); // off the handle while dragging
    EXPECT_EQ(graph.cursor().shape(), Qt::SizeBDiagCursor);
    EXPECT_TRUE(graph.IsDragging());
}

TEST_F(LimiterGraphTest, DraggingTheHandleSetsTheThresholdEverywhere)
{
    Grab(300);
    ASSERT_TRUE(graph.IsDragging());
    struct Case {
        int y, threshold;
        const char* dbu;
    } cases[] = {
        {225, 200, "-10.0dBu"},
        {5, 420, "OFF"},  // the plot top is +12 dBu, shown as the off word
        {-60, 420, "OFF"}, // beyond the top: clamped
        {425, 0, "-30.0dBu"},
        {470, 0, "-30.0dBu"},
    };
    for (const Case& c : cases) {
        Move(500, c.y, Qt::LeftButton); // only the height counts
        EXPECT_EQ(graph.GetThreshold(), c.threshold) << c.y;
        EXPECT_EQ(data.GetOutData(0)->GetLimitThreshold(), c.threshold) << c.y;
        EXPECT_EQ(dbuSpin.GetPos(), c.threshold) << c.y;
        EXPECT_EQ(vppSpin.GetPos(), c.threshold) << c.y;
        EXPECT_EQ(dbuEdit.text(), QString::fromLatin1(c.dbu)) << c.y;
    }
    EXPECT_TRUE(data.GetOutData(0)->GetLimitDirty());
    EXPECT_TRUE(dbuEdit.IsHighlighted());
    EXPECT_TRUE(vppEdit.IsHighlighted());
    EXPECT_EQ(At(20, 425 - 3), kYellow); // the handle followed to the bottom

    QTest::mouseRelease(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(500, 470));
    EXPECT_FALSE(graph.IsDragging());
    Move(500, 100);
    EXPECT_EQ(graph.GetThreshold(), 0);
}

TEST_F(LimiterGraphTest, MoveThatKeepsTheCodeNeitherRedrawsNorTouchesTheRecord)
{
    Grab(300);
    Move(320, 225, Qt::LeftButton);
    data.GetOutData(0)->SetLimitDirty(0);
    testing_gui::ProcessEvents();
    testing_gui::PaintCounter paints(&graph);
    Move(300, 225, Qt::LeftButton);
    Move(200, 225, Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_EQ(paints.count, 0);
    EXPECT_FALSE(data.GetOutData(0)->GetLimitDirty());
}

// The system page gives its graphs no threshold fields: the handle only
// shows the record's threshold, offers no drag and stays where it is.
TEST_F(LimiterGraphTest, WithoutThresholdFieldsTheKneeStaysAtTheRecordsThreshold)
{
    CCOM_EXT_LIMStatic sys(&page, 2513);
    sys.setGeometry(0, 0, 450, 440);
    sys.show();
    sys.InitLayout();
    sys.SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    sys.SetData(&data);
    sys.SelectChannel(0);
    testing_gui::MoveMouse(&sys, QPoint(320, 125));
    EXPECT_EQ(sys.cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(&sys, Qt::LeftButton, Qt::NoModifier, QPoint(320, 125));
    testing_gui::MoveMouse(&sys, QPoint(320, 225), Qt::LeftButton);
    QTest::mouseRelease(&sys, Qt::LeftButton, Qt::NoModifier, QPoint(320, 225));
    EXPECT_EQ(sys.GetThreshold(), 300);
    EXPECT_EQ(sys.HandleRect(), QRect(317, 122, 6, 6));
    EXPECT_EQ(data.GetOutData(0)->GetLimitThreshold(), 300);
    EXPECT_FALSE(data.GetOutData(0)->GetLimitDirty());
    const QImage img = testing_gui::Shown(&sys);
    EXPECT_EQ(img.pixelColor(320, 125), kYellow);
    EXPECT_NE(img.pixelColor(220, 225), kYellow);

    // The record's own changes still move it.
    data.GetOutData(0)->SetLimiter(200, 10, 100);
    sys.Refresh();
    EXPECT_EQ(testing_gui::Shown(&sys).pixelColor(220, 225), kYellow);
}

// A drag whose button-up went elsewhere (a grab or a box took it), or whose
// window lost the focus to another one, ends: hovering afterwards changes nothing.
TEST_F(LimiterGraphTest, DragEndsWhenTheButtonUpIsLost)
{
    const struct {
        const char* name;
        std::function<void()> lose;
    } cases[] = {
        {"button-up taken by another widget",
         [this] { QTest::mouseRelease(&page, Qt::LeftButton, Qt::NoModifier, QPoint(600, 400)); }},
        {"another window takes the focus",
         [this] {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(&graph, &out);
             Move(500, 100, Qt::LeftButton); // the button is still down
             QTest::mouseRelease(&page, Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.GetOutData(0)->SetLimiter(300, 10, 100);
        graph.Refresh();
        Grab(300);
        Move(500, 225, Qt::LeftButton);
        ASSERT_EQ(graph.GetThreshold(), 200);
        c.lose();
        Move(500, 100);
        Move(500, 400);
        EXPECT_FALSE(graph.IsDragging());
        EXPECT_EQ(graph.GetThreshold(), 200);
        EXPECT_EQ(data.GetOutData(0)->GetLimitThreshold(), 200);
        EXPECT_EQ(dbuSpin.GetPos(), 200);
    }
}
