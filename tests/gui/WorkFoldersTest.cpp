// Where the editor keeps its files: beside the program when its work folder is there,
// otherwise in the user's own data folder; and every command follows the choice.
#include "EditorFixture.h"

#include "app/WorkFolders.h"
#include "editor/Recovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using brakkel::FileDialog;
using brakkel::WorkFolders;

namespace {

TEST(WorkFoldersChoice, BesideTheProgramOnlyWhenItsWorkFolderIsThere) {
    struct Case {
        const char* name;
        const char* besideProgram; // what lies beside the program: "dir", "file" or nothing
        bool expectBeside;
    };
    const Case cases[] = {
        {"work folder beside the program", "dir", true},
        {"nothing beside the program (installed)", nullptr, false},
        {"a plain file of that name beside the program", "file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case: the data folder does not exist yet, so finding it afterwards
        // shows that chooseWorkFolders() made it.
        QTemporaryDir root;
        const QString program = root.filePath("bin");
        const QString data = root.filePath("home/.local/share/LevelEditor");
        ASSERT_TRUE(QDir().mkpath(program));
        const QString besideWork = program + "/LevelsInProgress";
        // QByteArray compares the text, where == on the plain pointers would compare addresses.
        // The null test keeps the empty case out of both branches.
        if (c.besideProgram && QByteArray(c.besideProgram) == "dir") {
            ASSERT_TRUE(QDir().mkpath(besideWork));
        }
        if (c.besideProgram && QByteArray(c.besideProgram) == "file") {
            QFile file(besideWork);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }

        const WorkFolders chosen = brakkel::chooseWorkFolders(program, data);
        const QString base = c.expectBeside ? program : data;
        // The work folder alone decides for both paths, so Levels is expected beside the program
        // even though it does not exist there.
        EXPECT_EQ(chosen.work, QDir::toNativeSeparators(base + "/LevelsInProgress"));
        EXPECT_EQ(chosen.levels, QDir::toNativeSeparators(base + "/Levels"));
        // Only the data folder is created; a program folder is left as it was.
        EXPECT_EQ(QFileInfo(data + "/LevelsInProgress").isDir(), !c.expectBeside);
        EXPECT_EQ(QFileInfo(data + "/Levels").isDir(), !c.expectBeside);
        EXPECT_FALSE(QFileInfo::exists(program + "/Levels"));
    }
}

class WorkFoldersTest : public EditorTest {
protected:
    QTemporaryDir dir;
    // Its paths come from dir, so it must stay declared after dir: members are initialised in
    // declaration order.
    WorkFolders folders{dir.filePath("data/LevelsInProgress"), dir.filePath("data/Levels")};

    WorkFoldersTest() {
        // The folders are handed over without chooseWorkFolders(), so they have to be created
        // here.
        QDir().mkpath(folders.work);
        QDir().mkpath(folders.levels);
        f2().useWorkFolders(folders);
    }
    // The folder the dialog of a menu item starts in; the dialog is cancelled.
    QString startFolder(QAction* item) {
        // nullopt cancels the dialog. The answer must be used up afterwards: if the item opened no
        // dialog, the last entry of dialogsRun could belong to an earlier call.
        dialogs.fileAnswers.push_back(std::nullopt);
        item->trigger();
        EXPECT_TRUE(dialogs.fileAnswers.empty()) << item->text().toStdString();
        return dialogs.dialogsRun.empty() ? QString() : dialogs.dialogsRun.back().initialDir;
    }
};

TEST_F(WorkFoldersTest, DialogsLastWorkAndRecoveryUseTheChosenFolders) {
    EXPECT_EQ(f2().WorkFolder(), folders.work);
    EXPECT_EQ(f2().LevelsFolder(), folders.levels);
    for (QAction* item :
         {f2().laden1, f2().speichern1, f2().einzelnenLevelladen1, f2().einzelnenLevelspeichern1})
        EXPECT_EQ(startFolder(item), folders.work) << item->text().toStdString();
    EXPECT_EQ(startFolder(f2().finalesLevelsetmitLevelInfospeichern16Bit1), folders.levels);
    store().cell(1, 0, 0) = 104;
    // The cell was written straight into the store, so the change is reported by hand to give
    // writeIfChanged() something to write.
    form1->changes.levelChanged(1);
    f2().recovery->writeIfChanged();
    f2().recovery->waitForWrite();
    // The recovery path is a std::string of file name bytes, so the folder is encoded the same way
    // before the two are compared.
    EXPECT_TRUE(f2().recovery->path().starts_with(QFile::encodeName(folders.work).toStdString() +
                                                  "/.recovery/"))
        << f2().recovery->path();

    f2().show();
    f2().Beenden1->trigger();
    // Leaving through the menu must put the last work into the chosen folder, and without showing
    // a message.
    EXPECT_TRUE(QFileInfo::exists(folders.work + "/LASTWORK.LED"));
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace
