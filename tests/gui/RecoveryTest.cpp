#include "EditorFixture.h"

#include "app/SessionEnd.h"
#include "editor/Recovery.h"
#include "files/WorkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace brakkel;

namespace {

class RecoveryTest : public EditorTest {
protected:
    QTemporaryDir dir;
    RecoveryFile& recovery() { return *f2().recovery; }

    RecoveryTest() { recovery().folder = dir.path(); }

    // What the timer does a few seconds after a change, without the wait.
    void writeNow() {
        recovery().writeIfChanged();
        recovery().waitForWrite();
    }
    QByteArray recoveryBytes() const {
        QFile file(dir.filePath("RECOVER.LED"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void paintDonut(int column, int row) {
        store().cell(1, column, row) = 104;
        form1->changes.levelChanged(1);
    }
};

} // namespace

TEST_F(RecoveryTest, WrittenAfterAChangeOnlyWhenTheLevelsetChanged) {
    EXPECT_FALSE(recovery().timer.isActive());
    writeNow();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("RECOVER.LED"))) << "nothing changed yet";

    paintDonut(2, 3);
    EXPECT_TRUE(recovery().timer.isActive());
    EXPECT_GE(recovery().timer.interval(), 1000);
    writeNow();
    const WorkFileContent work =
        ReadWorkFile(QFile::encodeName(dir.filePath("RECOVER.LED")).toStdString(), 30, 24, 50);
    EXPECT_EQ(work.levelField(2, 3), 104);

    // Unchanged since: the timer running out writes nothing.
    QFile::remove(dir.filePath("RECOVER.LED"));
    writeNow();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("RECOVER.LED")));

    // The next change is written, through the safe save (no temporary file stays).
    paintDonut(4, 3);
    writeNow();
    EXPECT_EQ(ReadWorkFile(QFile::encodeName(dir.filePath("RECOVER.LED")).toStdString(), 30, 24, 50)
                  .levelField(4, 3),
              104);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"RECOVER.LED"}));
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
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"RECOVER.LED"}));
    }
    // No change since the failure, yet the work is written once the disk takes it.
    recovery().seam = {};
    writeNow();
    EXPECT_NE(recoveryBytes(), earlier);
}

TEST_F(RecoveryTest, MissingFolderDisablesItSilently) {
    recovery().folder = dir.filePath("missing");
    paintDonut(2, 3);
    writeNow();
    recovery().offerRecovery();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RecoveryTest, OfferedAtStartYesRestoresWithoutANameNoKeepsTheFileAside) {
    paintDonut(2, 3);
    store().levelName(1) = "crashed work";
    writeNow();
    const QDateTime written = QFileInfo(dir.filePath("RECOVER.LED")).lastModified();

    // A fresh editor, as after the crash.
    form2.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>(*form1, dialogs);
    recovery().folder = dir.path();
    ASSERT_EQ(store().cell(1, 2, 3), 0);

    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");
    EXPECT_EQ(dialogs.shown[0].text,
              "The editor was not closed properly.\r\nRestore the unsaved levelset last written "
              "on " +
                  written.toString("dd.MM.yyyy HH:mm:ss") + "?");
    EXPECT_EQ(dialogs.shown[0].caption, "Restore levelset");
    EXPECT_EQ(store().cell(1, 2, 3), 104);
    EXPECT_EQ(f2().Edit26->text(), "crashed work");
    EXPECT_EQ(f2().CurrentLevel(), 1);
    EXPECT_TRUE(store().workFileName.empty());
    EXPECT_FALSE(f2().speichern2->isEnabled());
    EXPECT_TRUE(dialogs.errors().isEmpty());

    // No: the file is kept under its time and not offered again.
    dialogs.shown.clear();
    dialogs.confirmAnswers = {false};
    recovery().offerRecovery();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const QString kept = "RECOVER-" + written.toString("yyyyMMdd-HHmmss") + ".LED";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({kept}));
    recovery().offerRecovery();
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(RecoveryTest, RestoredInTheGridAndLevelCountItWasWrittenWith) {
    f2().UpDown3->setPosition(20);
    f2().UpDown3Click();
    f2().UpDown7->setPosition(40);
    f2().UpDown7Click();
    store().cell(40, 19, 23) = 304;
    form1->changes.levelChanged(40);
    writeNow();

    form2.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>(*form1, dialogs);
    recovery().folder = dir.path();
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(f2().MaxLevels(), 40);
    EXPECT_EQ(store().columnCount, 20);
    EXPECT_EQ(f2().UpDown3->position(), 20);
    EXPECT_EQ(store().cell(40, 19, 23), 304);

    // A file that is no work file shows the error, changes nothing and is kept aside.
    QFile broken(dir.filePath("RECOVER.LED"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("x\r\n");
    broken.close();
    dialogs.shown.clear();
    dialogs.confirmAnswers = {true};
    recovery().offerRecovery();
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(f2().MaxLevels(), 40);
    EXPECT_EQ(store().cell(40, 19, 23), 304);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("RECOVER.LED")));
    EXPECT_EQ(QDir(dir.path()).entryList({"RECOVER-*.LED"}, QDir::Files).size(), 1);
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

    form2.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>(*form1, ending);
    recovery().folder = dir.path();
    ending.confirmAnswers = {false};
    ending.duringConfirm = [&] { f2().SaveLastWorkAndQuit(); };
    recovery().offerRecovery();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"RECOVER.LED"}));
    EXPECT_EQ(recoveryBytes(), earlier);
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
