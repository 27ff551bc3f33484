// One canvas frame: fill, grid marks, up to two pictures per cell and the status count.
// The editor draws at most twenty of them a second.
#include "canvas/FrameRenderer.h"
#include "canvas/TileCache.h"
#include "canvas/ToolOverlay.h"
#include "editing/ToolSession.h"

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

// The whole picture of a level; with tiles, as the canvas draws it: one copy of a kept tile
// per cell.
void frame(benchmark::State& state, bool withTiles) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    const LevelStore store = filledStore(columns, rows);
    const Artwork art = Artwork::load();
    PictureOptions options;
    QImage surface(surfaceSize(store), QImage::Format_RGB32);
    TileCache tiles;
    for (auto _ : state) {
        if (withTiles)
            renderLevelArea(surface, store, options, art, surface.rect(), &tiles);
        else
            renderLevel(surface, store, options, art);
        benchmark::DoNotOptimize(countStatus(store, 1));
        benchmark::ClobberMemory();
    }
    if (withTiles)
        state.counters["tiles"] = tiles.tileCount();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Frame(benchmark::State& state) {
    frame(state, false);
}
BENCHMARK(Frame)->Args({30, 24})->Args({100, 100})->Unit(benchmark::kMillisecond);

void CanvasFrame(benchmark::State& state) {
    frame(state, true);
}
BENCHMARK(CanvasFrame)->Args({30, 24})->Args({100, 100})->Unit(benchmark::kMillisecond);

// The same frame while a filled rectangle is dragged over the whole level: every cell is
// previewed (its new pictures under a tint) over the frame, and the preview is worked out
// again as at a mouse move to another cell (the drag's end goes back and forth between the
// last two cells of the bottom row).
void FrameWithToolPreview(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    LevelStore store = filledStore(columns, rows);
    store.activeItem = 304; // a donut on a ladder: a new picture in every cell
    const Artwork art = Artwork::load();
    PictureOptions options;
    ToolSession tools;
    tools.setTool(DrawingTool::FilledRectangle);
    const ToolContext context{store, 1, {}};
    tools.move(context, {0, 0});
    tools.press(context, 0, {0, 0});
    QImage surface(surfaceSize(store), QImage::Format_RGB32);
    int end = 0;
    for (auto _ : state) {
        end = 1 - end;
        tools.move(context, {columns - 1 - end, rows - 1});
        renderLevel(surface, store, options, art);
        drawToolOverlay(surface, store, options, art, tools.overlay());
        benchmark::DoNotOptimize(countStatus(store, 1));
        benchmark::ClobberMemory();
    }
    state.counters["previewed"] = static_cast<double>(tools.overlay().preview.size());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FrameWithToolPreview)->Args({30, 24})->Args({100, 100})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
