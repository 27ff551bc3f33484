// The drawing tools' cell work on the largest grid (100 x 100 cells).
#include "editing/DrawingTools.h"

#include <benchmark/benchmark.h>

using namespace brakkel;

namespace {

// "Fill area" clicked on a level of one value: the region is the whole level, every cell is
// painted. The item alternates, so that every fill changes all 10,000 cells.
void BM_FillWholeLevel(benchmark::State& state) {
    LevelStore store = LevelStore::withGrid(100, 100, 2);
    int32_t item = 1;
    for (auto _ : state) {
        store.activeItem = item;
        const auto cells = RegionCells(store, 1, {50, 50});
        const auto changes = PaintChanges(store, 1, cells, kPaintModePaint, PaintOptions{});
        benchmark::DoNotOptimize(ApplyChanges(store, 1, changes));
        item = item == 1 ? 2 : 1;
    }
    state.counters["cells"] = static_cast<double>(RegionCells(store, 1, {0, 0}).size());
}
BENCHMARK(BM_FillWholeLevel)->Unit(benchmark::kMicrosecond);

// The preview of a filled rectangle over the whole level, worked out again at a mouse move.
void BM_FilledRectanglePreview(benchmark::State& state) {
    LevelStore store = LevelStore::withGrid(100, 100, 2);
    store.activeItem = 4;
    for (auto _ : state) {
        const auto cells = FilledRectangleCells({0, 0}, {99, 99});
        benchmark::DoNotOptimize(PaintChanges(store, 1, cells, kPaintModePaint, PaintOptions{}));
    }
}
BENCHMARK(BM_FilledRectanglePreview)->Unit(benchmark::kMicrosecond);

// Moving a selection of the whole level by one cell.
void BM_MoveWholeLevel(benchmark::State& state) {
    LevelStore store = LevelStore::withGrid(100, 100, 2);
    for (int c = 0; c < 100; ++c)
        for (int r = 0; r < 100; ++r)
            store.cell(1, c, r) = 1 + (c + r) % 8;
    for (auto _ : state)
        benchmark::DoNotOptimize(MoveChanges(store, 1, {0, 0, 100, 100}, {1, 1}));
}
BENCHMARK(BM_MoveWholeLevel)->Unit(benchmark::kMicrosecond);

} // namespace
