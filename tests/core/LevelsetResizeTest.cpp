#include "editing/LevelsetResize.h"
#include "EditingFixture.h"
#include "editing/LevelsetEditor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace brakkel;
using brakkel::testing::levelCells;
using brakkel::testing::smallStore;

namespace {

// A level drawn as rows of letters: '.' is an empty cell, any other letter the cell value
// (letter - 'a' + 1) + 100 * level, so that each level's cells differ.
LevelStore levelsFromRows(const std::vector<std::vector<std::string>>& levels) {
    const auto& first = levels.front();
    LevelStore store = smallStore(static_cast<int>(first.front().size()),
                                  static_cast<int>(first.size()), static_cast<int>(levels.size()));
    for (int level = 1; level <= static_cast<int>(levels.size()); ++level)
        for (int r = 0; r < store.rowCount; ++r)
            for (int c = 0; c < store.columnCount; ++c) {
                const char ch = levels[level - 1][r][c];
                store.cell(level, c, r) = ch == '.' ? 0 : (ch - 'a' + 1) + 100 * level;
            }
    return store;
}

// The level as rows of letters again.
std::vector<std::string> rowsOf(const LevelStore& store, int level) {
    std::vector<std::string> rows;
    for (int r = 0; r < store.rowCount; ++r) {
        std::string row;
        for (int c = 0; c < store.columnCount; ++c) {
            const int32_t v = store.cell(level, c, r);
            row += v == 0 ? '.' : static_cast<char>('a' + v % 100 - 1);
        }
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::vector<std::string>> kTwoLevels{
    {"abcd", "e..f", "ghij"},
    {"k...", "....", "...l"},
};

} // namespace

// Every way the grid and the level count change, on two levels of 4 x 3 cells: what each
// level keeps, and how many cells holding items the resize cuts.
TEST(ResizeLevelset, KeepsTheCellsAndCountsWhatIsCut) {
    struct Case {
        const char* what;
        LevelsetSize size;
        ResizeAnchor anchor;
        std::vector<std::vector<std::string>> levels; // of the new count
        int64_t cut;
    } cases[] = {
        {"the same size",
         {4, 3, 2},
         ResizeAnchor::TopLeft,
         {{"abcd", "e..f", "ghij"}, {"k...", "....", "...l"}},
         0},
        {"grow at the right and the bottom",
         {6, 4, 2},
         ResizeAnchor::TopLeft,
         {{"abcd..", "e..f..", "ghij..", "......"}, {"k.....", "......", "...l..", "......"}},
         0},
        {"shrink at the right and the bottom",
         {3, 2, 2},
         ResizeAnchor::TopLeft,
         {{"abc", "e.."}, {"k..", "..."}},
         6 + 1},
        {"grow around the middle, an odd column at the right",
         {7, 5, 2},
         ResizeAnchor::Middle,
         {{".......", ".abcd..", ".e..f..", ".ghij..", "......."},
          {".......", ".k.....", ".......", "....l..", "......."}},
         0},
        {"cut around the middle", {2, 1, 2}, ResizeAnchor::Middle, {{".."}, {".."}}, 10 + 2},
        {"cut one column around the middle: the right one goes",
         {3, 3, 2},
         ResizeAnchor::Middle,
         {{"abc", "e..", "ghi"}, {"k..", "...", "..."}},
         3 + 1},
        {"add levels at the end",
         {4, 3, 4},
         ResizeAnchor::TopLeft,
         {{"abcd", "e..f", "ghij"},
          {"k...", "....", "...l"},
          {"....", "....", "...."},
          {"....", "....", "...."}},
         0},
        {"cut a level at the end", {4, 3, 1}, ResizeAnchor::TopLeft, {{"abcd", "e..f", "ghij"}}, 2},
        {"cut a level and columns at once",
         {2, 3, 1},
         ResizeAnchor::TopLeft,
         {{"ab", "e.", "gh"}},
         2 + 5},
        {"down to one cell", {1, 1, 1}, ResizeAnchor::Middle, {{"."}}, 12},
    };
    for (const Case& c : cases) {
        LevelStore store = levelsFromRows(kTwoLevels);
        EXPECT_EQ(CutItemCells(store, c.size, c.anchor), c.cut) << c.what;
        ResizeLevelset(store, c.size, c.anchor, kDefaultLevelValues);
        EXPECT_EQ(store.columnCount, c.size.columns) << c.what;
        EXPECT_EQ(store.rowCount, c.size.rows) << c.what;
        ASSERT_EQ(store.maxLevels(), c.size.levels) << c.what;
        for (int level = 1; level <= c.size.levels; ++level)
            EXPECT_EQ(rowsOf(store, level), c.levels[level - 1]) << c.what << ", level " << level;
    }
}

TEST(ResizeLevelset, GrowingBackAroundTheMiddlePutsEveryKeptCellBack) {
    // 30 -> 33 -> 30 columns and 24 -> 21 -> 24 rows: the offsets of the two ways are
    // opposite, so the cells that stayed are where they were.
    LevelStore store = smallStore(30, 24, 2);
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 24; ++r)
            store.cell(2, c, r) = c * 100 + r + 1;
    ResizeLevelset(store, {33, 21, 2}, ResizeAnchor::Middle, kDefaultLevelValues);
    EXPECT_EQ(store.cell(2, 1, 0), 0 * 100 + 1 + 1); // old (0, 1)
    ResizeLevelset(store, {30, 24, 2}, ResizeAnchor::Middle, kDefaultLevelValues);
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 24; ++r) {
            const bool cut = r == 0 || r >= 22; // 24 -> 21 cut one row above, two below
            EXPECT_EQ(store.cell(2, c, r), cut ? 0 : c * 100 + r + 1) << c << ", " << r;
        }
}

TEST(ResizeLevelset, AddedLevelsStartEmptyWithTheGivenValuesAndTheClipboardFollows) {
    LevelStore store = levelsFromRows(kTwoLevels);
    store.levelName(3) = "left over";
    store.extraValues[2][0] = 7;
    store.levelName(2) = "kept";
    store.copyBuffer(0, 0) = 5;
    store.copyBuffer(3, 2) = 6;
    ResizeLevelset(store, {5, 3, 3}, ResizeAnchor::TopLeft, kDefaultLevelValues);
    EXPECT_EQ(store.levelName(2), "kept");
    EXPECT_EQ(store.levelName(3), "");
    EXPECT_EQ(store.extraValues[2], kDefaultLevelValues);
    EXPECT_EQ(store.copyBuffer.columns(), 5);
    EXPECT_EQ(store.copyBuffer(0, 0), 5);
    EXPECT_EQ(store.copyBuffer(3, 2), 6);
    EXPECT_EQ(store.undoBuffer.columns(), 5);
    EXPECT_EQ(store.undoBuffer.height(), 3);

    // A size the editor cannot have changes nothing.
    const LevelStore before = store;
    for (const LevelsetSize size :
         {LevelsetSize{0, 3, 3}, LevelsetSize{101, 3, 3}, LevelsetSize{5, 0, 3},
          LevelsetSize{5, 101, 3}, LevelsetSize{5, 3, 0}, LevelsetSize{5, 3, 501}}) {
        EXPECT_THROW(ResizeLevelset(store, size, ResizeAnchor::Middle, kDefaultLevelValues),
                     std::out_of_range);
        EXPECT_THROW(CutItemCells(store, size, ResizeAnchor::Middle), std::out_of_range);
    }
    EXPECT_EQ(store.levelField, before.levelField);
    EXPECT_EQ(store.columnCount, 5);
}

namespace {

struct ResizeBench {
    LevelStore store = levelsFromRows(kTwoLevels);
    LevelsetChanges changes;
    OneStepUndoFlag item;
    LevelsetEditor editor{store, changes, item};
    std::vector<LevelsetChange> reports;
    ResizeBench() {
        changes.subscribeAreas([this](const LevelsetChange& change) { reports.push_back(change); });
    }
};

} // namespace

// With the history on, a resize is one step of the levelset: undo brings back the grid, the
// cells, the names and the steps made before it; redo the resized levelset.
TEST(ResizeLevelset, IsOneStepOfTheHistoryAndKeepsTheStepsBeforeIt) {
    ResizeBench b;
    b.editor.setHistoryOn(true);
    b.editor.editCells(1, EditKind::Tool, std::vector<CellChange>{{{1, 1}, 9}}); // before
    const LevelStore before = b.store;
    b.reports.clear();

    b.editor.resizeLevelset({3, 5, 3}, ResizeAnchor::TopLeft, kDefaultLevelValues);
    ASSERT_EQ(b.reports.size(), 1u);
    EXPECT_EQ(b.reports[0].level, kAllLevels);
    EXPECT_FALSE(b.reports[0].area); // every cell of every level
    const LevelStore resized = b.store;
    b.editor.editCells(2, EditKind::Tool, std::vector<CellChange>{{{2, 4}, 8}}); // after

    // The change after the resize first, then the resize as one step.
    ASSERT_TRUE(b.editor.undo(2));
    EXPECT_EQ(b.store.levelField, resized.levelField);
    ASSERT_TRUE(b.editor.undo(2));
    EXPECT_EQ(b.store.columnCount, 4);
    EXPECT_EQ(b.store.rowCount, 3);
    EXPECT_EQ(b.store.levelField, before.levelField);
    EXPECT_EQ(b.store.levelNames, before.levelNames);
    EXPECT_EQ(b.store.extraValues, before.extraValues);
    EXPECT_EQ(b.store.copyBuffer.columns(), 4);
    EXPECT_EQ(b.editor.levelAfterUndo(3), 2);
    // The step before the resize is there again.
    ASSERT_TRUE(b.editor.undo(1));
    EXPECT_EQ(b.store.cell(1, 1, 1), 0);
    EXPECT_FALSE(b.editor.canUndo(1));

    // Redo all the way: the resized levelset and the change made on it.
    EXPECT_TRUE(b.editor.redo(1));
    EXPECT_TRUE(b.editor.redo(1));
    EXPECT_EQ(b.store.columnCount, 3);
    EXPECT_EQ(b.store.levelField, resized.levelField);
    EXPECT_TRUE(b.editor.redo(2));
    EXPECT_EQ(b.store.cell(2, 2, 4), 8);
}

TEST(ResizeLevelset, AChangeAfterTheUndoneResizeEndsTheWayForward) {
    ResizeBench b;
    b.editor.setHistoryOn(true);
    b.editor.resizeLevelset({6, 6, 2}, ResizeAnchor::Middle, kDefaultLevelValues);
    ASSERT_TRUE(b.editor.undo(1));
    EXPECT_TRUE(b.editor.canRedo(1));
    b.editor.editCells(1, EditKind::Tool, std::vector<CellChange>{{{0, 0}, 3}});
    EXPECT_FALSE(b.editor.canRedo(1));
    EXPECT_EQ(b.store.columnCount, 4);
    EXPECT_EQ(b.store.cell(1, 0, 0), 3);
    // That change is a step of the old grid like any other.
    ASSERT_TRUE(b.editor.undo(1));
    EXPECT_EQ(b.store.cell(1, 0, 0), 101);
}

TEST(ResizeLevelset, WithoutTheHistoryTheOneStepUndoIsOff) {
    ResizeBench b;
    b.editor.editCells(1, EditKind::Tool, std::vector<CellChange>{{{0, 0}, 3}});
    EXPECT_TRUE(b.item.enabled());
    b.editor.resizeLevelset({2, 2, 1}, ResizeAnchor::TopLeft, kDefaultLevelValues);
    EXPECT_FALSE(b.item.enabled());
    EXPECT_FALSE(b.editor.undo(1));
    EXPECT_EQ(b.store.columnCount, 2);
    EXPECT_EQ(rowsOf(b.store, 1), (std::vector<std::string>{"cb", "e."}));
}
