// The editor's start, as src/app/Project1.cpp makes it, with a work file loaded through
// "Load levelset" before the first frame: the level count is set first, as a designer sets
// it before loading a set of that many levels. Run with BRAKKEL_QUIT_AFTER_FIRST_FRAME=1,
// it ends after the first frame, so that bench/compare.sh can time the start with the
// largest levelset the window holds (500 levels of 30 x 24).
//
//   editor_first_frame [FILE.LED LEVELS]

#include "app/Dialogs.h"
#include "app/FirstFrame.h"
#include "app/Unit1.h"
#include "editor/Controls.h"
#include "editor/Unit2.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {
// Answers the open dialog with the file to load; everything else as the editor does.
class LoadingDialogs : public brakkel::QtDialogs {
public:
    explicit LoadingDialogs(QString file) : file_(std::move(file)) {}
    using brakkel::QtDialogs::execute;
    bool execute(brakkel::FileDialog& dialog) override {
        dialog.fileName = file_;
        return true;
    }

private:
    QString file_;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("LevelEditor");
    QApplication::setApplicationDisplayName("LevelEditor");

    LoadingDialogs dialogs(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    TForm1 form1;
    TForm2 form2(form1, dialogs);
    brakkel::quitAfterFirstFrameIfAsked(form1);
    if (argc > 2) {
        try {
            form2.UpDown7->setPosition(std::atoi(argv[2]));
            form2.UpDown7Click();
            form2.laden1Click();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
            return 1;
        }
    }

    form1.show();
    form1.activateWindow();
    QTimer::singleShot(0, &form1, [&form1] { form1.FormActivate(); });
    return app.exec();
}
