// One canvas frame: fill, grid marks, up to two pictures per cell and the status count.
// The editor draws at most twenty of them a second.
#include "canvas/FrameRenderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace brakkel;

namespace {

LevelStore filledStore(int columns, int rows) {
    LevelStore store = LevelStore::withGrid(columns, rows, 1);
    // A busy level: every cell has a background, every other one a foreground as well.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            store.cell(1, c, r) = 1 + (c + r) % 8 + ((c + r) % 2 ? 100 * (1 + r % 10) : 0);
    return store;
}

void Frame(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const LevelStore store = filledStore(columns, rows);
    const Artwork art = Artwork::load();
    FrameOptions options;
    QImage surface(surfaceSize(store), QImage::Format_RGB32);
    for (auto _ : state) {
        renderLevel(surface, store, options, art);
        benchmark::DoNotOptimize(countStatus(store, 1));
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Frame)->Args({30, 24})->Args({100, 100})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
