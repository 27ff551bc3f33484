#include "LargestLevelset.h"
#include "editing/Painting.h"
#include "editing/UndoHistory.h"

#include <benchmark/benchmark.h>

using namespace brakkel;

namespace {

constexpr int kLevel = 250; // in the middle of the largest levelset

LevelStore& largest() {
    static std::unique_ptr<LevelStore> store = bench::largestLevelset();
    return *store;
}

// The mouse sweeps the level row by row, one cell per move event.
void sweep(LevelStore& store, int rows) {
    store.paintMode = kPaintModePaint;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < bench::kColumns; ++c) {
            store.cursorColumn = (r % 2 == 0) ? c : bench::kColumns - 1 - c;
            store.cursorRow = r;
            PaintCell(store, kLevel, PaintOptions{});
        }
    store.paintMode = kPaintModeStopped;
}

// One stroke from press to release over the first `rows` rows of a 100 x 100 level of the
// largest levelset; argument 1 records it in the history, 0 paints without one. Each stroke
// paints another item, so every stroke changes every cell it crosses.
void strokes(benchmark::State& state, int rows) {
    LevelStore& store = largest();
    const bool withHistory = state.range(0) != 0;
    UndoHistory history;
    int32_t item = 1;
    std::size_t steps = 0;
    for (auto _ : state) {
        store.activeItem = item;
        item = item % 8 + 1;
        if (withHistory)
            history.begin(store, kLevel);
        sweep(store, rows);
        if (withHistory) {
            history.finish(store);
            ++steps;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows * bench::kColumns);
    if (withHistory) {
        const std::size_t kept = history.stepCount(kLevel);
        state.counters["steps_kept"] = static_cast<double>(kept);
        state.counters["bytes_per_step"] =
            kept ? static_cast<double>(history.bytesUsed()) / static_cast<double>(kept) : 0;
        state.counters["history_bytes"] = static_cast<double>(history.bytesUsed());
    }
}

} // namespace

// The whole level: every cell changes, so a step keeps the level's old cells once (40 kB).
static void BM_StrokeOverWholeLevel(benchmark::State& state) {
    strokes(state, bench::kRows);
}
BENCHMARK(BM_StrokeOverWholeLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Three rows: a step lists its 300 changed cells, a few kilobytes.
static void BM_StrokeOverThreeRows(benchmark::State& state) {
    strokes(state, 3);
}
BENCHMARK(BM_StrokeOverThreeRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the history adds to every press and release on a 100 x 100 level, when the stroke
// changes nothing: the copy at the press and the comparison at the release.
static void BM_PressAndReleaseOnly(benchmark::State& state) {
    LevelStore& store = largest();
    UndoHistory history;
    for (auto _ : state) {
        history.begin(store, kLevel);
        history.finish(store);
    }
    state.counters["history_bytes"] = static_cast<double>(history.bytesUsed());
}
BENCHMARK(BM_PressAndReleaseOnly)->Unit(benchmark::kMicrosecond);
