// The level overview's thumbnails of the largest levelset a designer works with on the default
// grid: 500 levels of 30 × 24 cells. A full rebuild (after a load, a new grid or a level
// move) draws and checks every level; a stroke redraws and re-checks one.
#include "../LargestLevelset.h"
#include "overview/ThumbnailCache.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace brakkel;

namespace {

constexpr int kOverviewColumns = 30;
constexpr int kOverviewRows = 24;

void FullRebuild(benchmark::State& state) {
    const auto store = bench::designedLevelset(kOverviewColumns, kOverviewRows, bench::kLevels);
    const Artwork art = Artwork::load();
    ThumbnailCache cache(*store, art);
    cache.setLevelCount(bench::kLevels);
    for (auto _ : state) {
        cache.markChanged(kAllLevels);
        cache.rebuildAll();
        benchmark::ClobberMemory();
    }
    state.counters["levels"] = bench::kLevels;
}
BENCHMARK(FullRebuild)->Unit(benchmark::kMillisecond);

// What following one mouse move of a stroke costs: the changed cell, the report, then the
// level's thumbnail and check drawn again.
void OneThumbnailUpdate(benchmark::State& state) {
    auto store = bench::designedLevelset(kOverviewColumns, kOverviewRows, bench::kLevels);
    const Artwork art = Artwork::load();
    ThumbnailCache cache(*store, art);
    cache.setLevelCount(bench::kLevels);
    cache.rebuildAll();
    int step = 0;
    for (auto _ : state) {
        store->cell(250, step % kOverviewColumns, step / kOverviewColumns % kOverviewRows) =
            step % 2 ? 304 : 0;
        ++step;
        cache.markChanged(250);
        benchmark::DoNotOptimize(cache.thumbnail(250).constBits());
        benchmark::DoNotOptimize(cache.check(250).passes());
    }
}
BENCHMARK(OneThumbnailUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
