// The edit entry point with the undo history on, as the canvas runs it for a drawing tool's
// operation on level 250 of the largest levelset (500 levels of 100 x 100 cells): the write,
// the history's step from the changed cells and the report with its rectangle (which the
// frame redraws without looking at the level). bytes_copied_per_edit counts what undo copied.
#include "LargestLevelset.h"
#include "editing/LevelsetEditor.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace brakkel;

namespace {

constexpr int kLevel = 250;

LevelStore& largest() {
    static std::unique_ptr<LevelStore> store = bench::largestLevelset();
    return *store;
}

// side x side cells from the top-left corner, each edit with another item.
void edits(benchmark::State& state, int side) {
    LevelStore& store = largest();
    LevelsetChanges changes;
    ChangedArea reported;
    changes.subscribeAreas([&](const LevelsetChange& change) {
        if (change.area)
            reported = reported.united(*change.area);
    });
    OneStepUndoFlag item;
    LevelsetEditor editor(store, changes, item);
    editor.setHistoryOn(true);
    int32_t value = 1;
    std::vector<CellChange> cells;
    const std::size_t copiedBefore = editor.bytesCopied();
    for (auto _ : state) {
        cells.clear();
        for (int c = 0; c < side; ++c)
            for (int r = 0; r < side; ++r)
                cells.push_back({{c, r}, value});
        value = value % 8 + 1;
        editor.editCells(kLevel, EditKind::Tool, cells);
    }
    benchmark::DoNotOptimize(reported);
    state.counters["bytes_copied_per_edit"] =
        benchmark::Counter(static_cast<double>(editor.bytesCopied() - copiedBefore),
                           benchmark::Counter::kAvgIterations);
}

} // namespace

static void BM_EditOneCell(benchmark::State& state) {
    edits(state, 1);
}
BENCHMARK(BM_EditOneCell)->Unit(benchmark::kMicrosecond);

static void BM_Edit100Cells(benchmark::State& state) {
    edits(state, 10);
}
BENCHMARK(BM_Edit100Cells)->Unit(benchmark::kMicrosecond);

static void BM_Fill10000Cells(benchmark::State& state) {
    edits(state, 100);
}
BENCHMARK(BM_Fill10000Cells)->Unit(benchmark::kMicrosecond);
