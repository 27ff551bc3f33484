// "New levelset…" and "Levelset size…": levelsets of any grid and level count from the
// editor itself.
#include "EditorFixture.h"

#include "app/LevelsetSizeWindow.h"
#include "files/WorkFile.h"
#include "files/WorkFileHeader.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <tuple>

using namespace brakkel;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// An answer for the size dialog: these sizes, OK.
std::function<bool(LevelsetSizeDialog&)> choose(int columns, int rows, int levels,
                                                int cellWidth = 15, int cellHeight = 15) {
    return [=](LevelsetSizeDialog& dialog) {
        dialog.columns = columns;
        dialog.rows = rows;
        dialog.levels = levels;
        dialog.cellWidth = cellWidth;
        dialog.cellHeight = cellHeight;
        return true;
    };
}

std::function<bool(LevelsetSizeDialog&)> resizeTo(int columns, int rows, int levels,
                                                  bool aroundMiddle) {
    return [=](LevelsetSizeDialog& dialog) {
        dialog.columns = columns;
        dialog.rows = rows;
        dialog.levels = levels;
        dialog.aroundMiddle = aroundMiddle;
        return true;
    };
}

class LevelsetSizeTest : public EditorTest {
protected:
    QTemporaryDir dir;
    QTemporaryDir work;

    LevelsetSizeTest() {
        editorSeams(f2()).workFolder = QFile::encodeName(work.path()).toStdString();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList replaced() const {
        return QDir(work.path()).entryList({"REPLACED-*.LED"}, QDir::Files);
    }
    void newLevelset(std::function<bool(LevelsetSizeDialog&)> answer) {
        dialogs.sizeAnswers.push_back(std::move(answer));
        f2().NewLevelset1->trigger();
    }
    void saveAs(const QString& file) {
        dialogs.fileAnswers.push_back(path(file));
        f2().speichern1->trigger();
    }
};

} // namespace

TEST_F(LevelsetSizeTest, TheItemsSitInTheirMenusWithShortcutsOfTheirOwn) {
    EXPECT_EQ(f2().Datei1->actions().first(), f2().NewLevelset1);
    EXPECT_EQ(f2().NewLevelset1->text(), QString::fromUtf8("New levelset…"));
    EXPECT_EQ(f2().NewLevelset1->shortcut().toString(), "Ctrl+N");
    EXPECT_EQ(f2().LevelsetSize1->text(), QString::fromUtf8("Levelset size…"));
    EXPECT_EQ(f2().LevelsetSize1->shortcut().toString(), "Ctrl+Shift+R");
    // No other item of the menus has these keys, and every key of a menu carries Ctrl.
    QMap<QString, QStringList> owners;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu())
                collect(action->menu());
            for (const QKeySequence& keys : action->shortcuts())
                owners[keys.toString()] << action->text();
        }
    };
    for (QMenu* menu : f2().topMenus())
        collect(menu);
    for (auto it = owners.begin(); it != owners.end(); ++it) {
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
        if (it.key() != "F2") {
            EXPECT_TRUE(it.key().startsWith("Ctrl+")) << it.key().toStdString();
        }
    }
}

// A new levelset of the largest and of the smallest size, saved: the header records the
// grid, the body is as long as the format says, and loading it gives the same grid.
TEST_F(LevelsetSizeTest, NewLevelsetOfAnySizeIsSavedAndLoadedInItsGrid) {
    struct Case {
        int columns, rows, levels, cellWidth, cellHeight;
    } cases[] = {{100, 100, 3, 15, 15}, {1, 1, 1, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        store().cell(1, 0, 0) = 4; // something that must go
        store().levelName(2) = "old";
        newLevelset(choose(c.columns, c.rows, c.levels, c.cellWidth, c.cellHeight));
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" ").toStdString();
        // As a start with the controls at these sizes: the handlers set the labels and the
        // store, and every level is empty with the default values and no name.
        EXPECT_EQ(f2().UpDown1->position(), c.cellWidth);
        EXPECT_EQ(f2().UpDown3->position(), c.columns);
        EXPECT_EQ(f2().UpDown4->position(), c.rows);
        EXPECT_EQ(f2().MaxLevels(), c.levels);
        EXPECT_EQ(f2().Label1->text(), QStringLiteral("X: %1").arg(c.cellWidth));
        EXPECT_EQ(f2().Label2->text(), QStringLiteral("Y: %1").arg(c.cellHeight));
        EXPECT_EQ(f2().Label5->text(), QStringLiteral("X: %1").arg(c.columns));
        EXPECT_EQ(f2().Label6->text(), QStringLiteral("Y: %1").arg(c.rows));
        EXPECT_EQ(f2().Label18->text(), QStringLiteral("Max: %1").arg(c.levels));
        EXPECT_EQ(f2().Label17->text(), "Level No: 1");
        EXPECT_EQ(store().cellWidth, c.cellWidth);
        EXPECT_EQ(store().cellHeight, c.cellHeight);
        EXPECT_EQ(store().maxLevels(), c.levels);
        EXPECT_EQ(store().levelField, CellArray(c.columns, c.rows * c.levels));
        EXPECT_EQ(store().levelName(2), "");
        EXPECT_EQ(store().extraValues[c.levels - 1], kDefaultLevelValues);
        EXPECT_EQ(f2().valueEdit(1)->text(), "2016");
        EXPECT_FALSE(f2().speichern2->isEnabled());
        EXPECT_FALSE(f2().Rckgngig1->isEnabled());
        EXPECT_EQ(form1->DXDraw1->size(), QSize(c.columns * c.cellWidth, c.rows * c.cellHeight));

        store().cell(c.levels, c.columns - 1, c.rows - 1) = 404;
        const QString file = QStringLiteral("new-%1.LED").arg(c.columns);
        saveAs(file);
        const QList<QByteArray> lines = readFile(path(file)).split('\n');
        ASSERT_EQ(lines.size() - 1, workFileLineCount(c.columns, c.rows, c.levels));
        EXPECT_EQ(lines[9], QByteArray::number(c.cellWidth) + "\r");
        EXPECT_EQ(lines[10], QByteArray::number(c.cellHeight) + "\r");
        EXPECT_EQ(lines[11], QByteArray::number(c.columns) + "\r");
        EXPECT_EQ(lines[12], QByteArray::number(c.rows) + "\r");
        EXPECT_EQ(lines[15], QByteArray::number(c.levels) + "\r");

        // Loaded into an editor of another grid, it comes back in its own.
        const LevelStore saved = store();
        newLevelset(choose(30, 24, 50));
        dialogs.fileAnswers.push_back(path(file));
        f2().laden1->trigger();
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" ").toStdString();
        EXPECT_EQ(store().columnCount, c.columns);
        EXPECT_EQ(store().rowCount, c.rows);
        EXPECT_EQ(f2().MaxLevels(), c.levels);
        EXPECT_EQ(store().levelField, saved.levelField);
    }
}

TEST_F(LevelsetSizeTest, NewLevelsetKeepsChangedWorkAsALoadDoesAndRemembersTheSize) {
    // The first time it offers the start's own sizes.
    newLevelset([](LevelsetSizeDialog& dialog) {
        EXPECT_EQ(dialog.kind, LevelsetSizeDialog::Kind::New);
        EXPECT_EQ(dialog.columns, 30);
        EXPECT_EQ(dialog.rows, 24);
        EXPECT_EQ(dialog.levels, 50);
        EXPECT_EQ(dialog.cellWidth, 15);
        EXPECT_EQ(dialog.cellHeight, 15);
        return false; // Cancel: nothing happens
    });
    EXPECT_TRUE(replaced().isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());

    // Unchanged work is not kept.
    newLevelset(choose(40, 30, 5));
    EXPECT_TRUE(replaced().isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());

    // Changed work is, with the level the designer was on, and the designer is told.
    f2().UpDown6->click(UpDown::Button::Next);
    f2().editor.editCells(2, EditKind::Tool, std::vector<CellChange>{{{3, 4}, 1}});
    ASSERT_EQ(store().cell(2, 3, 4), 1);
    newLevelset([](LevelsetSizeDialog& dialog) {
        // As chosen last time.
        EXPECT_EQ(dialog.columns, 40);
        EXPECT_EQ(dialog.rows, 30);
        EXPECT_EQ(dialog.levels, 5);
        return choose(20, 10, 2)(dialog);
    });
    const QStringList kept = replaced();
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "notice");
    EXPECT_TRUE(dialogs.shown[0].text.contains(kept[0])) << dialogs.shown[0].text.toStdString();
    const WorkFileContent copy = ReadWorkFile(
        QFile::encodeName(QDir(work.path()).filePath(kept[0])).toStdString(), 40, 30, 5);
    EXPECT_EQ(copy.levelField(3, 30 + 4), 1);
    EXPECT_EQ(store().columnCount, 20);
    EXPECT_EQ(f2().CurrentLevel(), 1);
    EXPECT_FALSE(f2().LevelsetChanged());
    // Remembered between runs.
    EXPECT_EQ(QSettings("Brakkel", "LevelEditor").value("NewLevelset/Size").toList().size(), 5);
}

// Cells with items that a resize would cut are counted in the dialog and asked about; No
// changes nothing, Yes resizes, and with the history on one undo takes it all back.
TEST_F(LevelsetSizeTest, ResizeKeepsTheCellsAsksBeforeCuttingAndIsOneUndoStep) {
    f2().undohistory1->trigger();
    ASSERT_TRUE(f2().editor.historyOn());
    store().cell(1, 0, 0) = 1;
    store().cell(1, 29, 23) = 404;
    store().cell(2, 15, 12) = 300;
    store().levelName(2) = "second";
    form1->changes.allLevelsChanged();
    const LevelStore before = store();
    std::vector<LevelsetChange> reports;
    form1->changes.subscribeAreas([&](const LevelsetChange& c) { reports.push_back(c); });

    // 28 x 22 around the middle cuts a column and a row on each side: two cells with items.
    int64_t shownCut = -1;
    dialogs.sizeAnswers.push_back([&](LevelsetSizeDialog& dialog) {
        EXPECT_EQ(dialog.kind, LevelsetSizeDialog::Kind::Resize);
        EXPECT_EQ(dialog.columns, 30);
        EXPECT_EQ(dialog.levels, 50);
        shownCut = dialog.cutCells(28, 22, 50, true);
        return resizeTo(28, 22, 50, true)(dialog);
    });
    dialogs.confirmAnswers.push_back(false);
    f2().LevelsetSize1->trigger();
    EXPECT_EQ(shownCut, 2);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "2 cells with items will be cut. Change the levelset size all the same?");
    EXPECT_TRUE(dialogs.shown[0].defaultNo);
    EXPECT_EQ(store().levelField, before.levelField);
    EXPECT_TRUE(reports.empty());

    dialogs.sizeAnswers.push_back(resizeTo(28, 22, 50, true));
    dialogs.confirmAnswers.push_back(true);
    f2().LevelsetSize1->trigger();
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" ").toStdString();
    EXPECT_EQ(store().columnCount, 28);
    EXPECT_EQ(store().rowCount, 22);
    EXPECT_EQ(store().cell(1, 0, 0), 0);
    EXPECT_EQ(store().cell(2, 14, 11), 300); // the middle stays the middle
    EXPECT_EQ(store().levelName(2), "second");
    EXPECT_EQ(f2().UpDown3->position(), 28);
    EXPECT_EQ(f2().Label6->text(), "Y: 22");
    EXPECT_EQ(form1->DXDraw1->size(), QSize(28 * 15, 22 * 15));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, kAllLevels);
    EXPECT_FALSE(reports[0].area);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());

    // Levels added at the end need no question.
    f2().UpDown6->setPosition(50);
    f2().UpDown6Click();
    dialogs.sizeAnswers.push_back(resizeTo(28, 22, 60, false));
    f2().LevelsetSize1->trigger();
    EXPECT_EQ(dialogs.shown.size(), 2u); // the two questions above
    EXPECT_EQ(f2().MaxLevels(), 60);
    EXPECT_EQ(f2().Label18->text(), "Max: 60");
    EXPECT_EQ(f2().UpDown6->maximum(), 60);

    // Two undo steps back to where it began: the level count, then the grid and the cells.
    f2().Rckgngig1->trigger();
    EXPECT_EQ(f2().MaxLevels(), 50);
    f2().Rckgngig1->trigger();
    EXPECT_EQ(store().columnCount, 30);
    EXPECT_EQ(store().levelField, before.levelField);
    EXPECT_EQ(f2().UpDown3->position(), 30);
    EXPECT_EQ(f2().Label5->text(), "X: 30");
    EXPECT_EQ(form1->DXDraw1->size(), QSize(450, 360));
    EXPECT_TRUE(f2().Redo1->isEnabled());
    f2().Redo1->trigger();
    EXPECT_EQ(store().columnCount, 28);
    EXPECT_EQ(store().cell(2, 14, 11), 300);
}

// Shrinking the level count below the level shown moves the editor to the last level.
TEST_F(LevelsetSizeTest, CuttingTheLevelShownShowsTheLastLevelKept) {
    f2().UpDown6->setPosition(40);
    f2().UpDown6Click();
    dialogs.sizeAnswers.push_back(resizeTo(30, 24, 10, false));
    f2().LevelsetSize1->trigger();
    EXPECT_TRUE(dialogs.shown.empty()); // nothing held items
    EXPECT_EQ(f2().CurrentLevel(), 10);
    EXPECT_EQ(f2().Label17->text(), "Level No: 10");
    EXPECT_EQ(f2().MaxLevels(), 10);
    // The one-step undo has nothing to take back across it.
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
}

// The window itself: its boxes keep to the editor's ranges, and for a resize it tells how
// many cells with items the sizes shown would cut, as they change.
TEST(LevelsetSizeWindow, TellsTheCutCellsAsTheSizesChange) {
    LevelsetSizeDialog resize;
    resize.kind = LevelsetSizeDialog::Kind::Resize;
    resize.columns = 30;
    resize.rows = 24;
    resize.levels = 50;
    std::vector<std::tuple<int, int, int, bool>> asked;
    resize.cutCells = [&](int columns, int rows, int levels, bool aroundMiddle) -> int64_t {
        asked.emplace_back(columns, rows, levels, aroundMiddle);
        return (30 - columns) + (aroundMiddle ? 1 : 0);
    };
    LevelsetSizeWindow window(resize);
    EXPECT_EQ(window.windowTitle(), "Levelset size");
    EXPECT_EQ(window.cellWidth, nullptr);
    EXPECT_EQ(window.cutCells->text(), "No cell with an item is cut.");
    window.columns->setValue(29);
    EXPECT_EQ(window.cutCells->text(), "1 cell with an item would be cut.");
    window.aroundMiddle->setChecked(true);
    EXPECT_EQ(window.cutCells->text(), "2 cells with items would be cut.");
    window.levels->setValue(900); // beyond the range: the largest count
    window.rows->setValue(0);
    EXPECT_EQ(asked.back(), std::make_tuple(29, 1, 500, true));
    const LevelsetSizeDialog chosen = window.chosen();
    EXPECT_EQ(chosen.columns, 29);
    EXPECT_EQ(chosen.rows, 1);
    EXPECT_EQ(chosen.levels, 500);
    EXPECT_TRUE(chosen.aroundMiddle);

    LevelsetSizeDialog fresh;
    LevelsetSizeWindow newWindow(fresh);
    EXPECT_EQ(newWindow.windowTitle(), "New levelset");
    EXPECT_EQ(newWindow.aroundMiddle, nullptr);
    EXPECT_EQ(newWindow.columns->value(), 30);
    newWindow.cellWidth->setValue(60);
    newWindow.cellHeight->setValue(9);
    newWindow.columns->setValue(101);
    EXPECT_EQ(newWindow.chosen().cellWidth, 50);
    EXPECT_EQ(newWindow.chosen().cellHeight, 9);
    EXPECT_EQ(newWindow.chosen().columns, 100);
}
