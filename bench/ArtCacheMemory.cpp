// Resident memory of the artwork: every face of both languages drawn through
// the bounded cache, against the same faces all kept alive (what an unbounded
// cache holds), and the cost of a face the window on screen draws again.
// Run offscreen, one benchmark per process (--benchmark_filter) for clean
// figures; the counters are resident megabytes after the walk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <vector>

#include <QApplication>

#include "resources/ArtPainter.h"

using namespace resources;

namespace {

double ResidentMb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atol(line + 6);
    }
    std::fclose(f);
    return kb / 1024.0;
}

void EveryFaceThroughTheCache(benchmark::State& state)
{
    const double before = ResidentMb();
    for (auto _ : state) {
        ClearArtCache();
        for (const ArtEntry& e : AllArt())
            benchmark::DoNotOptimize(ArtPixmap(e.type, e.id));
    }
    state.counters["cache_MB"] = ArtCacheBytes() / (1024.0 * 1024.0);
    state.counters["rss_MB"] = ResidentMb();
    // What stays once freed heap pages go back to the system.
    malloc_trim(0);
    state.counters["rss_trimmed_MB"] = ResidentMb();
    state.counters["rss_start_MB"] = before;
    ClearArtCache();
}
BENCHMARK(EveryFaceThroughTheCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void EveryFaceKeptAlive(benchmark::State& state)
{
    const double before = ResidentMb();
    double held = 0;
    for (auto _ : state) {
        std::vector<QPixmap> all;
        for (const ArtEntry& e : AllArt())
            all.push_back(ArtPixmap(e.type, e.id));
        held = ResidentMb();
        malloc_trim(0);
        state.counters["rss_trimmed_MB"] = ResidentMb();
    }
    state.counters["rss_MB"] = held;
    state.counters["rss_start_MB"] = before;
    ClearArtCache();
}
BENCHMARK(EveryFaceKeptAlive)->Unit(benchmark::kMillisecond)->Iterations(3);

void FaceOnScreenAgain(benchmark::State& state)
{
    const ArtEntry& e = AllArt().front();
    ArtPixmap(e.type, e.id);
    for (auto _ : state)
        benchmark::DoNotOptimize(ArtPixmap(e.type, e.id));
}
BENCHMARK(FaceOnScreenAgain);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
