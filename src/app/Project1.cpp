#include "app/Dialogs.h"
#include "app/FirstFrame.h"
#include "app/SessionEnd.h"
#include "app/Unit1.h"
#include "app/WorkFolders.h"
#include "editor/Recovery.h"
#include "editor/Unit2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kHelp =
    "Usage: LevelEditor [FILE]\n"
    "The Brakkel level editor. FILE, a levelset work file (.LED), is opened at start.\n"
    "\n"
    "  --help     Shows this help.\n"
    "  --version  Shows the version.\n"
    "\n"
    "Work files, the last work (LASTWORK.LED) and the recovery file are kept in the folder\n"
    "LevelsInProgress, final levelsets in Levels: beside the program when LevelsInProgress\n"
    "exists there, otherwise in the user's data folder (${XDG_DATA_HOME:-~/.local/share}/\n"
    "LevelEditor), where they are created at the first start.\n";

// --help and --version alone on the command line answer without a display; any other
// argument is a file to open.
bool answeredOption(int argc, char* argv[]) {
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("LevelEditor %s\n", BRAKKEL_VERSION);
        return true;
    }
    return false;
}

// A window manager that takes the screen after the editor's windows are up (the editor
// started first, as a session may start both) hands the focus to no window as it starts. The
// editor, then no longer the active application, draws no frame, and the canvas would go on
// naming the cell of the start until the first click. So when the canvas window was first
// active without a frame around it and then loses the activation, it asks for it again, once,
// as soon as a manager has framed it; the manager decides, as it does for any such request.
void askAgainOnceFramed(TForm1& form1) {
    enum class Start { Unknown, Framed, Unframed };
    struct State {
        Start start = Start::Unknown;
        QElapsedTimer sinceLost;
    };
    auto state = std::make_shared<State>();
    auto* poll = new QTimer(&form1);
    poll->setInterval(100);
    auto framed = [&form1] {
        const QWindow* window = form1.windowHandle();
        return window && !window->frameMargins().isNull();
    };
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, poll,
                     [poll, state, framed](Qt::ApplicationState now) {
                         if (now == Qt::ApplicationActive) {
                             if (state->start == Start::Unknown)
                                 state->start = framed() ? Start::Framed : Start::Unframed;
                             // A manager framed it first, or gave the focus back.
                             if (state->start == Start::Framed || poll->isActive())
                                 poll->deleteLater();
                             return;
                         }
                         if (state->start == Start::Unframed && !poll->isActive()) {
                             state->sinceLost.start();
                             poll->start();
                         }
                     });
    QObject::connect(poll, &QTimer::timeout, &form1, [&form1, poll, state, framed] {
        // Not for ever: a display without a manager may stay so.
        constexpr qint64 kLongestWait = 30'000;
        const bool nowFramed = framed();
        if (nowFramed)
            form1.activateWindow();
        if (nowFramed || state->sinceLost.elapsed() > kLongestWait)
            poll->deleteLater();
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (answeredOption(argc, argv))
        return 0;
    // Before the toolkit starts threads of its own, which would inherit open signals.
    brakkel::SessionEnd::blockEndSignals();
    QApplication app(argc, argv);
    // The name the desktop files the program under (WM_CLASS). No display name: the toolkit
    // would append it to every window title, and the titles are exactly as designed.
    QApplication::setApplicationName("LevelEditor");
    // The toolkit's painter hands the lines of any larger fill or blend to the shared thread
    // pool and waits for them: on a machine with many cores every scroll bar and canvas paint
    // then wakes a dozen threads, which costs far more than the lines themselves. One helper
    // keeps the split but wakes one thread at most. The editor runs nothing of its own there.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    brakkel::QtDialogs dialogs;
    TForm1 form1; // the main window
    TForm2 form2(form1, dialogs);
    form2.useWorkFolders(brakkel::chooseWorkFolders(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    // The end of the desktop session and the signals that end a process leave as "Quit" does.
    brakkel::SessionEnd sessionEnd([&form2] { form2.SaveLastWorkAndQuit(); });
    brakkel::quitAfterFirstFrameIfAsked(form1);

    form1.show();
    form1.activateWindow();
    askAgainOnceFramed(form1);
    // The canvas window's activation shows the editor window; where the window system never
    // activates it, show the editor window anyway once the loop runs.
    QTimer::singleShot(0, &form1, [&form1] { form1.FormActivate(); });
    // A levelset named on the command line opens once both windows are up, so that an error
    // box about it has a window to stand over. Then the work of a run that did not end
    // cleanly is offered back: restoring it replaces what was opened (still on its disk),
    // while the other order would let the opened file overwrite the recovery file.
    // The name goes by its bytes, as the command line gave them (the toolkit took its own
    // options out of argv already): a name that is no UTF-8 opens too.
    const std::string startFile = argc > 1 ? argv[1] : "";
    QTimer::singleShot(0, &form2, [&form2, startFile] {
        form2.OpenStartPath(startFile);
        form2.recovery->offerRecovery();
    });
    return app.exec();
}
