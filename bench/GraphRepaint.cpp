// Cost of one repaint of the output page's equaliser graph while a band is
// dragged: the drag step's band edit, the plot rendered off screen with the
// shown curve and the other outputs' overlay curves, and the window painted.
// Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cstdlib>
#include <memory>

#include "controls/FStatic.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "platform/gui/GuiSetup.h"

namespace {

struct OutputGraph {
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CFStatic> graph;
    QImage window{953, 320, QImage::Format_RGB32};

    explicit OutputGraph(bool overlays)
    {
        g_bOnline = 0;
        g_nOutChannels = 8;
        InitData();
        data = std::make_unique<CKTV_Data>();
        for (int o = 0; o < 8; ++o) {
            CKTV_OutData* out = data->GetOutData(o);
            for (int b = 0; b < 10; ++b) {
                FilterEdit band = out->EditFilter(b);
                band->SetGainCode(200 + ((b * 7 + o) % 21 - 10) * 6);
                band->SetBwCode(40 + (b * 29 + o * 7) % 150);
            }
            out->SetXoverFromRecord({uint16_t(40 + o * 20), 0, 7, uint16_t(8000 + o * 900), 2, 7});
            g_bCurveOverlay[o] = overlays ? 1 : 0;
        }
        graph = std::make_unique<CFStatic>();
        graph->resize(953, 320);
        graph->Attach(data.get(), CFStatic::kOutput);
        graph->ShowOutput(0);
        graph->SetMode(CFStatic::kOutput);
    }
    ~OutputGraph()
    {
        for (int& flag : g_bCurveOverlay)
            flag = 0;
    }
};

// arg 0: the shown curve alone; 1: the other seven outputs overlaid; 2: as 1,
// and an overlaid output changes too (a linked output following the drag).
void BM_OutputGraphDragRepaint(benchmark::State& state)
{
    OutputGraph g(state.range(0) != 0);
    const char* labels[] = {"shown output only", "8 outputs drawn", "8 outputs, one overlay changing"};
    state.SetLabel(labels[state.range(0)]);
    CKTV_OutData* out = g.data->GetOutData(0);
    CKTV_OutData* linked = g.data->GetOutData(1);
    int code = 200;
    for (auto _ : state) {
        code = code == 250 ? 150 : 250;
        out->EditFilter(3)->SetGainCode(code);
        if (state.range(0) == 2)
            linked->EditFilter(3)->SetGainCode(code);
        g.graph->Redraw(-1);
        g.graph->render(&g.window);
        benchmark::DoNotOptimize(g.window.constBits());
    }
}
BENCHMARK(BM_OutputGraphDragRepaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same through the mouse: one move of a dragged band marker.
void BM_OutputGraphMouseDragStep(benchmark::State& state)
{
    OutputGraph g(true);
    const FilterRect& mk = g.data->GetOutData(0)->GetFilter(4)->m_rcMarker;
    QPointF at((mk.left + mk.right) / 2, (mk.top + mk.bottom) / 2);
    auto send = [&](QEvent::Type type, QPointF pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pt, g.graph->mapToGlobal(pt), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(g.graph.get(), &event);
    };
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    double dy = 12;
    for (auto _ : state) {
        dy = -dy;
        at.ry() += dy;
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        g.graph->render(&g.window);
        benchmark::DoNotOptimize(g.window.constBits());
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_OutputGraphMouseDragStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::PrepareGuiEnvironment();
    QApplication app(argc, argv);
    platform::InstallGuiDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
