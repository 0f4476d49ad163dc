// Drags on the output page's graph and faders inside the real main window,
// connected to the simulator: mouse events go to the window, so Qt's own
// routing (the pressed widget keeps the mouse, a modal box blocks the
// window) takes part as it does for a user.
#include <QDialog>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "controls/BitmapSlider.h"
#include "controls/FStatic.h"
#include "model/Filter.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

namespace {

QPoint Centre(const FilterRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
bool Inside(const FilterRect& r, QPoint pt) { return pt.x() >= r.left && pt.x() < r.right && pt.y() >= r.top && pt.y() < r.bottom; }

class GraphDragInWindowTest : public e2e::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Connect();
        page = view->OutputPage();
        ASSERT_TRUE(page->isVisible());
    }

    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    QWidget* Frame() { return app->MainFrame(); }
    QWindow* Window() { return Frame()->windowHandle(); }
    QPoint InWindow(QWidget* w, QPoint local) { return w->mapTo(Frame(), local); }
    // What the user's mouse does, at a point of a control.
    void Hover(QWidget* w, QPoint local) { QTest::mouseMove(Window(), InWindow(w, local)); }
    void Press(QWidget* w, QPoint local) { QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(w, local)); }
    void Release(QWidget* w, QPoint local) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(w, local)); }
    // The left button goes up while a modal box is shown: the window never
    // hears of it. The box then closes.
    void ReleaseUnderABox()
    {
        QDialog box(Frame());
        box.setModal(true);
        box.show();
        testing_gui::ProcessEvents();
        ASSERT_TRUE(QApplication::activeModalWidget() == &box);
        Release(&page->m_graph, QPoint(5, 5));
        box.hide();
        testing_gui::ProcessEvents();
    }
    size_t OutFrames(int channel) { return core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = 4, .channel = channel}); }
    bool Sent(size_t before, int channel)
    {
        return PumpUntil([&] { return OutFrames(channel) > before && view->Command().GetQueueCount() == 0; });
    }
    void TickGraph() { timers.Fire(page->m_graph, CFStatic::kNotifyTimer); testing_gui::ProcessEvents(); }

    COutputDlg* page = nullptr;
};

TEST_F(GraphDragInWindowTest, BandDragWhoseButtonUpABoxTookEndsThere)
{
    CFStatic& graph = page->m_graph;
    CFilter& band = *Out(0).GetFilter(4);
    const QPoint start = Centre(band.m_rcMarker);
    const size_t before = OutFrames(0);
    Hover(&graph, start);
    Press(&graph, start);
    Hover(&graph, start + QPoint(60, -30));
    ASSERT_TRUE(Sent(before, 0)) << "the drag sent nothing";
    ReleaseUnderABox();
    TickGraph();
    const int freq = band.GetFreq(), gain = band.GetGainCode();
    EXPECT_EQ(page->m_spinFreq[4].GetPos(), freq);

    // Hovering over the graph after the box closed moves nothing.
    for (QPoint pt : {start + QPoint(-200, 60), start + QPoint(300, -80), start})
        Hover(&graph, pt);
    TickGraph();
    EXPECT_EQ(band.GetFreq(), freq);
    EXPECT_EQ(band.GetGainCode(), gain);
    EXPECT_EQ(page->m_spinFreq[4].GetPos(), freq);

    // The next drag works as usual.
    Hover(&graph, Centre(band.m_rcMarker));
    Press(&graph, Centre(band.m_rcMarker));
    Hover(&graph, Centre(band.m_rcMarker) + QPoint(-80, 20));
    Release(&graph, Centre(band.m_rcMarker));
    EXPECT_LT(band.GetFreq(), freq);
}

TEST_F(GraphDragInWindowTest, FaderDragWhoseButtonUpABoxTookEndsThere)
{
    COutRoute_Dlg& strip = *view->Strip(1);
    CBitmapSlider& fader = strip.m_sliderLevel;
    const int start = fader.GetRawPos();
    const QPoint thumb(fader.width() / 2, fader.PixelOf(start));
    Hover(&fader, thumb);
    Press(&fader, thumb);
    Hover(&fader, thumb + QPoint(0, 30));
    const int dragged = fader.GetRawPos();
    ASSERT_NE(dragged, start);
    ReleaseUnderABox();

    // Hovering after the box closed moves nothing; the drag's last position
    // is the level.
    for (QPoint pt : {thumb + QPoint(0, 60), thumb + QPoint(0, -40), thumb})
        Hover(&fader, pt);
    EXPECT_EQ(fader.GetRawPos(), dragged);
    EXPECT_FALSE(fader.IsDragging());
    EXPECT_TRUE(PumpUntil([&] { return Out(1).GetGain() == strip.LevelPos(); }));
}

TEST_F(GraphDragInWindowTest, SecondPressOnACrossoverMarkerDragsIt)
{
    CFStatic& graph = page->m_graph;
    for (bool high : {true, false}) {
        SCOPED_TRACE(high ? "H" : "L");
        CFilter& xover = high ? *Out(0).GetHPF() : *Out(0).GetLPF();
        const int shift = high ? 60 : -60;
        QPoint at = Centre(xover.m_rcMarker);
        Hover(&graph, at);
        Press(&graph, at);
        Hover(&graph, at + QPoint(shift, 0));
        Release(&graph, at + QPoint(shift, 0));
        const int first = xover.GetFreq();

        // Press again without leaving the marker.
        at = Centre(xover.m_rcMarker) + QPoint(0, 2);
        Hover(&graph, at);
        EXPECT_EQ(graph.cursor().shape(), Qt::SizeHorCursor);
        const size_t before = OutFrames(0);
        Press(&graph, at);
        Hover(&graph, at + QPoint(shift, 0));
        Release(&graph, at + QPoint(shift, 0));
        EXPECT_NE(xover.GetFreq(), first);
        TickGraph();
        EXPECT_EQ((high ? page->m_spinHpf : page->m_spinLpf).GetPos(), xover.GetFreq());
        EXPECT_TRUE(Sent(before, 0)) << "the second drag sent nothing";
    }
}

// A hand that stays still sends no move between a button-up and the next
// press: pressed again where the last drag let go, "H" and a band drag again.
TEST_F(GraphDragInWindowTest, SecondPressWithAStillHandDragsAgain)
{
    CFStatic& graph = page->m_graph;
    struct Case {
        const char* marker;
        CFilter* filter;
        CNumSpin* freqSpin;
        QPoint shift;
    } cases[] = {
        {"H", Out(0).GetHPF(), &page->m_spinHpf, QPoint(50, 0)},
        {"band 5", Out(0).GetFilter(4), &page->m_spinFreq[4], QPoint(40, -20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        CFilter& f = *c.filter;
        const QPoint start = Centre(f.m_rcMarker);
        const QPoint held = start + c.shift;
        const int freq0 = f.GetFreq();
        Hover(&graph, start);
        Press(&graph, start);
        Hover(&graph, held);
        Release(&graph, held);
        ASSERT_GT(f.GetFreq(), freq0) << "the first drag moves it";
        ASSERT_TRUE(Inside(f.m_rcMarker, held)) << "the marker followed the pointer";
        TickGraph();
        const int freq = f.GetFreq(), gain = f.GetGainCode();

        testing_gui::EventCount count(&graph, QEvent::MouseMove);
        const size_t before = OutFrames(0);
        Press(&graph, held);
        EXPECT_EQ(count.count, 0) << "no move came before the second press";
        Hover(&graph, held + c.shift);
        Release(&graph, held + c.shift);
        EXPECT_GT(f.GetFreq(), freq) << "the second press drags";
        if (c.shift.y() != 0) {
            EXPECT_GT(f.GetGainCode(), gain);
        }
        TickGraph();
        EXPECT_EQ(c.freqSpin->GetPos(), f.GetFreq());
        EXPECT_TRUE(Sent(before, 0)) << "the second drag sent nothing";
    }
}

// A row chosen in the high-pass slope list, then a drag on band 6 that
// starts with the first move over the graph: the band moves and is sent.
TEST_F(GraphDragInWindowTest, DragRightAfterASlopeChoiceMovesTheBand)
{
    CComBoxBtn& slope = page->m_cbHpfSlope;
    CDropListWnd& list = *slope.GetDropList();
    QTest::mouseClick(Window(), Qt::LeftButton, {}, InWindow(&slope, slope.rect().center()));
    ASSERT_TRUE(PumpUntil([&] { return list.isVisible(); }));
    CDropListBox& box = *list.GetListBox();
    const QPoint row = box.GetItemRect(3).center();
    // The list asks where the pointer is when the row is chosen.
    CDropListWnd::SetCursorPosForTesting([&] { return box.mapToGlobal(row); });
    QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {}, box.mapTo(&list, row));
    CDropListWnd::SetCursorPosForTesting({});
    ASSERT_TRUE(PumpUntil([&] { return !list.isVisible() && Out(0).GetHPF()->GetSlope() == 3; }));
    testing_gui::ProcessEvents();

    CFStatic& graph = page->m_graph;
    CFilter& band = *Out(0).GetFilter(5);
    const int freq = band.GetFreq();
    const QPoint at = Centre(band.m_rcMarker);
    const size_t before = OutFrames(0);
    Hover(&graph, at);
    Press(&graph, at);
    Hover(&graph, at + QPoint(60, -20));
    Release(&graph, at + QPoint(60, -20));
    EXPECT_GT(band.GetFreq(), freq);
    TickGraph();
    EXPECT_EQ(page->m_spinFreq[5].GetPos(), band.GetFreq());
    EXPECT_TRUE(Sent(before, 0)) << "the drag sent nothing";
}

} // namespace
