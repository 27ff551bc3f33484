// A load never discards changed work: the levelset it replaces is kept in the work folder.
#include "EditorFixture.h"

#include "app/WorkFolders.h"
#include "files/WorkFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

using namespace brakkel;

namespace {

class ReplacedWorkTest : public EditorTest {
protected:
    QTemporaryDir work;
    QTemporaryDir elsewhere;

    ReplacedWorkTest() { restart(); }

    void restart() {
        form2.reset();
        form1.reset();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>(*form1, dialogs);
        editorSeams(f2()).workFolder = QFile::encodeName(work.path()).toStdString();
    }
    QStringList replaced() const {
        return QDir(work.path()).entryList({"REPLACED-*.LED"}, QDir::Files);
    }
    // A ladder on level 1, as a stroke reports it.
    void drawLadder() {
        store().cell(1, 5, 5) = 4;
        form1->changes.levelChanged(1);
    }
    void loadLevelset(const QString& path) {
        dialogs.fileAnswers = {path};
        f2().laden1->trigger();
    }
};

} // namespace

TEST_F(ReplacedWorkTest, KeptWhenChangedSinceLoadedSavedOrStartedAndOnlyThen) {
    const QString other = elsewhere.filePath("other.LED");
    f2().SaveWorkFile(other); // an empty levelset to load
    const struct {
        const char* what;
        std::function<void()> before;
        bool kept;
    } cases[] = {
        {"just started", [] {}, false},
        {"a ladder drawn", [&] { drawLadder(); }, true},
        {"drawn, then saved as",
         [&] {
             drawLadder();
             dialogs.fileAnswers = {elsewhere.filePath("saved")};
             f2().speichern1->trigger();
         },
         false},
        {"drawn, saved, drawn again",
         [&] {
             drawLadder();
             dialogs.fileAnswers = {elsewhere.filePath("saved")};
             f2().speichern1->trigger();
             store().cell(1, 6, 6) = 4;
             form1->changes.levelChanged(1);
         },
         true},
        {"loaded", [&] { loadLevelset(other); }, false},
        {"loaded, then drawn",
         [&] {
             loadLevelset(other);
             drawLadder();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        for (const QString& file : QDir(work.path()).entryList(QDir::Files))
            QFile::remove(work.filePath(file));
        c.before();
        loadLevelset(other);
        EXPECT_TRUE(dialogs.errors().isEmpty());
        EXPECT_EQ(store().cell(1, 5, 5), 0) << "the load took place";
        ASSERT_EQ(replaced().size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_TRUE(QRegularExpression("^REPLACED-\\d{8}-\\d{6}\\.LED$")
                            .match(replaced()[0])
                            .hasMatch());
            EXPECT_EQ(ReadWorkFile(QFile::encodeName(work.filePath(replaced()[0])).toStdString(),
                                   30, 24, 50)
                          .levelField(5, 5),
                      4);
        }
    }
}

// Where the changed levelset cannot be kept, the load does not take place: the designer sees
// why and still has the work.
TEST_F(ReplacedWorkTest, ALoadThatCannotKeepTheChangedWorkStops) {
    const QString other = elsewhere.filePath("other.LED");
    f2().SaveWorkFile(other);
    drawLadder();
    editorSeams(f2()).files = SafeSave::Seam::failing(
        [](SafeSave::Step step) { return step == SafeSave::Step::Write ? ENOSPC : 0; });
    loadLevelset(other);
    EXPECT_EQ(dialogs.errors(), QStringList({"Zu wenig Speicherplatz."}));
    EXPECT_EQ(store().cell(1, 5, 5), 4);
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The work folder removed while the editor runs: a stroke, `rm -rf LevelsInProgress`, another
// stroke, Ctrl+O on a file elsewhere. The folder is made again and keeps both strokes; where
// it cannot be made again (a plain file now stands in its place), the load stops with the
// error and the levelset stays as it was.
TEST_F(ReplacedWorkTest, AWorkFolderRemovedWhileTheEditorRunsIsMadeAgainOrTheLoadStops) {
    QTemporaryDir home;
    const QString folder = home.filePath("LevelsInProgress");
    const QString other = elsewhere.filePath("other.LED");
    f2().SaveWorkFile(other); // an empty levelset to load
    for (const bool fileInItsPlace : {false, true}) {
        SCOPED_TRACE(fileInItsPlace ? "a file in its place" : "removed");
        restart();
        editorSeams(f2()).workFolder.clear();
        ASSERT_TRUE(QDir().mkpath(folder));
        f2().useWorkFolders(foldersIn(home.path()));

        drawLadder();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        if (fileInItsPlace) {
            QFile stone(folder);
            ASSERT_TRUE(stone.open(QIODevice::WriteOnly));
        }
        store().cell(1, 6, 6) = 300;
        form1->changes.levelChanged(1);
        loadLevelset(other);

        if (fileInItsPlace) {
            EXPECT_EQ(dialogs.errors(), QStringList({"Ungültiger Dateiname."}));
            EXPECT_EQ(store().cell(1, 5, 5), 4);
            EXPECT_EQ(store().cell(1, 6, 6), 300);
            EXPECT_TRUE(f2().LevelsetChanged());
            QFile::remove(folder);
            continue;
        }
        EXPECT_TRUE(dialogs.errors().isEmpty());
        EXPECT_EQ(store().cell(1, 5, 5), 0) << "the load took place";
        const QStringList kept = QDir(folder).entryList({"REPLACED-*.LED"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        const WorkFileContent content = ReadWorkFile(
            QFile::encodeName(QDir(folder).filePath(kept[0])).toStdString(), 30, 24, 50);
        EXPECT_EQ(content.levelField(5, 5), 4);
        EXPECT_EQ(content.levelField(6, 6), 300);
        dialogs.shown.clear();
    }
}
