// "Check while drawing" in the real editor windows at the largest grid, 100 x 100 cells: one
// change of the current level as a stroke reports it, then the update that follows it (the
// check with the cells behind its rules, the summary, the marks handed to the canvas). The
// frame that shows them is the canvas's own cost and not part of it.
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "editor/CheckWatch.h"
#include "editor/Controls.h"
#include "editor/Unit2.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace brakkel;

namespace {

void setGrid(TForm2& form2, int columns, int rows) {
    form2.UpDown3->setPosition(columns);
    form2.UpDown3Click();
    form2.UpDown4->setPosition(rows);
    form2.UpDown4Click();
}

// Fills the current level (level 1) as a designer might: platforms and ladders, and items
// here and there; crowded makes every rule that counts items fail with hundreds of cells.
void drawLevel(LevelStore& store, bool crowded) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int row = 0; row < store.rowCount; ++row)
        for (int column = 0; column < store.columnCount; ++column) {
            const uint32_t roll = next() % 100;
            int32_t value = roll < 70 ? 0 : static_cast<int32_t>(1 + next() % 8);
            if (crowded && roll >= 92)
                value = static_cast<int32_t>(100 * (1 + next() % 10) + next() % 9);
            store.cell(1, column, row) = value;
        }
    if (!crowded) {
        store.cell(1, 0, 0) = 300;
        store.cell(1, 1, 0) = 400;
        store.cell(1, 2, 0) = 500;
        store.cell(1, 3, 0) = 1000;
        for (int i = 0; i < 16; ++i)
            store.cell(1, 6 * i, 5 + 6 * i) = 700; // one opponent too many
    }
}

void UpdateAfterAChange(benchmark::State& state) {
    QtDialogs dialogs;
    TForm1 form1;
    TForm2 form2(form1, dialogs);
    setGrid(form2, 100, 100);
    const bool crowded = state.range(0) == 1;
    drawLevel(form1.store, crowded);
    form2.checkWatch->setLive(true);
    // 2: the stroke's cell takes the 17th opponent and gives it back, so that every update
    // changes the marks and hands them to the canvas anew.
    const bool marksChange = state.range(0) == 2;
    int step = 0;
    for (auto _ : state) {
        // A stroke's cell: a ladder put down and taken away again, away from the items (or
        // one cell that takes an opponent on its ladder and gives it back).
        if (marksChange)
            form1.store.cell(1, 50, 98) = step % 2 ? 705 : 5;
        else
            form1.store.cell(1, 50 + step % 40, 98) = step % 2 ? 5 : 0;
        ++step;
        form1.changes.levelChanged(1);
        form2.checkWatch->applyPendingChanges();
        benchmark::DoNotOptimize(form2.checkWatch->picture().cells.data());
    }
    state.counters["marked"] = static_cast<double>(form2.checkWatch->picture().cells.size());
    state.SetLabel(crowded       ? "crowded level"
                   : marksChange ? "16 opponents, a 17th drawn and rubbed out"
                                 : "16 opponents");
}
BENCHMARK(UpdateAfterAChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
