// Drags on the real X server: a drag whose button-up a "Connection failure!"
// box took ends there, and a drag right after a drop-list choice moves its band.
#include <QMouseEvent>

#include "RealDisplayFixture.h"
#include "app/MessageBox.h"
#include "controls/BitmapSlider.h"
#include "controls/FStatic.h"
#include "model/DataDefine.h"
#include "model/PresetImage.h"
#include "pages/output/OutputDlg.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

namespace {

using RealDisplayTest = xcbtest::RealDisplayFixture;
using xcbtest::At;
using xcbtest::PumpFor;
using xcbtest::PumpUntil;
using xcbtest::XClick;
using xcbtest::XDo;

QPoint Centre(const FilterRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The last mouse move a widget received, in its coordinates.
class MoveWatch : public QObject {
public:
    explicit MoveWatch(QWidget* w) { w->installEventFilter(this); }
    QPoint last{-1, -1};

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove)
            last = static_cast<QMouseEvent*>(e)->position().toPoint();
        return false;
    }
};

class DragOnRealDisplayTest : public xcbtest::RealDisplayFixture {
protected:
    // With the device silent, presses on `w` at `from` and moves by `step`
    // three times; the link fails and "Connection failure!" comes up while
    // the button is down; the button goes up while the box is shown, and
    // Return closes it.
    void DragUntilTheLinkFails(QWidget* w, QPoint from, QPoint step)
    {
        core.AddFault({devsim::FailureMode::Silence, -1, {}});
        QStringList press = At(w->mapToGlobal(from)) + QStringList{"mousedown", "1"};
        for (int i = 1; i <= 3; ++i)
            press += At(w->mapToGlobal(from + step * i)) + QStringList{"sleep", "0.05"};
        xcbtest::WhenReady answer(
            [] {
                auto* b = qobject_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
                return b && b->isVisible();
            },
            [] {
                PumpFor(200);
                XDo({"mouseup", "1"});
                PumpFor(200);
                xcbtest::XKey("Return");
            });
        ASSERT_TRUE(XDo(press));
        ASSERT_TRUE(PumpUntil([&] { return answer.Done() && !QApplication::activeModalWidget(); }, 15000))
            << "no Connection failure! box";
        PumpFor(200);
    }
    // Moves the pointer, without a button, to each point of `w` in turn.
    void HoverOver(QWidget* w, std::initializer_list<QPoint> path)
    {
        MoveWatch watch(w);
        for (QPoint pt : path) {
            ASSERT_TRUE(XDo(At(w->mapToGlobal(pt))));
            ASSERT_TRUE(PumpUntil([&] { return watch.last == pt; }, 3000)) << "no move reached the control";
        }
    }
};

TEST_F(DragOnRealDisplayTest, BandDragWhoseButtonUpAConnectionFailureBoxTookEndsThere)
{
    Connect();
    CFStatic& graph = view->OutputPage()->m_graph;
    const CFilter& band = *Out(0).GetFilter(4);
    ASSERT_NO_FATAL_FAILURE(DragUntilTheLinkFails(&graph, Centre(band.m_rcMarker), QPoint(20, -10)));
    const int freq = band.GetFreq(), gain = band.GetGainCode();

    // Plain hovering over the graph afterwards moves nothing.
    const QRect plot = graph.PlotRect();
    ASSERT_NO_FATAL_FAILURE(HoverOver(&graph, {plot.topLeft() + QPoint(30, 20), plot.bottomRight() - QPoint(30, 20), plot.center()}));
    EXPECT_EQ(band.GetFreq(), freq);
    EXPECT_EQ(band.GetGainCode(), gain);
    EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DragOnRealDisplayTest, FaderDragWhoseButtonUpAConnectionFailureBoxTookEndsThere)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    CBitmapSlider& fader = page->m_fader[5];
    const QPoint thumb(fader.width() / 2, fader.PixelOf(fader.GetRawPos()));
    ASSERT_NO_FATAL_FAILURE(DragUntilTheLinkFails(&fader, thumb, QPoint(0, 10)));
    const int pos = fader.GetRawPos(), gain = Out(0).GetFilter(5)->GetGainCode();

    ASSERT_NO_FATAL_FAILURE(HoverOver(&fader, {thumb + QPoint(0, 60), thumb - QPoint(0, 40), thumb}));
    EXPECT_EQ(fader.GetRawPos(), pos);
    EXPECT_FALSE(fader.IsDragging());
    EXPECT_EQ(Out(0).GetFilter(5)->GetGainCode(), gain);
    EXPECT_EQ(page->m_spinGain[5].GetPos(), gain);
}

// Drag "H" and a band, let go, and with the hand still press again there
// and drag: the X server sends no move between the button-up and the press.
TEST_F(DragOnRealDisplayTest, SecondPressWithAStillHandDragsAgain)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    CFStatic& graph = page->m_graph;
    struct Case {
        const char* marker;
        const CFilter* filter;
        QPoint shift;
    } cases[] = {
        {"H", Out(0).GetHPF(), QPoint(50, 0)},
        {"band 5", Out(0).GetFilter(4), QPoint(40, -20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        const CFilter& f = *c.filter;
        const QPoint start = Centre(f.m_rcMarker), held = start + c.shift;
        const int freq0 = f.GetFreq();
        ASSERT_TRUE(xcbtest::XDrag(&graph, start, held));
        ASSERT_TRUE(PumpUntil([&] { return f.GetFreq() > freq0 && !f.m_bDragMarker; })) << "the first drag";
        ASSERT_TRUE(PumpUntil([&] { return view->Command().GetQueueCount() == 0; }));
        const int freq = f.GetFreq(), gain = f.GetGainCode();
        const size_t before = core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = 0});

        // Down where the last drag let go, no move first; then the drag.
        MoveWatch watch(&graph);
        QStringList again{"mousedown", "1"};
        for (int step = 1; step <= 4; ++step)
            again += At(graph.mapToGlobal(held + c.shift * step / 4)) + QStringList{"sleep", "0.05"};
        ASSERT_TRUE(XDo(again + QStringList{"mouseup", "1"}));
        EXPECT_TRUE(PumpUntil([&] {
            return f.GetFreq() > freq && watch.last == held + c.shift
                && core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = 0}) > before
                && view->Command().GetQueueCount() == 0;
        })) << "the second press dragged nothing";
        if (c.shift.y() != 0) {
            EXPECT_GT(f.GetGainCode(), gain);
        }
    }
}

TEST_F(RealDisplayTest, DragRightAfterADropListChoiceMovesTheBand)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    CComBoxBtn& slope = page->m_cbHpfSlope;
    CDropListWnd& list = *slope.GetDropList();
    ASSERT_TRUE(XClick(&slope));
    ASSERT_TRUE(PumpUntil([&] { return list.isVisible(); }, 3000));
    PumpFor(200);
    const size_t xover = Frames(kBlockOut, 0, kOutRowXover);
    CDropListBox& box = *list.GetListBox();
    ASSERT_TRUE(XClick(&box, box.GetItemRect(3).center()));
    ASSERT_TRUE(PumpUntil([&] { return Frames(kBlockOut, 0, kOutRowXover) > xover && !list.isVisible(); }));

    CFStatic& graph = page->m_graph;
    const CFilter& band = *Out(0).GetFilter(5);
    const QPoint from = Centre(band.m_rcMarker);
    const int freq = band.GetFreq(), gain = band.GetGainCode();
    const size_t before = core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = 0});
    ASSERT_TRUE(xcbtest::XDrag(&graph, from, from + QPoint(120, -60)));
    EXPECT_TRUE(PumpUntil([&] {
        return core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = 0}) > before
            && view->Command().GetQueueCount() == 0;
    })) << "the drag sent nothing";
    EXPECT_GT(band.GetFreq(), freq);
    EXPECT_GT(band.GetGainCode(), gain);
}

} // namespace
