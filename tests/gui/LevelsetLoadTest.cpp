#include "EditorFixture.h"

#include "editor/Recovery.h"
#include "files/WorkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <map>
#include <unistd.h>

using namespace brakkel;

namespace {

// The ways a levelset reaches the editor. Ctrl+O is the menu item's own shortcut.
enum class Way { Menu, CommandLine, Drop, Recovery };
const char* nameOf(Way way) {
    switch (way) {
    case Way::Menu:
        return "menu";
    case Way::CommandLine:
        return "command line";
    case Way::Drop:
        return "drop";
    case Way::Recovery:
        return "recovery";
    }
    return "";
}
constexpr Way kWays[] = {Way::Menu, Way::CommandLine, Way::Drop, Way::Recovery};

// A levelset of the given grid whose cells, names and values tell its levels apart; the
// values are ones the settings controls can show.
LevelStore levelset(int columns, int rows, int levels) {
    LevelStore store = LevelStore::withGrid(columns, rows, levels);
    for (int level = 1; level <= levels; ++level) {
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                store.cell(level, c, r) = (level + c * 3 + r) % 7 == 0 ? 304 : (c + r + level) % 9;
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = 1000 + level * 10 + k;
        store.levelName(level) = "Level " + std::to_string(level);
    }
    return store;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

class LevelsetLoadTest : public EditorTest {
protected:
    QTemporaryDir dir;

    LevelsetLoadTest() { recovery().folder = QFile::encodeName(dir.path()).toStdString(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    RecoveryWriter& recovery() { return *f2().recovery; }

    // A fresh editor, as after a start.
    void restart() {
        form2.reset();
        form1.reset();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>(*form1, dialogs);
        recovery().folder = QFile::encodeName(dir.path()).toStdString();
    }

    // Writes store as a work file whose header records the given grid.
    void save(const QString& file, const LevelStore& source, int levels) {
        WorkFileHeader header = f2().CurrentWorkFileHeader();
        header.columnCount = source.columnCount;
        header.rowCount = source.rowCount;
        header.maxLevels = levels;
        SaveWorkFile(QFile::encodeName(file).toStdString(), header, source, levels, "102");
    }

    // The file a way loads from: the recovery file lies where an editor that is gone left it.
    QString fileFor(Way way) {
        if (way != Way::Recovery)
            return path("set.LED");
        QDir().mkpath(dir.filePath(".recovery/gone-editor"));
        return dir.filePath(".recovery/gone-editor/RECOVER.LED");
    }

    void load(Way way, const QString& file) {
        switch (way) {
        case Way::Menu:
            dialogs.fileAnswers.push_back(file);
            f2().laden1->trigger();
            break;
        case Way::CommandLine:
            f2().OpenStartFile({file});
            break;
        case Way::Drop: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            f2().DropFiles(&data);
            break;
        }
        case Way::Recovery:
            dialogs.confirmAnswers.push_back(true);
            recovery().offerRecovery();
            break;
        }
    }

    // What the timer does a few seconds after a change, without the wait.
    void writeRecoveryNow() {
        recovery().writeIfChanged();
        recovery().waitForWrite();
    }
};

TEST_F(LevelsetLoadTest, AWorkFileLoadsInTheGridItsHeaderRecords) {
    struct Case {
        const char* what;
        int columns, rows, levels;
        bool emptyHeader; // lines 1–52 all empty: read in the editor's grid
        int editorColumns;
    } cases[] = {
        {"80 x 60 into an editor of 30 x 24", 80, 60, 3, false, 30},
        {"more levels than the editor has", 30, 24, 60, false, 30},
        {"a header that records no grid", 20, 24, 50, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        if (c.editorColumns != 30) {
            f2().UpDown3->setPosition(c.editorColumns);
            f2().UpDown3Click();
        }
        const LevelStore source = levelset(c.columns, c.rows, c.levels);
        save(path("set.LED"), source, c.levels);
        if (c.emptyHeader) {
            QList<QByteArray> lines = readFile(path("set.LED")).split('\n');
            for (int n = 0; n < kWorkFileHeaderLines; ++n)
                lines[n] = "\r";
            QFile file(path("set.LED"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines.join('\n'));
        }

        load(Way::Menu, path("set.LED"));
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" ").toStdString();
        EXPECT_EQ(f2().UpDown3->position(), c.columns);
        EXPECT_EQ(f2().UpDown4->position(), c.rows);
        EXPECT_EQ(f2().MaxLevels(), c.levels);
        EXPECT_EQ(f2().UpDown6->maximum(), c.levels);
        EXPECT_EQ(f2().Label5->text(), QStringLiteral("X: %1").arg(c.columns));
        EXPECT_EQ(f2().Label6->text(), QStringLiteral("Y: %1").arg(c.rows));
        EXPECT_EQ(f2().Label18->text(), QStringLiteral("Max: %1").arg(c.levels));
        EXPECT_EQ(f2().Label17->text(), "Level No: 1");
        EXPECT_EQ(store().levelField, source.levelField);
        EXPECT_EQ(store().levelName(c.levels), source.levelName(c.levels));
        EXPECT_EQ(store().extraValues[c.levels - 1], source.extraValues[c.levels - 1]);
        EXPECT_EQ(f2().Edit26->text(), "Level 1");
        EXPECT_EQ(store().columnCount, c.columns);
        EXPECT_EQ(store().rowCount, c.rows);

        // Saved under another name, it is the same levelset in the same grid.
        dialogs.fileAnswers.push_back(path("again.LED"));
        f2().speichern1->trigger();
        const QList<QByteArray> original = readFile(path("set.LED")).split('\n');
        const QList<QByteArray> again = readFile(path("again.LED")).split('\n');
        ASSERT_EQ(again.size() - 1, workFileLineCount(c.columns, c.rows, c.levels));
        EXPECT_EQ(again[11], QByteArray::number(c.columns) + "\r");
        EXPECT_EQ(again[12], QByteArray::number(c.rows) + "\r");
        EXPECT_EQ(again[15], QByteArray::number(c.levels) + "\r");
        EXPECT_TRUE(again.mid(kWorkFileHeaderLines) == original.mid(kWorkFileHeaderLines));
    }
}

// Values the settings controls cannot show (a value 10 of "0") fail the show at the end of
// a load, with the error box; the levelset is loaded all the same, and a load that names
// the work has named it, so that "Save levelset" writes it back.
TEST_F(LevelsetLoadTest, ALevelThatFailsToShowItsSettingsStillNamesTheWork) {
    for (const Way way : kWays) {
        SCOPED_TRACE(nameOf(way));
        restart();
        dialogs.shown.clear();
        LevelStore source = levelset(30, 24, 50);
        source.extraValue(1, 10) = 0;
        const QString file = fileFor(way);
        save(file, source, 50);

        load(way, file);
        EXPECT_EQ(dialogs.errors(), QStringList({"'' ist kein gültiger Integerwert."}));
        EXPECT_EQ(store().levelField, source.levelField);
        EXPECT_EQ(f2().valueEdit(10)->text(), "0");
        EXPECT_EQ(f2().Edit26->text(), "Level 1");
        if (way == Way::Recovery) {
            // Restored work has no name of its own; the restored file stays the recovery
            // file rather than being put aside as declined.
            EXPECT_FALSE(f2().speichern2->isEnabled());
            EXPECT_TRUE(store().workFileName.empty());
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_TRUE(QDir(dir.path()).entryList({"RECOVER*"}, QDir::Files).isEmpty());
        } else {
            EXPECT_TRUE(f2().speichern2->isEnabled());
            EXPECT_EQ(store().workFileName, file.toStdString());
            store().cell(2, 0, 0) = 508;
            f2().speichern2->trigger();
            EXPECT_EQ(dialogs.errors().size(), 1);
            EXPECT_TRUE(readFile(file).contains("\r\n508\r\n"));
        }
    }
}

// Every load reads its file once, and the recovery file is not written again with what was
// just loaded: only a change after the load makes a write.
TEST_F(LevelsetLoadTest, ALoadReadsItsFileOnceAndWritesNoRecoveryCopyOfIt) {
    for (const Way way : kWays) {
        SCOPED_TRACE(nameOf(way));
        restart();
        dialogs.shown.clear();
        const QString file = fileFor(way);
        // A grid other than the editor's, which the restore once read three times for.
        save(file, levelset(20, 24, 40), 40);
        std::map<std::string, int> reads;
        editorSeams(f2()).fileReads = [&reads](const std::string& p) {
            ++reads[p];
            return TextFile::read(p);
        };
        int recoveryWrites = 0;
        recovery().seam = SafeSave::Seam([&recoveryWrites](int fd, const void* data, size_t size) {
            ++recoveryWrites;
            return ::write(fd, data, size);
        });
        const QByteArray before = way == Way::Recovery ? readFile(file) : QByteArray();

        load(way, file);
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" ").toStdString();
        EXPECT_EQ(f2().MaxLevels(), 40);
        EXPECT_EQ(reads, (std::map<std::string, int>{{QFile::encodeName(file).toStdString(), 1}}));

        writeRecoveryNow();
        EXPECT_EQ(recoveryWrites, 0);
        if (way == Way::Recovery)
            EXPECT_EQ(readFile(file), before);
        else
            EXPECT_FALSE(std::filesystem::exists(recovery().path()));

        store().cell(3, 1, 1) = 104;
        form1->changes.levelChanged(3);
        writeRecoveryNow();
        EXPECT_GT(recoveryWrites, 0);
        EXPECT_EQ(ReadWorkFile(recovery().path(), 20, 24, 40).levelField(1, 2 * 24 + 1), 104);
        std::filesystem::remove(recovery().path());
    }
}
