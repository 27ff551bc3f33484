#include "EditorFixture.h"

#include "app/SessionEnd.h"
#include "editor/Recovery.h"
#include "files/WorkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace brakkel;

namespace {

class RecoveryTest : public EditorTest {
protected:
    QTemporaryDir dir;
    RecoveryWriter& recovery() { return *f2().recovery; }

    RecoveryTest() { recovery().folder = workDir(); }

    std::string workDir() const { return QFile::encodeName(dir.path()).toStdString(); }

    // What the timer does a few seconds after a change, without the wait.
    void writeNow() {
        recovery().writeIfChanged();
        recovery().waitForWrite();
    }
    static QByteArray bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return QByteArray::fromStdString(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    static QByteArray bytesOf(const QString& path) {
        return bytesOf(QFile::encodeName(path).toStdString());
    }
    QByteArray recoveryBytes() { return bytesOf(recovery().path()); }
    // The recovery files in the work folder's hidden folder, of every editor.
    QStringList recoveryFiles() const {
        QStringList files;
        const QDir slotFolders(dir.filePath(".recovery"));
        for (const QString& slot : slotFolders.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& file :
                 QDir(slotFolders.filePath(slot)).entryList(QDir::Files | QDir::Hidden))
                files << slot + "/" + file;
        return files;
    }
    // The files of the work folder itself, beside the hidden folder.
    QStringList workFiles() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    void paintDonut(int column, int row, int level = 1) {
        store().cell(level, column, row) = 104;
        form1->changes.levelChanged(level);
    }
    // A new editor, as after a crash of this one (whose lock ends with it).
    void restart() {
        form2.reset();
        form1.reset();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>(*form1, dialogs);
        recovery().folder = workDir();
    }
};

} // namespace

TEST_F(RecoveryTest, WrittenAfterAChangeOnlyWhenTheLevelsetChanged) {
    EXPECT_FALSE(recovery().timer.isActive());
    writeNow();
    EXPECT_TRUE(recoveryFiles().isEmpty()) << "nothing changed yet";

    paintDonut(2, 3);
    EXPECT_TRUE(recovery().timer.isActive());
    EXPECT_GE(recovery().timer.interval(), 1000);
    writeNow();
    const WorkFileContent work = ReadWorkFile(recovery().path(), 30, 24, 50);
    EXPECT_EQ(work.levelField(2, 3), 104);

    // Unchanged since: the timer running out writes nothing.
    std::filesystem::remove(recovery().path());
    writeNow();
    EXPECT_TRUE(recoveryFiles().isEmpty());

    // The next change is written, through the safe save (no temporary file stays), into
    // this editor's own folder; the work folder itself gets nothing.
    paintDonut(4, 3);
    writeNow();
    EXPECT_EQ(ReadWorkFile(recovery().path(), 30, 24, 50).levelField(4, 3), 104);
    ASSERT_EQ(recoveryFiles().size(), 1);
    EXPECT_TRUE(recoveryFiles()[0].endsWith("/RECOVER.LED"));
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(RecoveryTest, FailedWriteKeepsTheEarlierFileAndIsTriedAgain) {
    paintDonut(2, 3);
    writeNow();
    const QByteArray earlier = recoveryBytes();
    ASSERT_FALSE(earlier.isEmpty());

    for (const auto step :
         {SafeSave::Step::Write, SafeSave::Step::Rename, SafeSave::Step::SyncFolder}) {
        recovery().seam =
            SafeSave::Seam::failing([step](SafeSave::Step at) { return at == step ? ENOSPC : 0; });
        paintDonut(5, 5);
        writeNow();
        EXPECT_EQ(recoveryBytes(), earlier);
        EXPECT_EQ(recoveryFiles().size(), 1);
    }
    // No change since the failure, yet the work is written once the disk takes it.
    recovery().seam = {};
    writeNow();
    EXPECT_NE(recoveryBytes(), earlier);
}

// One EIO and a stroke that follows no other change: the timer alone tries again until the
// disk takes the work. Writes that go on failing are told once per run of failures, in a
// box that does not wait.
TEST_F(RecoveryTest, RetriedUntilWrittenAndToldOncePerRunOfFailures) {
    recovery().retryMs = 20;
    recovery().tellAfterMs = 300;
    std::atomic<int> attempts{0};
    std::atomic<bool> failing{true};
    recovery().seam = SafeSave::Seam::failing([&](SafeSave::Step step) {
        if (step != SafeSave::Step::Fsync)
            return 0;
        ++attempts;
        return failing ? EIO : 0;
    });
    auto notices = [&] {
        int n = 0;
        for (const auto& shown : dialogs.shown)
            n += shown.kind == "notice";
        return n;
    };

    paintDonut(2, 3);
    recovery().timer.start(1); // as if the few seconds after the stroke had passed
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices() == 1; }, 10000));
    EXPECT_GE(attempts, 3);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "The unsaved levelset cannot be kept for recovery:\r\n" +
                  QString::fromStdString(InOutError::systemMessage(EIO)) +
                  "\r\n\r\nSave it elsewhere with \"Save Levelset as ...\", on another disk "
                  "if this one is full.");
    EXPECT_EQ(dialogs.shown[0].caption, "LevelEditor");
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);

    // Still failing: tried on, not told again.
    const int before = attempts;
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempts >= before + 20; }, 10000));
    EXPECT_EQ(notices(), 1);
    EXPECT_TRUE(recoveryFiles().isEmpty());

    // The disk recovers: the stroke is written without another change.
    failing = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(recovery().path()); }, 10000));
    EXPECT_EQ(ReadWorkFile(recovery().path(), 30, 24, 50).levelField(2, 3), 104);

    // A new run of failures is told again.
    failing = true;
    paintDonut(3, 3);
    recovery().timer.start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices() == 2; }, 10000));
    recovery().stop();
}

TEST_F(RecoveryTest, MissingFolderDisablesItSilently) {
    recovery().folder = workDir() + "/missing";
    paintDonut(2, 3);
    writeNow();
    recovery().offerRecovery();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RecoveryTest, OfferedAtStartYesRestoresNameAndLevelNoKeepsTheFileAside) {
    const struct {
        const char* what;
        std::string workFileName; // as the crashed editor had it; empty: never saved
        int level;
    } cases[] = {
        {"never saved, level 1", "", 1},
        {"loaded from a file, level 7", "/somewhere/W\xc3\xa4ldchen.LED", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        store().workFileName = c.workFileName;
        f2().UpDown6->setPosition(c.level);
        f2().UpDown6Click();
        paintDonut(2, 3, c.level);
        store().levelName(c.level) = "crashed work";
        writeNow();
        const QDateTime written =
            QFileInfo(QFile::decodeName(recovery().path().c_str())).lastModified();

        restart();
        ASSERT_EQ(store().cell(c.level, 2, 3), 0);
        dialogs.shown.clear();
        dialogs.confirmAnswers = {true};
        recovery().offerRecovery();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, "confirm");
        EXPECT_EQ(dialogs.shown[0].text,
                  "The editor was not closed properly.\r\nRestore the unsaved levelset last "
                  "written on " +
                      written.toString("dd.MM.yyyy HH:mm:ss") + "?");
        EXPECT_EQ(dialogs.shown[0].caption, "Restore levelset");
        EXPECT_EQ(store().cell(c.level, 2, 3), 104);
        EXPECT_EQ(f2().CurrentLevel(), c.level);
        EXPECT_EQ(f2().Edit26->text(), "crashed work");
        EXPECT_EQ(store().workFileName, c.workFileName);
        EXPECT_EQ(f2().speichern2->isEnabled(), !c.workFileName.empty());
        EXPECT_TRUE(dialogs.errors().isEmpty());

        // The restored file is this editor's now: not offered to another start, and gone
        // with a clean quit.
        restart();
        dialogs.shown.clear();
        dialogs.confirmAnswers = {false};
        ASSERT_EQ(recoveryFiles().size(), 1);
        const std::optional<std::time_t> changed =
            recoveredPlace(
                QFile::encodeName(dir.filePath(".recovery/" + recoveryFiles()[0])).toStdString())
                .lastChanged;
        ASSERT_TRUE(changed);
        recovery().offerRecovery();
        ASSERT_EQ(dialogs.shown.size(), 1u) << "the crash of the restoring editor left it";

        // No: the file is kept in the work folder under the time its work was last changed
        // and not offered again.
        const QString kept = "RECOVER-" +
                             QDateTime::fromSecsSinceEpoch(*changed).toString("yyyyMMdd-HHmmss") +
                             ".LED";
        EXPECT_TRUE(workFiles().contains(kept)) << workFiles().join(" ").toStdString();
        EXPECT_TRUE(recoveryFiles().isEmpty());
        recovery().offerRecovery();
        EXPECT_EQ(dialogs.shown.size(), 1u);
        for (const QString& file : workFiles())
            QFile::remove(dir.filePath(file));
    }
}

// Restored after starting with another file: "Save levelset" writes the restored work to
// the file it came from, never into the file opened at start.
TEST_F(RecoveryTest, SaveAfterARestoreWritesToTheRestoredWorksOwnFile) {
    const QString a = dir.filePath("a.LED");
    const QString b = dir.filePath("b.LED");
    f2().SaveWorkFile(b);
    const QByteArray bBytes = bytesOf(b);
    f2().SaveWorkFile(a);
    f2().OpenLevelset(a);
    paintDonut(2, 3);
    writeNow();

    restart();
    f2().OpenLevelset(b);
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    f2().speichern2->trigger();
    EXPECT_EQ(bytesOf(b), bBytes);
    EXPECT_EQ(ReadWorkFile(QFile::encodeName(a).toStdString(), 30, 24, 50).levelField(2, 3), 104);
}

// Two editors on one work folder: each writes its own file, a start offers only the file of
// an editor that is gone, and a clean quit removes only the quitting editor's own file,
// never the designer's levelset called RECOVER.LED.
TEST_F(RecoveryTest, EachEditorKeepsItsOwnFileAndOffersOnlyThoseOfGoneEditors) {
    QFile designers(dir.filePath("RECOVER.LED"));
    ASSERT_TRUE(designers.open(QIODevice::WriteOnly));
    designers.write("the designer's own\r\n");
    designers.close();

    paintDonut(2, 3);
    writeNow(); // the first editor, which runs on

    FakeDialogs otherDialogs;
    TForm1 otherForm1;
    TForm2 other(otherForm1, otherDialogs);
    other.recovery->folder = workDir();
    otherForm1.store.cell(1, 9, 9) = 104;
    otherForm1.changes.levelChanged(1);
    other.recovery->writeIfChanged();
    other.recovery->waitForWrite();
    EXPECT_EQ(recoveryFiles().size(), 2);
    EXPECT_NE(other.recovery->path(), recovery().path());

    // A third editor starting now finds both editors running: nothing to offer.
    {
        FakeDialogs thirdDialogs;
        TForm1 thirdForm1;
        TForm2 third(thirdForm1, thirdDialogs);
        third.recovery->folder = workDir();
        third.recovery->offerRecovery();
        EXPECT_TRUE(thirdDialogs.shown.empty());
    }

    // The first editor is killed; the other quits cleanly: its own file goes, the killed
    // one's stays and is offered at the next start.
    const std::string killedFile = recovery().path();
    restart();
    other.recovery->remove();
    EXPECT_EQ(recoveryFiles().size(), 1);
    EXPECT_TRUE(std::filesystem::exists(killedFile));
    EXPECT_EQ(bytesOf(dir.filePath("RECOVER.LED")), "the designer's own\r\n");
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(store().cell(1, 2, 3), 104);
}

// Leaving when the last-work file cannot be written (a read-only file, a failing disk)
// writes the recovery file at once, with the stroke made a moment before.
TEST_F(RecoveryTest, QuitWhoseLastWorkFailsWritesTheRecoveryFileAtOnceAndLeavesIt) {
    editorSeams(f2()).files = SafeSave::Seam::failing([](SafeSave::Step) { return EROFS; });
    paintDonut(2, 3);
    writeNow();
    paintDonut(6, 6); // within the few seconds before the next write
    f2().SaveLastWorkAndQuit();
    ASSERT_EQ(recoveryFiles().size(), 1);
    const WorkFileContent work = ReadWorkFile(
        QFile::encodeName(dir.filePath(".recovery/" + recoveryFiles()[0])).toStdString(), 30, 24,
        50);
    EXPECT_EQ(work.levelField(2, 3), 104);
    EXPECT_EQ(work.levelField(6, 6), 104);
}

TEST_F(RecoveryTest, RestoredInTheGridAndLevelCountItWasWrittenWith) {
    f2().UpDown3->setPosition(20);
    f2().UpDown3Click();
    f2().UpDown7->setPosition(40);
    f2().UpDown7Click();
    store().cell(40, 19, 23) = 304;
    form1->changes.levelChanged(40);
    writeNow();
    const std::string written = recovery().path();

    restart();
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(f2().MaxLevels(), 40);
    EXPECT_EQ(store().columnCount, 20);
    EXPECT_EQ(f2().UpDown3->position(), 20);
    EXPECT_EQ(store().cell(40, 19, 23), 304);

    // A file that is no work file shows the error, changes nothing and is kept aside.
    restart();
    QFile broken(QFile::decodeName(written.c_str()));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("x\r\n");
    broken.close();
    restart(); // the editor that restored it is gone
    f2().UpDown7->setPosition(40);
    f2().UpDown7Click();
    store().cell(40, 19, 23) = 304;
    dialogs.shown.clear();
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(f2().MaxLevels(), 40);
    EXPECT_EQ(store().cell(40, 19, 23), 304);
    EXPECT_TRUE(recoveryFiles().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({"RECOVER-*.LED"}, QDir::Files).size(), 1);
}

// A work folder whose name is no UTF-8 (a program folder named in another encoding): its
// recovery file is offered and restored, not set aside as unreadable.
TEST_F(RecoveryTest, RestoredFromAWorkFolderNamedInAnotherEncoding) {
    const std::string work = QFile::encodeName(dir.path()).toStdString() + "/Arbeit-\xe4\xf6\xfc";
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    recovery().folder = work;
    paintDonut(2, 3);
    writeNow();

    restart();
    recovery().folder = work;
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(store().cell(1, 2, 3), 104);
    // Not set aside as RECOVER-<date>-<time>.LED: the file is this editor's own now.
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(work))
        files += entry.path().filename().string() + " ";
    EXPECT_EQ(files, ".recovery ");
    EXPECT_FALSE(bytesOf(recovery().path()).isEmpty());
    form2.reset();
    form1.reset();
    std::filesystem::remove_all(work);
}

// Told to end (a signal, the session) while the question is open: the file waits for the
// next start, neither removed by the leaving nor put aside as declined.
TEST_F(RecoveryTest, LeavingWhileAskingKeepsTheFileForTheNextStart) {
    struct EndingDialogs : FakeDialogs {
        std::function<void()> duringConfirm;
        bool confirm(const QString& text, const QString& caption) override {
            duringConfirm();
            return FakeDialogs::confirm(text, caption);
        }
    } ending;
    paintDonut(2, 3);
    writeNow();
    const QByteArray earlier = recoveryBytes();
    const QStringList files = recoveryFiles();

    form2.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>(*form1, ending);
    recovery().folder = workDir();
    ending.confirmAnswers = {false};
    ending.duringConfirm = [&] { f2().SaveLastWorkAndQuit(); };
    recovery().offerRecovery();
    EXPECT_EQ(recoveryFiles(), files);
    EXPECT_EQ(bytesOf(dir.filePath(".recovery/" + files[0])), earlier);
    EXPECT_TRUE(workFiles().isEmpty());
    form2.reset();
    form1.reset();
}

TEST(SessionEnd, SignalsReachTheEventLoopAndLeaveOnce) {
    int left = 0;
    {
        SessionEnd end([&] { ++left; });
        ASSERT_GE(end.signalDescriptor(), 0);
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        EXPECT_EQ(left, 0) << "nothing runs inside the signal";
        for (int waited = 0; left == 0 && waited < 5000; waited += 10)
            QTest::qWait(10);
        EXPECT_EQ(left, 1);
        ::raise(SIGINT);
        QTest::qWait(50);
        EXPECT_EQ(left, 1);
    }
}

// The work folder goes away while the editor runs: the next write makes it again. Where it
// cannot be made (a plain file stands in its place), the writes fail as on a full disk: tried
// again, and told once, with the reason.
TEST_F(RecoveryTest, AWorkFolderRemovedWhileRunningIsMadeAgainOrToldAsAFailedWrite) {
    const std::string folder = workDir() + "/LevelsInProgress";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder.c_str())));
    recovery().folder = folder;
    paintDonut(2, 3);
    writeNow();
    ASSERT_FALSE(recovery().path().empty());

    ASSERT_TRUE(std::filesystem::remove_all(folder) > 0);
    paintDonut(3, 3);
    writeNow();
    ASSERT_TRUE(std::filesystem::exists(recovery().path()));
    EXPECT_EQ(ReadWorkFile(recovery().path(), 30, 24, 50).levelField(3, 3), 104);
    EXPECT_TRUE(dialogs.shown.empty());

    recovery().retryMs = 20;
    recovery().tellAfterMs = 200;
    ASSERT_TRUE(std::filesystem::remove_all(folder) > 0);
    std::ofstream(folder) << "a file where the folder was";
    paintDonut(4, 3);
    recovery().timer.start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 10000));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "notice");
    EXPECT_EQ(dialogs.shown[0].text, RecoveryWriter::failureText(QString::fromStdString(
                                         InOutError::systemMessage(ENOTDIR))));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
    recovery().stop();
}
