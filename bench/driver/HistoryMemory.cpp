// The editor's peak memory with the largest levelset and the undo history at its cap: the
// real windows, offscreen, load 500 levels of 100 x 100 cells, fill the history with
// whole-level steps until the cap drops the oldest, then load the levelset once more (the
// moment when the old levels, the history and the new file are all held at once).
//
//   history_memory [cap in MiB]      (default: the editor's own cap)
//
// Prints the history's size and the process's peak resident memory.
#include "../LargestLevelset.h"
#include "OffscreenEditor.h"
#include "app/Unit1.h"
#include "editor/Controls.h"
#include "editor/Unit2.h"
#include "files/WorkFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace brakkel;
using bench::peakKiB;
using bench::ScriptedDialogs;

namespace {

double mib(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::RunFolder folder;
    if (!folder.isValid())
        return 2;
    const QString path = folder.largest();
    std::printf("start: peak %ld KiB\n", peakKiB());

    ScriptedDialogs dialogs(path);
    TForm1 form1;
    TForm2 form2(form1, dialogs);
    if (argc > 1) {
        UndoHistory::Limits limits;
        limits.totalBytes = static_cast<std::size_t>(std::atoi(argv[1])) << 20;
        form2.editor.setHistoryLimits(limits);
    }
    bench::setLargestGrid(form2);
    if (!form2.undohistory1->isChecked())
        form2.undohistory1->trigger();

    form2.laden1->trigger();
    std::printf("loaded: peak %ld KiB\n", peakKiB());

    // Fill and erase every level in turn: whole-level steps, 40 kB each.
    const auto started = std::chrono::steady_clock::now();
    int steps = 0;
    for (int round = 0; round < 3; ++round)
        for (int level = 1; level <= bench::kLevels; ++level) {
            form2.UpDown6->setPosition(level);
            form2.UpDown6Click();
            (round % 2 == 0 ? form2.LevelmitaktiverKachelfllen1 : form2.EraseLevel1)->trigger();
            ++steps;
        }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("history: %d steps recorded in %.2f s, %.1f MiB kept (cap %.0f MiB)\n", steps,
                seconds, mib(form2.editor.history().bytesUsed()),
                mib(form2.editor.history().limits().totalBytes));
    std::printf("history full: peak %ld KiB\n", peakKiB());

    form2.laden1->trigger();
    std::printf("loaded again: peak %ld KiB, history %.1f MiB\n", peakKiB(),
                mib(form2.editor.history().bytesUsed()));
    return 0;
}
