// What one stroke costs in memory on the largest levelset: the real windows, offscreen, load
// 500 levels of 100 x 100 cells and draw them; then one stroke of 40 cells with real mouse
// events, and its frame. Peak memory only grows, so each way is its own run:
//
//   stroke_memory off|on      (the undo history off or on)
//
// Prints the peak resident memory before and after the stroke, and the difference.
#include "../LargestLevelset.h"
#include "OffscreenEditor.h"
#include "app/DXDraw.h"
#include "app/Unit1.h"
#include "editor/Controls.h"
#include "editor/Unit2.h"
#include "files/WorkFile.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

using namespace brakkel;
using bench::peakKiB;
using bench::ScriptedDialogs;

namespace {

// The resident memory now, from the kernel's account of the process.
long residentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kib = -1;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib;
}

void send(QWidget* surface, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, surface->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(surface, &event);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
        std::fprintf(stderr, "usage: stroke_memory off|on\n");
        return 2;
    }
    const bool history = std::strcmp(argv[1], "on") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::RunFolder folder;
    if (!folder.isValid())
        return 2;
    const QString path = folder.largest();

    ScriptedDialogs dialogs(path);
    TForm1 form1;
    TForm2 form2(form1, dialogs);
    bench::setLargestGrid(form2);
    if (form2.undohistory1->isChecked() != history)
        form2.undohistory1->trigger();
    form1.show();
    form2.show();
    form2.laden1->trigger();
    form1.DrawFrame();
    QApplication::processEvents();
    const long loaded = peakKiB();
    const long residentBefore = residentKiB();

    // Forty cells of row 5, starting in column 5; the cells are 15 pixels wide at 100%.
    QWidget* surface = form1.DXDraw1;
    const auto centre = [](int column, int row) { return QPoint(column * 15 + 7, row * 15 + 7); };
    send(surface, QEvent::MouseMove, centre(5, 5), Qt::NoButton);
    send(surface, QEvent::MouseButtonPress, centre(5, 5), Qt::LeftButton);
    for (int column = 6; column < 45; ++column)
        send(surface, QEvent::MouseMove, centre(column, 5), Qt::LeftButton);
    send(surface, QEvent::MouseButtonRelease, centre(44, 5), Qt::NoButton);
    form1.DrawFrame();
    QApplication::processEvents();
    const long stroked = peakKiB();
    const long residentAfter = residentKiB();
    int painted = 0;
    for (int column = 0; column < bench::kColumns; ++column)
        painted += form1.store.cell(1, column, 5) != bench::largestLevelset()->cell(1, column, 5);

    std::printf("history %s, %d cells painted: peak %ld -> %ld KiB (+%ld), resident %ld -> %ld "
                "KiB (+%ld)\n",
                argv[1], painted, loaded, stroked, stroked - loaded, residentBefore, residentAfter,
                residentAfter - residentBefore);
    return 0;
}
