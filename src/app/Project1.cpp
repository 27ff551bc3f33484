#include "app/Dialogs.h"
#include "app/FirstFrame.h"
#include "app/SessionEnd.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editor/Recovery.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    // Before the toolkit starts threads of its own, which would inherit open signals.
    brakkel::SessionEnd::blockEndSignals();
    QApplication app(argc, argv);
    // The name the desktop files the program under (WM_CLASS). No display name: the toolkit
    // would append it to every window title, and the titles are exactly as designed.
    QApplication::setApplicationName("LevelEditor");

    brakkel::QtDialogs dialogs;
    TForm1 form1; // the main window
    TForm2 form2(form1, dialogs);
    // The end of the desktop session and the signals that end a process leave as "Quit" does.
    brakkel::SessionEnd sessionEnd([&form2] { form2.SaveLastWorkAndQuit(); });
    brakkel::quitAfterFirstFrameIfAsked(form1);

    form1.show();
    form1.activateWindow();
    // The canvas window's activation shows the editor window; where the window system never
    // activates it, show the editor window anyway once the loop runs.
    QTimer::singleShot(0, &form1, [&form1] { form1.FormActivate(); });
    // A levelset named on the command line opens once both windows are up, so that an error
    // box about it has a window to stand over. Then the work of a run that did not end
    // cleanly is offered back: restoring it replaces what was opened (still on its disk),
    // while the other order would let the opened file overwrite the recovery file.
    QTimer::singleShot(0, &form2, [&form2] {
        form2.OpenStartFile(QApplication::arguments().mid(1));
        form2.recovery->offerRecovery();
    });
    return app.exec();
}
