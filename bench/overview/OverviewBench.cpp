// The level overview's thumbnails of the largest levelset a designer works with on the default
// grid: 500 levels of 30 × 24 cells. A full rebuild (after a load, a new grid or a level
// move) draws and checks every level; a stroke redraws and re-checks one; the view puts a
// kept thumbnail together when it paints it; and what all of them hold in memory.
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
        const QImage thumbnail = cache.thumbnail(250);
        benchmark::DoNotOptimize(thumbnail.constBits());
        benchmark::DoNotOptimize(cache.check(250).passes());
    }
}
BENCHMARK(OneThumbnailUpdate)->Unit(benchmark::kMicrosecond);

// What the view pays for a thumbnail it paints: the picture put together from the cache.
void ThumbnailShown(benchmark::State& state) {
    const auto store = bench::designedLevelset(kOverviewColumns, kOverviewRows, bench::kLevels);
    const Artwork art = Artwork::load();
    ThumbnailCache cache(*store, art);
    cache.setLevelCount(bench::kLevels);
    cache.rebuildAll();
    int level = 0;
    for (auto _ : state) {
        const QImage thumbnail = cache.thumbnail(1 + level++ % bench::kLevels);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(ThumbnailShown)->Unit(benchmark::kMicrosecond);

// The memory the thumbnails of every level take, against one RGB32 picture a level (what the
// cache held before it kept cell pictures), on the default grid and the largest one. Not a
// timing: the counters are the figure.
void ThumbnailMemory(benchmark::State& state) {
    const auto store = bench::designedLevelset(static_cast<int>(state.range(0)),
                                               static_cast<int>(state.range(1)), bench::kLevels);
    const Artwork art = Artwork::load();
    ThumbnailCache cache(*store, art);
    cache.setLevelCount(bench::kLevels);
    for (auto _ : state) {
        cache.markChanged(kAllLevels);
        cache.rebuildAll();
    }
    const QSize size = cache.thumbnailSize();
    const double picture = 4.0 * size.width() * size.height();
    const double perLevel = double(cache.thumbnailBytes()) / bench::kLevels;
    state.counters["bytes_per_level"] = perLevel;
    state.counters["rgb32_bytes_per_level"] = picture;
    state.counters["fraction"] = perLevel / picture;
}
BENCHMARK(ThumbnailMemory)
    ->Args({kOverviewColumns, kOverviewRows})
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
