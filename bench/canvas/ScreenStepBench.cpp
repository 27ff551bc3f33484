// The canvas's part of a fill and of a zoom step, in the real windows (offscreen platform):
// the change or the key, the frame, and the paint of the visible part of the canvas into the
// window's backing store. `fill_zoom_delay` times the same on a real X server, the server's
// own drawing included.
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "editor/Controls.h"
#include "editor/Unit2.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <vector>

using namespace brakkel;

namespace {

// The editor windows at 100 x 100 cells, shown, with the canvas window's view as large as a
// 1280 x 1024 screen leaves it.
struct Windows {
    QtDialogs dialogs;
    TForm1 form1;
    TForm2 form2{form1, dialogs};

    Windows() {
        form2.UpDown3->setPosition(100);
        form2.UpDown3Click();
        form2.UpDown4->setPosition(100);
        form2.UpDown4Click();
        form1.show();
        form2.show();
        form2.PlaceWindows();
        // Shown windows are exposed by the next events; only an exposed window paints.
        while (!form1.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        form1.DrawFrame();
        form1.DXDraw1->repaint();
    }
    void frameAndPaint() {
        form1.DrawFrame();
        form1.canvasPort->repaint(); // as the window system's paint would, synchronously
    }
};

std::vector<CellChange> wholeLevel(int32_t value) {
    std::vector<CellChange> changes;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            changes.push_back({{c, r}, value});
    return changes;
}

// Every cell of an empty level becomes a weak platform, and back (both are timed).
void FillWholeLevel(benchmark::State& state) {
    Windows w;
    const auto fill = wholeLevel(1);
    const auto empty = wholeLevel(0);
    bool filled = false;
    for (auto _ : state) {
        filled = !filled;
        w.form2.editor.editCells(1, EditKind::Tool, filled ? fill : empty);
        w.frameAndPaint();
    }
    state.counters["shown px"] =
        w.form1.DXDraw1->shownSize().width() * w.form1.DXDraw1->shownSize().height();
}
BENCHMARK(FillWholeLevel)->Unit(benchmark::kMillisecond);

// 100 -> 200 -> 300 -> 400 -> 300 -> 200 -> 100% over a filled level, one step an iteration.
void ZoomStep(benchmark::State& state) {
    Windows w;
    w.form2.editor.editCells(1, EditKind::Tool, wholeLevel(1));
    w.frameAndPaint();
    int direction = 1;
    for (auto _ : state) {
        if (w.form1.zoom() == 400)
            direction = -1;
        else if (w.form1.zoom() == 100)
            direction = 1;
        w.form1.zoomBy(direction);
        w.frameAndPaint();
    }
}
BENCHMARK(ZoomStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[]) {
    // An offscreen screen of 1280 x 1024, as the real-X bench has.
    QTemporaryDir folder;
    const QString config = folder.filePath("screen.json");
    QFile file(config);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280,
            "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
