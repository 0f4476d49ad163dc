// Cost of the grid with 1,000 rows x 10 columns (one fixed row and column):
// a scroll by one page followed by the repaint it causes, and a full
// repaint of the window. The window paints into an image, offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "platform/gui/GuiSetup.h"
#include "widgets/grid/GridCtrl.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        platform::PrepareGuiEnvironment();
        auto* a = new QApplication(argc, argv);
        platform::InstallGuiDefaults();
        return a;
    }();
    return *app;
}

struct BigGrid {
    QWidget owner;
    CGridCtrl grid;
    QImage image{800, 600, QImage::Format_ARGB32_Premultiplied};

    BigGrid()
    {
        owner.resize(820, 620);
        grid.Create(QRect(0, 0, 800, 600), &owner, 100);
        grid.SetRowCount(1000);
        grid.SetColumnCount(10);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        for (int row = 0; row < 1000; ++row)
            for (int col = 0; col < 10; ++col)
                grid.SetItemText(row, col, QString("R%1 C%2").arg(row).arg(col));
        grid.ResetScrollBars();
    }
    // The whole paint path of the window: its paint event with the
    // off-screen buffer, the scroll bars included.
    void Paint() { grid.render(&image); }
};

void BM_GridPageScroll(benchmark::State& state)
{
    App();
    BigGrid g;
    for (auto _ : state) {
        if (g.grid.GetScrollPos32(platform::SB_VERT) >= g.grid.ScrollBar(platform::SB_VERT)->maximum())
            g.grid.OnVScroll(platform::SB_TOP);
        g.grid.OnVScroll(platform::SB_PAGEDOWN);
        g.Paint();
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_GridPageScroll)->Unit(benchmark::kMicrosecond);

void BM_GridFullRepaint(benchmark::State& state)
{
    App();
    BigGrid g;
    g.grid.OnVScroll(platform::SB_PAGEDOWN);
    for (auto _ : state) {
        g.Paint();
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
