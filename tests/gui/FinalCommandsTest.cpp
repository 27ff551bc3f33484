#include "EditorFixture.h"

#include "files/WorkFile.h"
#include "final/FinalLevelset.h"
#include "final/FinalLevelsetReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>

using namespace brakkel;

namespace {

class FinalCommandsTest : public EditorTest {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
    // which Qt deletes again when the fixture goes.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Hidden files are listed too, so a leftover file with a dot name would also fail a
    // comparison. QDir sorts by name by default, which is why expected lists are written in
    // alphabetical order.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // A level the game accepts: one donut, goal, phoenix, opponent and hero on the bottom row.
    void makeValid(int level) {
        // The row count is read on each call, so a test that changes the grid has to resize it
        // before calling this. With 24 rows the items land in row 23.
        const int row = store().rowCount - 1;
        store().cell(level, 0, row) = 300;
        store().cell(level, 1, row) = 400;
        store().cell(level, 2, row) = 500;
        store().cell(level, 3, row) = 700;
        store().cell(level, 4, row) = 1000;
    }

    // The memo's lines as the designer sees them.
    QStringList memoLines() { return f2().Memo2->toPlainText().split('\n'); }

    // One message box; the notice of the levels written that may follow the closing box is
    // looked at on its own.
    void expectOneMessage(const QString& text, const QString& caption, MessageIcon icon) {
        // The notices are removed from the record itself, so a test that wants to see them has to
        // look at dialogs.shown directly and not call this first.
        std::erase_if(dialogs.shown,
                      [](const FakeDialogs::Shown& s) { return s.kind == "notice"; });
        // Guards the index below. A failed ASSERT leaves this helper but not the test that called
        // it.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, "message");
        EXPECT_EQ(dialogs.shown[0].text, text);
        EXPECT_EQ(dialogs.shown[0].caption, caption);
        EXPECT_EQ(dialogs.shown[0].icon, icon);
    }
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    // ASSERT needs a function returning void, so this one uses EXPECT. If opening fails the result
    // is an empty array, and a size check in the caller fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

unsigned unit16(const QByteArray& bytes, int offset) {
    // Low byte first: the bytes 0x2C 0x01 give 44 + 256 = 300. The casts matter where char is
    // signed, since a byte from 0x80 up would otherwise be extended to a negative value and spoil
    // the high bits.
    return static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8;
}

// Compared character by character, so spelling and line ends must stay equal to the text the
// command shows.
const QString kCreated = "Levelset was created.\r\nDo **NOT** reaname!";
const QString kWriteError = "Error while\r\nwriting levelset!";

} // namespace

TEST_F(FinalCommandsTest, CheckOfAnEmptyLevelListsTheMissingItemsInOrder) {
    // Text already in the memo must be replaced by the new report, not extended by it.
    f2().Memo2->setPlainText("an earlier report");
    f2().Button7->click();
    EXPECT_EQ(memoLines(),
              QStringList({"The following errors occured:", " - You need at least one donut!",
                           " - You need at least one goal!", " - You need at least one phoenix!",
                           " - You need at least one opponent!", " - You need exactly one Nubo!"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FinalCommandsTest, CheckOfAValidLevelWarnsOnlyAboutAnEmptyNameEdit) {
    makeValid(1);
    // The stored name differs from the edit: the warning follows what the edit shows.
    store().levelName(1) = "Stored";
    f2().Button7->click();
    EXPECT_EQ(memoLines(),
              QStringList({"This level is ok!", "... but you should enter a levelname!"}));

    f2().Edit26->setText("Cave");
    f2().Button7->click();
    EXPECT_EQ(memoLines(), QStringList({"This level is ok!"}));

    // A single space counts as a name: the edit is tested for being empty and is not trimmed
    // first.
    f2().Edit26->setText(" ");
    f2().Button7->click();
    EXPECT_EQ(memoLines(), QStringList({"This level is ok!"}));
}

TEST_F(FinalCommandsTest, CheckLooksAtTheCurrentLevel) {
    // Level 1 stays empty, so a check that looked at the wrong level would list the missing items
    // instead.
    makeValid(2);
    f2().UpDown6->setPosition(2);
    f2().Edit26->setText("Second");
    f2().Button7->click();
    EXPECT_EQ(memoLines(), QStringList({"This level is ok!"}));
}

TEST_F(FinalCommandsTest, MenuCommandWritesOneValidLevelAtTheDefaults) {
    makeValid(1);
    f2().Edit26->setText("First");
    dialogs.fileAnswers.push_back(path("New_Levelset.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();

    ASSERT_EQ(dialogs.dialogsRun.size(), 1u);
    const FileDialog& asked = dialogs.dialogsRun[0];
    EXPECT_EQ(asked.kind, FileDialog::Kind::Save);
    EXPECT_EQ(asked.initialDir, f2().ProgramFolder() + "Levels");
    EXPECT_EQ(asked.title, "save final Levelset (*.LEV)");
    EXPECT_EQ(asked.defaultExt, "*.LEV");
    EXPECT_EQ(asked.filter, "Levelset (*.LEV)|*.LEV");
    EXPECT_EQ(asked.fileName, "New_Levelset");
    expectOneMessage(kCreated, "Info!", MessageIcon::Information);

    const QByteArray bytes = readFile(path("New_Levelset.LEV"));
    // 6 bytes of header (columns, rows, levels), 64 of level info, 30 * 24 * 2 = 1440 of cells, 2
    // of version and 4 of checksum make 1516. It is an ASSERT because the fixed offsets below
    // depend on this size.
    ASSERT_EQ(bytes.size(), 1516);
    EXPECT_EQ(unit16(bytes, 0), 30u);
    EXPECT_EQ(unit16(bytes, 2), 24u);
    EXPECT_EQ(unit16(bytes, 4), 1u);
    // The level info follows the header directly and starts with the name, one 16-bit unit per
    // character.
    EXPECT_EQ(unit16(bytes, 6), unsigned('F'));
    EXPECT_EQ(unit16(bytes, 1516 - 6), 102u); // the version before the checksum
    EXPECT_EQ(verifyFinalLevelset(path("New_Levelset.LEV").toStdString()),
              TQXRTNoAccess::kStatusMatch);
    // The window's component keeps the sum it appended.
    uint32_t appended;
    // The checksum fills the last four bytes, 1512 to 1515. Copying it avoids reading a 32-bit
    // value through a pointer that may not be aligned.
    std::memcpy(&appended, bytes.constData() + 1512, 4);
    EXPECT_EQ(f2().QXRTNoAccess1.CalcCheck, appended);
    EXPECT_EQ(files(), QStringList({"New_Levelset.LEV"}));
}

TEST_F(FinalCommandsTest, EveryVariantAsksForItsOwnFileAndCompletesTheExtension) {
    makeValid(1);
    struct Variant {
        // A pointer to member lets one loop run all four handlers directly, without going through
        // their menu items.
        void (TForm2::*handler)();
        QString answer, written, title, defaultExt, filter;
        int size;
    };
    // The sizes show what each variant leaves out. Without level info and header, 16-bit cells and
    // version take 2 * 721 bytes plus the checksum, 1446 in all. The 8-bit file with info takes
    // 760 and the bare one 725. "Tiny.bin" keeps its own extension although the default is *.L08;
    // the names without one get the default added.
    const Variant variants[] = {
        {&TForm2::finalesLevelsetmitLevelInfospeichern16Bit1Click, "Castle", "Castle.LEV",
         "save final Levelset (*.LEV)", "*.LEV", "Levelset (*.LEV)|*.LEV", 1516},
        {&TForm2::finalesLevelsetspeichern16Bit1Click, "Plain", "Plain.LEV",
         "save final Levelset (*.LEV)", "*.LEV", "Levelset (*.LEV)|*.LEV", 2 * (720 + 1) + 4},
        {&TForm2::finalesLevelsetspeichern8Bit1Click, "Small", "Small.L08",
         "Level-Set (8 Bit) speichern", "*.L08", "Level-Set 8Bit (*.L08)|*.L08",
         3 + 20 + 12 + 720 + 1 + 4},
        {&TForm2::Finaleslevelsetspeichern1Click, "Tiny.bin", "Tiny.bin",
         "Level-Set (8 Bit) speichern", "*.L08", "Level-Set 8Bit (*.L08)|*.L08", 720 + 1 + 4},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.written.toStdString());
        dialogs.shown.clear();
        dialogs.dialogsRun.clear();
        dialogs.fileAnswers.push_back(path(v.answer));
        (f2().*v.handler)();

        ASSERT_EQ(dialogs.dialogsRun.size(), 1u);
        EXPECT_EQ(dialogs.dialogsRun[0].title, v.title);
        EXPECT_EQ(dialogs.dialogsRun[0].defaultExt, v.defaultExt);
        EXPECT_EQ(dialogs.dialogsRun[0].filter, v.filter);
        EXPECT_EQ(dialogs.dialogsRun[0].fileName, "New_Levelset");
        expectOneMessage(kCreated, "Info!", MessageIcon::Information);
        EXPECT_EQ(readFile(path(v.written)).size(), v.size);
        // The key was taken from the completed name.
        EXPECT_EQ(verifyFinalLevelset(path(v.written).toStdString()), TQXRTNoAccess::kStatusMatch);
    }
    EXPECT_EQ(files(), QStringList({"Castle.LEV", "Plain.LEV", "Small.L08", "Tiny.bin"}));
}

TEST_F(FinalCommandsTest, WithoutTheCurrentLevelOptionEveryLevelIsWritten) {
    makeValid(1);
    makeValid(2);
    // With the option off, the number of levels comes from UpDown7 and not from the current level,
    // which is still 1 here.
    f2().CheckBox21->setChecked(false);
    f2().UpDown7->setPosition(2);
    dialogs.fileAnswers.push_back(path("Two.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    expectOneMessage(kCreated, "Info!", MessageIcon::Information);
    const QByteArray bytes = readFile(path("Two.LEV"));
    // Each level adds 1440 bytes of cells and 64 of info; header, version and checksum add 12
    // once, so two levels give 3020.
    EXPECT_EQ(bytes.size(), 1504 * 2 + 12);
    EXPECT_EQ(unit16(bytes, 4), 2u);
}

TEST_F(FinalCommandsTest, FailingLevelsAreListedAndNothingIsWritten) {
    // Levels 3 and 5 are left empty. Having the valid level 4 between them shows that the message
    // lists single levels and not a range.
    for (int level : {1, 2, 4})
        makeValid(level);
    f2().UpDown6->setPosition(5);
    QFile existing(path("Kept.LEV"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an older levelset");
    existing.close();

    // The first name has no file yet and must not gain one; the second has a file whose content
    // must survive.
    for (const char* name : {"New.LEV", "Kept.LEV"}) {
        SCOPED_TRACE(name);
        dialogs.shown.clear();
        dialogs.fileAnswers.push_back(path(name));
        f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
        expectOneMessage("The following levels aren`t corrcet: \r\n\r\n3, 5\r\n\r\nCan`t save "
                         "levelset!",
                         "Error", MessageIcon::Error);
    }
    EXPECT_EQ(files(), QStringList({"Kept.LEV"}));
    EXPECT_EQ(readFile(path("Kept.LEV")), QByteArray("an older levelset"));
}

TEST_F(FinalCommandsTest, CancelWritesAndShowsNothing) {
    makeValid(1);
    // An answer without a value stands for a cancelled file dialog.
    dialogs.fileAnswers.push_back(std::nullopt);
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    EXPECT_EQ(dialogs.dialogsRun.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(FinalCommandsTest, CellAboveSixteenBitsAnywhereStopsBeforeTheDialog) {
    makeValid(1);
    // One more than 65535, the largest value 16 bits hold. Level 50 also comes after the current
    // level, yet the single box expected below is the limit message, so this check runs before the
    // question about later levels.
    store().cell(50, 0, 0) = 65536; // beyond the levels written
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    expectOneMessage("Levelset kann nicht als   \r8 Bit-Array gespeichert\rwerden, da das "
                     "max.\rbenutzte Feld > 65535\rbeträgt!",
                     "Warnung", MessageIcon::Error);
    EXPECT_TRUE(dialogs.dialogsRun.empty());
}

TEST_F(FinalCommandsTest, TooManyColumnsForOneByteStopTheEightBitLevelsetWithInfo) {
    // One more than a byte can hold. The arrays have to be resized to the new count before cells
    // are filled.
    store().columnCount = 256;
    f2().ResizeLevelArrays();
    makeValid(1);
    f2().finalesLevelsetspeichern8Bit1Click();
    expectOneMessage("Levelanzahl oder\rKästchenanzahl\r> 255! (8BIT)", "Warnung",
                     MessageIcon::Error);
    EXPECT_TRUE(dialogs.dialogsRun.empty());

    // Without the header the column count is never written, so no limit applies.
    dialogs.shown.clear();
    dialogs.fileAnswers.push_back(path("Wide.L08"));
    f2().Finaleslevelsetspeichern1Click();
    EXPECT_EQ(dialogs.dialogsRun.size(), 1u);
    expectOneMessage(kCreated, "Info!", MessageIcon::Information);
    // 256 * 24 = 6144 cells of one byte, one byte of version and four of checksum: 6149.
    EXPECT_EQ(readFile(path("Wide.L08")).size(), 256 * 24 + 1 + 4);
}

TEST_F(FinalCommandsTest, FailedWriteShowsTheErrorAndLeavesNoFile) {
    makeValid(1);
    dialogs.fileAnswers.push_back(path("missing/New_Levelset.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    expectOneMessage(kWriteError, "Error!", MessageIcon::Error);
    EXPECT_TRUE(files().isEmpty());
    // The command must not create the folder that the chosen name asks for.
    EXPECT_FALSE(QDir(path("missing")).exists());
}

TEST_F(FinalCommandsTest, VersionThatIsNoNumberLeavesAnExistingFileUnchanged) {
    makeValid(1);
    QFile existing(path("Kept.LEV"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an older levelset");
    existing.close();

    // The middle character is the letter o, so the text cannot be read as a version number. In the
    // file the version comes after the cells, but the old content must survive all the same.
    f2().Edit28->setText("1o2");
    dialogs.fileAnswers.push_back(path("Kept.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    expectOneMessage(kWriteError, "Error!", MessageIcon::Error);
    EXPECT_EQ(files(), QStringList({"Kept.LEV"}));
    EXPECT_EQ(readFile(path("Kept.LEV")), QByteArray("an older levelset"));
}

TEST_F(FinalCommandsTest, LevelsWithContentAfterTheCurrentOneAreNamedFirst) {
    const QString question =
        "Levels 2, 3 and 4 hold items or a name but come after the current level 1, so the "
        "final levelset holds levels 1 to 1 only. Create it anyway?";
    makeValid(1);
    makeValid(2);
    // Three kinds of content: level 2 is complete, level 3 has one stray item and level 4 just a
    // name. Each of them is enough to be named in the question.
    store().cell(3, 5, 5) = 1;
    store().levelName(4) = "Named only";

    // No: nothing is asked for and nothing is written.
    dialogs.confirmAnswers = {false};
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");
    EXPECT_TRUE(dialogs.shown[0].defaultNo);
    EXPECT_EQ(dialogs.shown[0].text, question);
    EXPECT_EQ(dialogs.shown[0].caption, "Final levelset");
    // The question comes before the file dialog, so answering No means no file name is asked for.
    EXPECT_TRUE(dialogs.dialogsRun.empty());
    EXPECT_TRUE(files().isEmpty());

    // Yes: the command as it always was, levels 1 to the current level.
    dialogs.shown.clear();
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers.push_back(path("One.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    // The boxes are read directly here because expectOneMessage would drop the notice and fail on
    // the question.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].text, question);
    EXPECT_EQ(dialogs.shown[1].text, kCreated);
    EXPECT_EQ(dialogs.shown[2].kind, "notice");
    EXPECT_EQ(dialogs.shown[2].text, "Levels 1 to 1 were written to One.LEV.");
    EXPECT_EQ(dialogs.dialogsRun.size(), 1u);
    EXPECT_EQ(unit16(readFile(path("One.LEV")), 4), 1u);

    // On the last level with content nothing is asked.
    makeValid(3);
    // Levels 3 and 4 are now written too, so the stray item and the bare name no longer suffice;
    // they have to pass the check.
    makeValid(4);
    f2().UpDown6->setPosition(4);
    dialogs.shown.clear();
    dialogs.fileAnswers.push_back(path("Four.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, kCreated);
    EXPECT_EQ(dialogs.shown[1].text, "Levels 1 to 4 were written to Four.LEV.");
    EXPECT_EQ(unit16(readFile(path("Four.LEV")), 4), 4u);
}

// The question says what the levels after the current one hold: a level with a name alone
// holds no item.
TEST_F(FinalCommandsTest, QuestionSaysItemsOrANameWhereALevelHoldsOnlyAName) {
    const struct {
        const char* what;
        std::function<void()> fill;
        QString question;
    } cases[] = {
        {"a name alone", [&] { store().levelName(2) = "Named only"; },
         "Level 2 holds items or a name but comes after the current level 1, so the final "
         "levelset holds levels 1 to 1 only. Create it anyway?"},
        {"an item alone", [&] { store().cell(2, 5, 5) = 1; },
         "Level 2 holds items but comes after the current level 1, so the final levelset "
         "holds levels 1 to 1 only. Create it anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Level 2 is reset before each case is filled, or the name from the first case would
        // remain and change the wording expected in the second.
        store().levelName(2).clear();
        store().cell(2, 5, 5) = 0;
        makeValid(1);
        c.fill();
        dialogs.shown.clear();
        dialogs.confirmAnswers = {false};
        f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, c.question);
        EXPECT_TRUE(files().isEmpty());
    }
}

// The real question box: No is its default button, so that Enter creates nothing.
TEST_F(FinalCommandsTest, TheQuestionBoxHasNoAsItsDefaultButton) {
    QtDialogs real;
    bool looked = false;
    // confirmDefaultNo blocks until the box closes, so the look at the box is queued beforehand
    // and runs from the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        looked = true;
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        // Return presses the default button and closes the box; without it the call below would go
        // on waiting.
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(real.confirmDefaultNo("Create it anyway?", "Final levelset"));
    // Shows that the queued step found the box, so the false above came from the key press. A
    // failed ASSERT inside the lambda would leave just the lambda.
    EXPECT_TRUE(looked);
}

// A final levelset written by the editor and unpacked again is the work file the editor saves
// for that levelset: every header line but the window places (3 to 9, which the final levelset
// does not carry and no load reads) and every level, name, value and cell, byte for byte.
TEST_F(FinalCommandsTest, AWrittenLevelsetUnpacksToTheWorkFileTheEditorSaves) {
    f2().UpDown7->setPosition(3);
    f2().UpDown7Click();
    for (int level = 1; level <= 3; ++level)
        makeValid(level);
    store().cell(2, 5, 5) = 704;                     // an opponent on a ladder: written as 1704
    store().cell(3, 4, store().rowCount - 1) = 1003; // a Nubo on a platform: written as 1803
    store().levelName(1) = "Wald";
    store().levelName(2) = "Gr\xFCne H\xF6hle";
    store().extraValue(2, 3) = 12000;
    f2().UpDown6->setPosition(3);
    f2().UpDown6Click();
    dialogs.fileAnswers.push_back(path("Wald.LEV"));
    f2().finalesLevelsetmitLevelInfospeichern16Bit1->trigger();
    ASSERT_TRUE(dialogs.errors().isEmpty());
    ASSERT_TRUE(QFile::exists(path("Wald.LEV")));

    const ReadBackLevelset back = readFinalLevelset(path("Wald.LEV").toStdString());
    EXPECT_TRUE(back.checksumMatches);
    ASSERT_EQ(back.levelCount, 3);
    SaveWorkFile(path("unpacked.LED").toStdString(), unpackedWorkFileHeader(back), back.store,
                 back.levelCount, std::to_string(back.version));
    f2().SaveWorkFile(path("saved.LED"));

    const QList<QByteArray> unpacked = readFile(path("unpacked.LED")).split('\n');
    const QList<QByteArray> saved = readFile(path("saved.LED")).split('\n');
    ASSERT_EQ(unpacked.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const bool windowPlace = i + 1 >= 3 && i + 1 <= 9;
        EXPECT_EQ(unpacked[i], windowPlace ? QByteArray("0\r") : saved[i]) << "line " << i + 1;
    }
}
