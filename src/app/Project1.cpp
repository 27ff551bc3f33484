#include "app/Dialogs.h"
#include "app/FirstFrame.h"
#include "app/Unit1.h"
#include "app/Unit2.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("LevelEditor");
    QApplication::setApplicationDisplayName("LevelEditor");

    brakkel::QtDialogs dialogs;
    TForm1 form1; // the main window
    TForm2 form2(form1, dialogs);
    brakkel::quitAfterFirstFrameIfAsked(form1);

    form1.show();
    form1.activateWindow();
    // The canvas window's activation shows the editor window; where the window system never
    // activates it, show the editor window anyway once the loop runs.
    QTimer::singleShot(0, &form1, [&form1] { form1.FormActivate(); });
    return app.exec();
}
