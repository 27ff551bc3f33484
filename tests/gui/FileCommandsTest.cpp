#include "EditorFixture.h"
#include "app/WorkFolders.h"
#include "editing/Undo.h"

#include "files/WorkFile.h"
#include "store/Ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace brakkel;

namespace {

// Uses EXPECT because the ASSERT macros need a function returning void. A file that cannot be
// opened is recorded as a failure and yields an empty array, and the test goes on.
QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A failed ASSERT leaves only this function, so the calling test continues with whatever is on
// disk.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The lines of a file written with CR LF after every line.
QList<QByteArray> crlfLines(const QByteArray& bytes) {
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "". The empty tail proves the final line end and
    // is dropped, and each remaining line loses its CR, giving "a" and "b". split() returns at
    // least one element, so last() is valid even for an empty file.
    QList<QByteArray> lines = bytes.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "file does not end with a line end";
    lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

// The inverse of crlfLines(): it ends every line with CR LF, the last one too, so a file can be
// taken apart, changed in one line and written back.
QByteArray joinCrlf(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Everything a command on files may change, for comparing before and after.
struct EditorSnapshot {
    CellArray levelField, copyBuffer, undoBuffer;
    // Indexed from 0, so level 7 is element 6, unlike the accessors of the store, which count
    // levels and values from 1.
    std::array<std::array<int32_t, kValueCount>, kLevelLimit> extraValues;
    std::array<std::string, kLevelLimit> levelNames;
    std::array<std::string, kValueCount> copiedValues;
    // These have no initial value. state() has to set them before two states are compared.
    int32_t activeItem, foregroundUnit, currentLevel;
    std::string workFileName;
    QStringList valueTexts;
    QString levelName, levelLabel, itemLabel;
    std::vector<int> paletteTops;
    std::vector<bool> menuStates;

    bool operator==(const EditorSnapshot&) const = default;
};

} // namespace

class FileCommandsTest : public EditorTest {
protected:
    QTemporaryDir dir;

    // Only joins the names. The file or its subfolder need not exist, which the tests for failing
    // paths rely on.
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs a menu item with the given answer to the file dialog it shows.
    void run(QAction* item, std::optional<QString> answer) {
        // The fake dialog takes this answer off the queue when it is shown. An item that is
        // disabled or shows no dialog leaves it there and fails the check below, while a second
        // dialog finds the queue empty and fails inside the fake.
        dialogs.fileAnswers.push_back(std::move(answer));
        item->trigger();
        EXPECT_TRUE(dialogs.fileAnswers.empty())
            << "no dialog shown by " << item->text().toStdString();
    }

    void goToLevel(int level) {
        // ShowLevelValues() is called explicitly so that the controls are filled again from the
        // store even when the level is already the current one, as after drawLevelset() has
        // written to level 1.
        f2().UpDown6->setPosition(level);
        f2().ShowLevelValues();
    }

    // The cells of one level row by row, with column c of row r at index r * columnCount + c. This
    // lets the contents of two different levels be compared.
    std::vector<int32_t> cells(int level) {
        std::vector<int32_t> result;
        for (int r = 0; r < store().rowCount; ++r)
            for (int c = 0; c < store().columnCount; ++c)
                result.push_back(store().cell(level, c, r));
        return result;
    }

    // Levels with something in their cells, values and names that differ from level to level.
    void drawLevelset() {
        for (int level = 1; level <= f2().MaxLevels(); ++level) {
            for (int r = 0; r < store().rowCount; ++r)
                for (int c = 0; c < store().columnCount; ++c)
                    store().cell(level, c, r) =
                        (level * 7 + r * 3 + c) % 11 == 0 ? 304 : (c + r) % 9;
            for (int k = 1; k <= kValueCount; ++k)
                store().extraValue(level, k) = 1000 + level * 10 + k; // readable as settings
            store().levelName(level) = "Level " + std::to_string(level);
        }
        // Leading and trailing blanks and a character outside ASCII, which a round trip must
        // neither trim nor alter.
        store().levelName(2) = utf8ToAnsi("  Müller ");
        // The smallest int32_t. It is written as a difference because the literal 2147483648 does
        // not fit an int.
        store().extraValue(3, 4) = -2147483647 - 1;
        goToLevel(1);
    }

    // A state that a load would change everywhere: level 4, a copied level, an undo step and
    // a palette picture other than the weak platform chosen.
    void busyEditor() {
        goToLevel(4);
        f2().Levelkopieren1->trigger();
        // The snapshot function receives only the store and the level, so the undo item has to be
        // enabled by hand on the next line.
        brakkel::TakeUndoSnapshot(store(), f2().CurrentLevel());
        f2().Rckgngig1->setEnabled(true);
        if (f2().image(13)->top() != 28) // a second click would choose the eraser
            f2().image(13)->clicked();
        ASSERT_EQ(f2().image(13)->top(), 28);
    }

    EditorSnapshot state() {
        EditorSnapshot s;
        const LevelStore& st = store();
        s.levelField = st.levelField;
        s.copyBuffer = st.copyBuffer;
        s.undoBuffer = st.undoBuffer;
        s.extraValues = st.extraValues;
        s.levelNames = st.levelNames;
        s.copiedValues = st.copiedValues;
        s.activeItem = st.activeItem;
        s.foregroundUnit = st.foregroundUnit;
        s.currentLevel = f2().CurrentLevel();
        s.workFileName = st.workFileName;
        for (int k = 1; k <= kValueCount; ++k)
            s.valueTexts << f2().valueEdit(k)->text();
        s.levelName = f2().Edit26->text();
        s.levelLabel = f2().Label17->text();
        s.itemLabel = f2().Label27->text();
        for (int n = 1; n <= 20; ++n)
            s.paletteTops.push_back(f2().image(n)->top());
        for (QAction* item : {f2().speichern2, f2().Rckgngig1, f2().Leveleinfgen1,
                              f2().Levelmischen1, f2().MitallenLevelnmischen1, f2().Level1})
            s.menuStates.push_back(item->isEnabled());
        return s;
    }

    // The palette pictures that stand raised (chosen).
    QStringList raisedImages() {
        // A top of 2 or of 28 counts as raised. Exactly one name is expected wherever this is
        // used, so the order in which findChildren() returns the pictures does not matter.
        QStringList names;
        for (PaletteImage* slot : f2().findChildren<PaletteImage*>())
            if (slot->top() == 2 || slot->top() == 28)
                names << slot->objectName();
        return names;
    }
};

TEST_F(FileCommandsTest, DialogsAreSetUpForTheirFilesAndCancellingChangesNothing) {
    drawLevelset();
    busyEditor();
    f2().OpenDialog1.fileName = "/somewhere/earlier.LED";
    const EditorSnapshot before = state();
    const QString workFolder = f2().WorkFolder();

    struct Case {
        QAction* item;
        FileDialog::Kind kind;
        QString title, filter, defaultExt, fileName;
    };
    const Case cases[] = {
        {f2().laden1, FileDialog::Kind::Open, "Load levelset (*.LED)", "Levelset (*.LED)|*.LED",
         "*.LED", "/somewhere/earlier.LED"},
        {f2().speichern1, FileDialog::Kind::Save, "save Levelset (*.LED)", "Levelset (*.LED)|*.LED",
         "*.LED", "New_Levelset"},
        {f2().einzelnenLevelspeichern1, FileDialog::Kind::Save, "Save single level (*.SLV)",
         "Single level (*.SLV)|*.SLV", "*.SLV", "LEVEL_4"},
        {f2().einzelnenLevelladen1, FileDialog::Kind::Open, "Load single level (*.SLV)",
         "Single level (*.SLV)|*.SLV", "*.SLV", "/somewhere/earlier.LED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        run(c.item, std::nullopt);
        ASSERT_FALSE(dialogs.dialogsRun.empty());
        const FileDialog& shown = dialogs.dialogsRun.back();
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.initialDir, workFolder);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.filter, c.filter);
        EXPECT_EQ(shown.defaultExt, c.defaultExt);
        EXPECT_EQ(shown.fileName, c.fileName);
        EXPECT_TRUE(state() == before);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(workFolder, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                              QDir::separator() + "LevelsInProgress");
}

TEST_F(FileCommandsTest, SaveLevelsetIsEnabledOnlyBySuccessAndWritesToTheLastFile) {
    QAction* save = f2().speichern2;
    EXPECT_FALSE(save->isEnabled());

    // The folder "missing" does not exist, so the save fails, and it must not create the folder
    // either.
    run(f2().speichern1, path("missing/x.LED"));
    run(f2().laden1, path("absent.LED"));
    EXPECT_EQ(dialogs.errors(), QStringList({"Ungültiger Dateiname.", "Datei nicht gefunden."}));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(store().workFileName, "");
    EXPECT_FALSE(QFileInfo::exists(path("missing")));

    // A name without an extension gets the levelset's.
    run(f2().speichern1, path("first"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(store().workFileName, path("first.LED").toStdString());
    const QByteArray first = readFile(path("first.LED"));
    // An untouched editor writes a levelset of 30 columns, 24 rows and 50 levels.
    EXPECT_EQ(crlfLines(first).size(), workFileLineCount(30, 24, 50));

    // Save as offers its own name again, whatever was saved last.
    run(f2().speichern1, path("second.LED"));
    EXPECT_EQ(dialogs.dialogsRun.back().fileName, "New_Levelset");
    EXPECT_EQ(store().workFileName, path("second.LED").toStdString());

    // A failed save as keeps the name and the item.
    run(f2().speichern1, path("missing/y.LED"));
    EXPECT_EQ(dialogs.errors().last(), "Ungültiger Dateiname.");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(store().workFileName, path("second.LED").toStdString());

    // After a load, "Save levelset" writes back to the file loaded, without a dialog.
    run(f2().laden1, path("first.LED"));
    EXPECT_EQ(store().workFileName, path("first.LED").toStdString());
    // Makes the next save differ from the bytes first written. The contents of second.LED are read
    // beforehand to show that the save goes to the loaded file and not to the one saved last.
    store().cell(1, 5, 5) = 8;
    const QByteArray second = readFile(path("second.LED"));
    const size_t dialogCount = dialogs.dialogsRun.size();
    save->trigger();
    EXPECT_EQ(dialogs.dialogsRun.size(), dialogCount);
    EXPECT_NE(readFile(path("first.LED")), first);
    EXPECT_EQ(readFile(path("second.LED")), second);
    // The list is never cleared in this test: two errors came from the first two commands and one
    // from the failed save as.
    EXPECT_EQ(dialogs.errors().size(), 3);
}

TEST_F(FileCommandsTest, LevelsetRoundTripThroughTheCommands) {
    drawLevelset();
    goToLevel(2);
    f2().Edit26->setText(" Müller & Söhne ");
    f2().valueEdit(5)->setText("-17");
    const EditorSnapshot saved = state();

    run(f2().speichern1, path("set.LED"));
    const QByteArray bytes = readFile(path("set.LED"));
    const QList<QByteArray> lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), workFileLineCount(30, 24, 50));
    EXPECT_EQ(lines[14], "2");  // the current level
    EXPECT_EQ(lines[39], "20"); // the name length
    EXPECT_EQ(lines.last(), "102");
    EXPECT_EQ(lines[52 + 12 * 50 + 1], QByteArray(" M\xfcller & S\xf6hne "));

    // Everything the file holds is wiped before loading it back.
    for (int level = 1; level <= 50; ++level) {
        store().levelName(level).clear();
        store().extraValue(level, 1) = 0;
    }
    f2().EraseLevel1->trigger();
    busyEditor();
    run(f2().laden1, path("set.LED"));
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text.toStdString();

    EXPECT_EQ(store().levelField, saved.levelField);
    EXPECT_EQ(store().extraValues, saved.extraValues);
    EXPECT_EQ(store().levelNames, saved.levelNames);
    EXPECT_EQ(ansiToUtf8(store().levelName(2)), " Müller & Söhne ");
    EXPECT_EQ(store().extraValue(2, 5), -17);

    // The editor shows level 1, with the weak platform chosen and nothing to undo or paste.
    EXPECT_EQ(f2().CurrentLevel(), 1);
    EXPECT_EQ(f2().Label17->text(), "Level No: 1");
    EXPECT_EQ(f2().Label18->text(), "Max: 50");
    EXPECT_EQ(f2().Edit26->text(), "Level 1");
    for (int k = 1; k <= kValueCount; ++k)
        EXPECT_EQ(f2().valueEdit(k)->text(), QString::number(1000 + 10 + k));
    // ...and its settings: value 10 = 1020 is 20 random donuts, value 7 = 1017 clamps to 10.
    EXPECT_EQ(f2().TrackBar5->value(), 20);
    EXPECT_EQ(f2().Label26->text(), "Random donuts: 20");
    EXPECT_EQ(f2().TrackBar3->value(), 10);
    EXPECT_EQ(store().activeItem, 1);
    EXPECT_EQ(f2().Label27->text(), "Item: Weak platform");
    EXPECT_EQ(raisedImages(), QStringList({"Image1"}));
    EXPECT_EQ(f2().Label8->text(), "Transparent: *100");
    EXPECT_EQ(f2().tbDustSpeed->value(), 20);
    for (QAction* item : {f2().Rckgngig1, f2().Leveleinfgen1, f2().Levelmischen1,
                          f2().MitallenLevelnmischen1, f2().Level1})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(f2().speichern2->isEnabled());
    EXPECT_EQ(store().undoBuffer, CellArray(30, 24));
    EXPECT_EQ(store().copyBuffer, CellArray(30, 24));
    EXPECT_TRUE(form1->DXTimer1->isEnabled());
}

TEST_F(FileCommandsTest, FailedLoadLeavesTheEditorAsItWas) {
    drawLevelset();
    run(f2().speichern1, path("good.LED"));
    QList<QByteArray> lines = crlfLines(readFile(path("good.LED")));
    lines[52 + 7] = "abc";
    writeFile(path("badvalue.LED"), joinCrlf(lines));
    lines = crlfLines(readFile(path("good.LED")));
    lines = lines.mid(0, 52 + 13 * 50 + 30 * 24 * 3 + 10); // cut inside level 4's cells
    writeFile(path("short.LED"), joinCrlf(lines));

    const struct {
        QString file, error;
    } cases[] = {
        {"badvalue.LED", "'abc' ist kein gültiger Integerwert."},
        {"short.LED", "'' ist kein gültiger Integerwert."},
        {"absent.LED", "Datei nicht gefunden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        for (int level = 1; level <= 50; ++level)
            store().cell(level, 0, 0) = 1000 + level;
        busyEditor();
        const EditorSnapshot before = state();
        dialogs.shown.clear();

        run(f2().laden1, path(c.file));
        EXPECT_EQ(dialogs.errors(), QStringList({c.error}));
        EXPECT_TRUE(state() == before);
        EXPECT_EQ(f2().CurrentLevel(), 4);
        EXPECT_EQ(f2().Label17->text(), before.levelLabel);
        EXPECT_EQ(raisedImages(), QStringList({"Image13"}));
        EXPECT_TRUE(form1->DXTimer1->isEnabled());
    }
}

// In a program folder of its own: the tests run side by side, and a work folder beside the
// test program that comes and goes would keep other tests' replaced work.
TEST_F(FileCommandsTest, QuitWritesTheLastWorkFileOrEndsSilentlyWithoutTheWorkFolder) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    f2().useWorkFolders(brakkel::foldersIn(program.path()));
    const QString workFolder = program.path() + "/LevelsInProgress";
    ASSERT_FALSE(QFileInfo::exists(workFolder));
    f2().show();
    f2().Beenden1->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(f2().isVisible());
    EXPECT_FALSE(QFileInfo::exists(workFolder));

    ASSERT_TRUE(QDir().mkpath(workFolder));
    struct RemoveAfterwards {
        QString folder;
        ~RemoveAfterwards() { QDir(folder).removeRecursively(); }
    } cleanup{workFolder};
    const QString lastWork = workFolder + "/LASTWORK.LED";

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Quit", [&] { f2().Beenden1->trigger(); }},
        {"closing the editor window", [&] { f2().close(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        drawLevelset();
        store().levelName(1) = name;
        form1->DXTimer1->setEnabled(true);
        form1->show();
        f2().show();
        QFile::remove(lastWork);

        leave();
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_FALSE(form1->isVisible());
        EXPECT_FALSE(f2().isVisible());
        EXPECT_FALSE(form1->DXTimer1->isEnabled());
        const QList<QByteArray> lines = crlfLines(readFile(lastWork));
        // The levelset, then the lines that say why and when it was kept.
        const qsizetype levelset = workFileLineCount(30, 24, 50);
        ASSERT_GE(lines.size(), levelset + 4);
        EXPECT_EQ(lines[52 + 12 * 50], QByteArray(name));
        EXPECT_EQ(lines[levelset], "[recovery]");
        EXPECT_EQ(lines[levelset + 3], "kept: quit");
    }
    EXPECT_EQ(QDir(workFolder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"LASTWORK.LED"}));

    // Leaving with other work keeps the previous last-work file under a dated name; leaving
    // with the same work again keeps no second copy.
    const QByteArray previous = readFile(lastWork);
    store().levelName(1) = "changed";
    f2().Beenden1->trigger();
    f2().Beenden1->trigger();
    const QStringList copies =
        QDir(workFolder).entryList({"LASTWORK-*.LED"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QRegularExpression("^LASTWORK-\\d{8}-\\d{6}\\.LED$").match(copies[0]).hasMatch())
        << copies[0].toStdString();
    EXPECT_EQ(readFile(workFolder + "/" + copies[0]), previous);
    EXPECT_EQ(crlfLines(readFile(lastWork))[52 + 12 * 50], "changed");
    EXPECT_TRUE(dialogs.shown.empty());

    // Asking the application to end is harmless outside its loop: a loop run afterwards
    // still runs until it is told to stop.
    QEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(ran);
}

TEST_F(FileCommandsTest, SingleLevelCarriesALevelToAnotherLevel) {
    drawLevelset();
    goToLevel(7);
    f2().Edit26->setText("Müller, ein Levelname über zwanzig Zeichen");
    f2().valueEdit(3)->setText("-5");
    const std::vector<int32_t> level7 = cells(7);
    const auto values7 = store().extraValues[6];

    run(f2().einzelnenLevelspeichern1, path("carry"));
    EXPECT_EQ(dialogs.dialogsRun.back().fileName, "LEVEL_7");
    const QList<QByteArray> lines = crlfLines(readFile(path("carry.SLV")));
    ASSERT_EQ(lines.size(), 735);
    EXPECT_EQ(lines[0], "30");
    EXPECT_EQ(lines[1], "24");
    EXPECT_EQ(lines[4], "-5");
    EXPECT_EQ(lines[14], QByteArray("M\xfcller, ein Levelname \xfc"
                                    "ber zwanzig Zeichen"));

    goToLevel(3);
    busyEditor();
    goToLevel(3);
    const EditorSnapshot before = state();

    run(f2().einzelnenLevelladen1, path("carry.SLV"));
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(cells(3), level7);
    EXPECT_EQ(store().extraValues[2], values7);
    EXPECT_EQ(ansiToUtf8(store().levelName(3)), "Müller, ein Levelname über zwanzig Zeichen");
    EXPECT_EQ(f2().Edit26->text(), "Müller, ein Levelname über zwanzig Zeichen");
    EXPECT_EQ(f2().valueEdit(3)->text(), "-5");

    // Nothing but level 3 changed: not the other levels, the buffers or their menu items.
    EditorSnapshot after = state();
    EXPECT_EQ(after.copyBuffer, before.copyBuffer);
    EXPECT_EQ(after.undoBuffer, before.undoBuffer);
    EXPECT_EQ(after.copiedValues, before.copiedValues);
    EXPECT_EQ(after.menuStates, before.menuStates);
    EXPECT_EQ(after.currentLevel, 3);
    for (int level = 1; level <= 50; ++level) {
        if (level == 3)
            continue;
        EXPECT_EQ(after.extraValues[level - 1], before.extraValues[level - 1]) << level;
        EXPECT_EQ(after.levelNames[level - 1], before.levelNames[level - 1]) << level;
    }
    const int base = store().levelBase(3);
    for (int c = 0; c < 30; ++c) {
        for (int r = 0; r < 24 * 50; ++r) {
            if (r < base || r >= base + 24) {
                ASSERT_EQ(after.levelField(c, r), before.levelField(c, r)) << c << "," << r;
            }
        }
    }
    EXPECT_EQ(raisedImages(), QStringList({"Image1"}));
    EXPECT_EQ(store().activeItem, 1);
    EXPECT_EQ(f2().Label27->text(), "Item: Weak platform");

    // The shared open dialog offers the name it returned last, for a levelset too.
    run(f2().laden1, std::nullopt);
    EXPECT_EQ(dialogs.dialogsRun.back().fileName, path("carry.SLV"));
}

TEST_F(FileCommandsTest, FailedSingleLevelLoadChangesNothing) {
    drawLevelset();
    goToLevel(7);
    run(f2().einzelnenLevelspeichern1, path("LEVEL_7.SLV"));
    const QList<QByteArray> good = crlfLines(readFile(path("LEVEL_7.SLV")));

    const struct {
        int line; // 0-based
        QByteArray text;
        QString error;
    } cases[] = {
        {1, "2x", "'2x' ist kein gültiger Integerwert."},     // the row count
        {8, "", "'' ist kein gültiger Integerwert."},         // a value
        {734, "1 0", "'1 0' ist kein gültiger Integerwert."}, // the last cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QList<QByteArray> lines = good;
        lines[c.line] = c.text;
        writeFile(path("bad.SLV"), joinCrlf(lines));
        goToLevel(3);
        busyEditor();
        goToLevel(3);
        const EditorSnapshot before = state();
        dialogs.shown.clear();

        run(f2().einzelnenLevelladen1, path("bad.SLV"));
        EXPECT_EQ(dialogs.errors(), QStringList({c.error}));
        EXPECT_TRUE(state() == before);
    }
}

// A name far beyond a line edit's usual 32767 characters, typed into in the middle.
TEST_F(FileCommandsTest, LongLevelNameSurvivesATypedCharacterAndASave) {
    // The letters change at position 20000, so a character inserted even one place off gives a
    // different text.
    const std::string longName = std::string(20000, 'a') + std::string(30000, 'b');
    store().levelName(1) = longName;
    run(f2().speichern1, path("long.LED"));
    // Emptied so that the full name can only come back from the file.
    store().levelName(1) = "";
    run(f2().laden1, path("long.LED"));
    ASSERT_EQ(f2().Edit26->text().size(), qsizetype(longName.size()));

    f2().Edit26->setFocus();
    f2().Edit26->setCursorPosition(20000);
    // Sent straight to the edit, without a modifier, so it types a small x at the cursor.
    QTest::keyClick(f2().Edit26, Qt::Key_X);
    run(f2().speichern1, path("typed.LED"));

    QList<QByteArray> expected = crlfLines(readFile(path("long.LED")));
    // Finds the line by its text, so the test does not depend on where names are stored. indexOf()
    // returns -1 when the first save has already shortened the name, and the test stops there.
    const qsizetype nameLine = expected.indexOf(QByteArray::fromStdString(longName));
    ASSERT_GE(nameLine, 0);
    expected[nameLine].insert(20000, 'x');
    // Compared line by line: a failure must not print 50,000 characters.
    const QList<QByteArray> typed = crlfLines(readFile(path("typed.LED")));
    ASSERT_EQ(typed.size(), expected.size());
    for (qsizetype i = 0; i < typed.size(); ++i)
        EXPECT_TRUE(typed[i] == expected[i])
            << "line " << i + 1 << " differs, " << typed[i].size() << " characters";
    EXPECT_TRUE(dialogs.errors().isEmpty());
}
