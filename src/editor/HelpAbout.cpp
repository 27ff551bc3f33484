// The manual that replaces the panel until a key is pressed, the about box and the status
// switch of the canvas title.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QUrl>

using namespace brakkel;

namespace {

// Trailing blanks are part of the text.
const char* const kManual[] = {
    "With this editor you can create your own levels for Brakkel - oskel edition.",
    "",
    "The editor works like a paint program. You simply choose an item and draw it on the level "
    "surface.",
    "To choose an item: click on it. The items in the first row are the 'background'- items and "
    "the items in the ",
    "second row are the foreground things. A foreground item can be placed on a background item. "
    "So two items ",
    "can exists at the same place!",
    "",
    "To make a valid level you have to:",
    "  - draw only one Nubo",
    "  - draw one or more opponents (but not more than 15)",
    "  - place one or more donuts",
    "  - place between one and 10 reborn-fields (the red cubes called Phoenix)",
    "  - place between one or ten goals",
    "  - do NOT enable more random coins than you have put '?'",
    "",
    "After you have created your levelset you have to finalize it, to make it ready for playing. "
    "Click on 'FINAL ",
    "LEVELSET' and 'CREATE AND SAVE FINAL LEVELSET'. Type in a name for this set and save it! A "
    "levelset ",
    "will contain the levels from 1 to the actual level (up to 50).",
    "",
    "VERY IMPORTANT: Do NOT (!!) rename the levelset after you have created it because it is "
    "protected with a ",
    "checksum and this checksum also contains the levelname!  ",
    "",
    "Press any key to return to the editor...",
};

const char* const kAbout[] = {
    "** Brakkel **",
    "Editor for Oskel version   ",
    "",
    "Version 1.0",
    "",
    "Author: the Brakkel level editor project",
    "E-mail: editor@example.org",
    "Web: https://www.example.org/brakkel",
};

QString joinLines(const auto& lines, const QString& separator) {
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list.join(separator);
}

} // namespace

void TForm2::howtouse1Click() {
    // Only the five menus go dark; their items keep their own states for the way back.
    for (QMenu* menu : topMenus())
        menu->menuAction()->setEnabled(false);
    const QString manual = joinLines(kManual, QStringLiteral("\n"));
    if (Memo1->toPlainText() != manual)
        Memo1->setPlainText(manual);
    Memo1->show();
    Panel1->hide();
}

void TForm2::FormKeyDown(QKeyEvent* event) {
    if (Memo1->isHidden()) {
        if (event && event->key() == Qt::Key_Escape)
            Form1.CancelTool();
        return;
    }
    Memo1->hide();
    Panel1->show();
    for (QMenu* menu : topMenus())
        menu->menuAction()->setEnabled(true);
}

QString TForm2::UserGuidePath() {
    // Installed: <prefix>/bin/LevelEditor and <prefix>/share/doc/<package>/README.md.
    const QDir program(QCoreApplication::applicationDirPath());
    const QString installed =
        program.filePath(QStringLiteral("../share/doc/brakkel-level-editor/README.md"));
    if (QFileInfo(installed).isFile())
        return QFileInfo(installed).canonicalFilePath();
#ifdef BRAKKEL_SOURCE_README
    // A build folder: the README of the sources it was built from.
    if (QFileInfo(QStringLiteral(BRAKKEL_SOURCE_README)).isFile())
        return QStringLiteral(BRAKKEL_SOURCE_README);
#endif
    return {};
}

void TForm2::UserGuide1Click() {
    const QString guide = UserGuidePath();
    if (guide.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        dialogs.message(QStringLiteral("The user guide (README.md) cannot be opened%1.")
                            .arg(guide.isEmpty() ? QString() : QStringLiteral(": ") + guide),
                        QStringLiteral("User guide"), MessageIcon::Warning);
}

void TForm2::about1Click() {
    dialogs.message(joinLines(kAbout, QStringLiteral("\r\n")), QStringLiteral("Information"),
                    MessageIcon::Information);
}

void TForm2::showstatus1Click() {
    // The menu item is checkable: the trigger that runs this handler has already toggled
    // its check mark, once. Draw a frame now so that the canvas title follows at once.
    Form1.DXTimer1Timer();
}
