// Drags on the real X server: a drag whose button-up a "Connection failure!"
// box took ends there, and a drag right after a drop-list choice moves its band.
#include <QMouseEvent>

#include "RealDisplayFixture.h"
#include "app/MessageBox.h"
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

TEST_F(RealDisplayTest, DragWhoseButtonUpAConnectionFailureBoxTookEndsThere)
{
    Connect();
    CFStatic& graph = view->OutputPage()->m_graph;
    const CFilter& band = *Out(0).GetFilter(4);
    const QPoint from = Centre(band.m_rcMarker);
    MoveWatch watch(&graph);

    // The device stops answering; the button goes down on band 5 and moves.
    core.AddFault({devsim::FailureMode::Silence, -1, {}});
    QStringList press = At(graph.mapToGlobal(from)) + QStringList{"mousedown", "1"};
    for (int step = 1; step <= 3; ++step)
        press += At(graph.mapToGlobal(from + QPoint(20 * step, -10 * step))) + QStringList{"sleep", "0.05"};
    // The link fails; the box comes up while the button is down, and the
    // button goes up while the box is shown. Return closes it.
    xcbtest::WhenReady answer(
        [] {
            auto* b = qobject_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
            return b && b->isVisible();
        },
        [&] {
            PumpFor(200);
            XDo({"mouseup", "1"});
            PumpFor(200);
            xcbtest::XKey("Return");
        });
    ASSERT_TRUE(XDo(press));
    ASSERT_TRUE(PumpUntil([&] { return answer.Done() && !QApplication::activeModalWidget(); }, 15000))
        << "no Connection failure! box";
    PumpFor(200);
    const int freq = band.GetFreq(), gain = band.GetGainCode();

    // Plain hovering over the graph afterwards moves nothing.
    const QRect plot = graph.PlotRect();
    const QPoint path[] = {plot.topLeft() + QPoint(30, 20), plot.bottomRight() - QPoint(30, 20), plot.center()};
    for (QPoint pt : path) {
        ASSERT_TRUE(XDo(At(graph.mapToGlobal(pt))));
        ASSERT_TRUE(PumpUntil([&] { return watch.last == pt; }, 3000)) << "the graph got no move";
    }
    EXPECT_EQ(band.GetFreq(), freq);
    EXPECT_EQ(band.GetGainCode(), gain);
    EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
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
