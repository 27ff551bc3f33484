#include "editing/LevelsetEditor.h"
#include "EditingFixture.h"
#include "editing/Clipboard.h"
#include "editing/LevelEdits.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace brakkel;
using brakkel::testing::fillPattern;
using brakkel::testing::levelCells;
using brakkel::testing::smallStore;

namespace {

// Three levels of 5 x 4 cells with distinct values, an editor over them and every report.
struct Bench {
    LevelStore store = smallStore(5, 4, 3);
    LevelsetChanges changes;
    OneStepUndoFlag item;
    LevelsetEditor editor{store, changes, item};
    std::vector<LevelsetChange> reports;

    Bench() {
        for (int level = 1; level <= 3; ++level)
            fillPattern(store, level);
        changes.subscribeAreas([this](const LevelsetChange& change) { reports.push_back(change); });
    }
};

const ChangedArea kWhole{0, 0, 5, 4};

} // namespace

// Every kind of change on level 2, with the history off: the cells written, what happens to
// the one-step undo buffer and its item, and the one report with its rectangle.
TEST(LevelsetEditor, EachKindOfChangeWritesSnapshotsAndReportsByTheOneStepRule) {
    struct Case {
        const char* what;
        std::function<void(LevelsetEditor&)> edit;
        std::function<void(LevelStore&)> expected; // the same change made by hand
        bool snapshot;                             // the buffer holds level 2 as before
        std::optional<bool> itemAfter;             // none: unchanged
        std::optional<LevelsetChange> report;
    };
    const std::vector<CellChange> twoCells{{{1, 1}, 7}, {{3, 2}, 0}, {{9, 9}, 5}, {{-1, 0}, 5}};
    const std::vector<Case> cases{
        {"a tool's cells, off-grid ones left out",
         [&](LevelsetEditor& e) { e.editCells(2, EditKind::Tool, twoCells); },
         [](LevelStore& s) {
             s.cell(2, 1, 1) = 7;
             s.cell(2, 3, 2) = 0;
         },
         true, true, LevelsetChange{2, ChangedArea{1, 1, 3, 2}}},
        {"cells that already hold their values: a snapshot, no report",
         [](LevelsetEditor& e) {
             const int32_t v = e.store().cell(2, 0, 1);
             e.editCells(2, EditKind::Tool, std::vector<CellChange>{{{0, 1}, v}});
         },
         [](LevelStore&) {}, true, true, std::nullopt},
        {"erase level",
         [](LevelsetEditor& e) {
             e.editLevel(2, EditKind::EraseLevel,
                         [](LevelStore& s, int l) { SetEveryCell(s, l, 0); });
         },
         [](LevelStore& s) { SetEveryCell(s, 2, 0); }, true, true, LevelsetChange{2, kWhole}},
        {"fill level",
         [](LevelsetEditor& e) {
             e.editLevel(2, EditKind::FillLevel,
                         [](LevelStore& s, int l) { SetEveryCell(s, l, 3); });
         },
         [](LevelStore& s) { SetEveryCell(s, 2, 3); }, true, true, LevelsetChange{2, kWhole}},
        {"paste level",
         [](LevelsetEditor& e) { e.editLevel(2, EditKind::PasteLevel, PasteLevelCells); },
         [](LevelStore& s) { PasteLevelCells(s, 2); }, false, std::nullopt,
         LevelsetChange{2, kWhole}},
        {"shift level",
         [](LevelsetEditor& e) { e.editLevel(2, EditKind::ShiftLevel, MoveLevelLeft); },
         [](LevelStore& s) { MoveLevelLeft(s, 2); }, false, std::nullopt,
         LevelsetChange{2, kWhole}},
        {"a value", [](LevelsetEditor& e) { e.setValue(2, 2, 4, 99); },
         [](LevelStore& s) { s.extraValue(2, 4) = 99; }, false, std::nullopt,
         LevelsetChange{2, ChangedArea{}}},
        {"a value from here on", [](LevelsetEditor& e) { e.setValue(2, 500, 4, 99); },
         [](LevelStore& s) {
             for (int l = 2; l <= 500; ++l)
                 s.extraValue(l, 4) = 99;
         },
         false, std::nullopt, LevelsetChange{kAllLevels, ChangedArea{}}},
        {"the name", [](LevelsetEditor& e) { e.setLevelName(2, "Ufer"); },
         [](LevelStore& s) { s.levelName(2) = "Ufer"; }, false, std::nullopt,
         LevelsetChange{2, ChangedArea{}}},
        {"the clipboard into every level",
         [](LevelsetEditor& e) { e.editAllLevels(EditKind::AllLevels, MergeWithAllLevels); },
         [](LevelStore& s) { MergeWithAllLevels(s); }, false, false,
         LevelsetChange{kAllLevels, std::nullopt}},
    };
    for (const Case& c : cases)
        for (const bool itemBefore : {false, true}) {
            Bench b;
            for (int col = 0; col < 5; ++col)
                b.store.copyBuffer(col, 0) = 40 + col;
            b.store.undoBuffer(0, 0) = -5; // a snapshot from long ago
            b.item.setEnabled(itemBefore);
            LevelStore expected = b.store;
            c.expected(expected);
            const CellArray before = levelCells(b.store, 2);
            const CellArray oldBuffer = b.store.undoBuffer;

            c.edit(b.editor);

            const std::string where = std::string(c.what) + (itemBefore ? ", item on" : "");
            EXPECT_EQ(b.store.levelField, expected.levelField) << where;
            EXPECT_EQ(b.store.levelNames, expected.levelNames) << where;
            EXPECT_EQ(b.store.extraValues, expected.extraValues) << where;
            EXPECT_EQ(b.store.undoBuffer, c.snapshot ? before : oldBuffer) << where;
            EXPECT_EQ(b.item.enabled(), c.itemAfter.value_or(itemBefore)) << where;
            ASSERT_EQ(b.reports.size(), c.report ? 1u : 0u) << where;
            if (c.report) {
                EXPECT_EQ(b.reports[0].level, c.report->level) << where;
                EXPECT_EQ(b.reports[0].area, c.report->area) << where;
            }
            EXPECT_FALSE(b.editor.history().canUndo(2)) << where; // the history is off
        }
}

// "Undo last action": every cell of the level back as the snapshot holds it, the item off,
// and nothing on a second try; the buffer keeps its cells.
TEST(LevelsetEditor, OneStepUndoRestoresTheSnapshotOnce) {
    Bench b;
    const CellArray before = levelCells(b.store, 2);
    b.editor.beginGesture(2, EditKind::Stroke);
    b.editor.gestureCells(std::vector<CellChange>{{{0, 0}, 8}});
    b.editor.gestureCells(std::vector<CellChange>{{{4, 3}, 8}});
    b.editor.endGesture();
    // A paste after the stroke keeps the item; undo goes back to before the stroke.
    b.editor.editLevel(2, EditKind::PasteLevel, PasteLevelCells);
    ASSERT_EQ(b.reports.size(), 3u);
    EXPECT_EQ(b.reports[0].area, (ChangedArea{0, 0, 1, 1}));
    EXPECT_EQ(b.reports[1].area, (ChangedArea{4, 3, 1, 1}));
    EXPECT_TRUE(b.editor.canUndo(2));

    EXPECT_TRUE(b.editor.undo(2));
    EXPECT_EQ(levelCells(b.store, 2), before);
    EXPECT_FALSE(b.item.enabled());
    EXPECT_EQ(b.reports.back().area, kWhole);
    EXPECT_FALSE(b.editor.undo(2));
    EXPECT_EQ(b.store.undoBuffer, before);

    // A press that changes nothing still enables the item; the undo writes identical cells.
    b.editor.beginGesture(2, EditKind::Stroke);
    b.editor.endGesture();
    EXPECT_TRUE(b.item.enabled());
    EXPECT_TRUE(b.editor.undo(2));
    EXPECT_EQ(levelCells(b.store, 2), before);

    // Leaving the level disables it.
    b.editor.editCells(2, EditKind::Tool, std::vector<CellChange>{{{1, 1}, 2}});
    b.editor.levelLeft();
    EXPECT_FALSE(b.editor.undo(2));
    EXPECT_EQ(b.store.cell(2, 1, 1), 2);
}

// With the history on, each change of cells is one step made from the cells it changed; the
// one-step buffer is not touched, and the changes of every level clear the history.
TEST(LevelsetEditor, HistoryStepsComeFromTheChangedCells) {
    Bench b;
    b.editor.setHistoryOn(true);
    const CellArray oldBuffer = b.store.undoBuffer;
    const CellArray start = levelCells(b.store, 2);

    const std::size_t copiedBefore = b.editor.bytesCopied();
    b.editor.beginGesture(2, EditKind::Stroke);
    EXPECT_TRUE(b.editor.canUndo(2)); // at the press
    b.editor.gestureCells(std::vector<CellChange>{{{0, 0}, 8}, {{1, 0}, 8}});
    b.editor.gestureCells(std::vector<CellChange>{{{1, 0}, 9}}); // crossed again
    b.editor.endGesture();
    const CellArray afterStroke = levelCells(b.store, 2);
    // Two cells noted three times: no copy of the level.
    EXPECT_LT(b.editor.bytesCopied() - copiedBefore, 64u);

    b.editor.editCells(2, EditKind::Tool, std::vector<CellChange>{{{2, 2}, 5}});
    b.editor.editLevel(2, EditKind::ShiftLevel, MoveLevelUp);
    const CellArray afterShift = levelCells(b.store, 2);
    EXPECT_EQ(b.store.undoBuffer, oldBuffer);
    EXPECT_EQ(b.editor.history().stepCount(2), 3u);

    b.reports.clear();
    ASSERT_TRUE(b.editor.undo(2));
    ASSERT_TRUE(b.editor.undo(2));
    EXPECT_EQ(levelCells(b.store, 2), afterStroke);
    ASSERT_TRUE(b.editor.undo(2));
    EXPECT_EQ(levelCells(b.store, 2), start);
    EXPECT_FALSE(b.editor.undo(2));
    ASSERT_EQ(b.reports.size(), 3u);
    EXPECT_EQ(b.reports[0].level, 2);
    ASSERT_TRUE(b.editor.redo(2));
    ASSERT_TRUE(b.editor.redo(2));
    ASSERT_TRUE(b.editor.redo(2));
    EXPECT_EQ(levelCells(b.store, 2), afterShift);

    // A change that changes nothing is no step.
    b.editor.editCells(3, EditKind::Tool, std::vector<CellChange>{{{0, 1}, b.store.cell(3, 0, 1)}});
    EXPECT_FALSE(b.editor.canUndo(3));

    b.editor.editAllLevels(EditKind::AllLevels, MergeWithAllLevels);
    EXPECT_FALSE(b.editor.canUndo(2));
    EXPECT_FALSE(b.editor.canRedo(2));
}

// The levels in a picture: each level's first cell and name, "7a" for a level whose first
// cell holds 7 and whose name is "a"; the count of levels is the length.
namespace {

struct OrderBench {
    LevelStore store = smallStore(2, 2, 4);
    LevelsetChanges changes;
    OneStepUndoFlag item;
    LevelsetEditor editor{store, changes, item};
    LevelValues start{};

    OrderBench() {
        for (int level = 1; level <= 4; ++level) {
            store.cell(level, 0, 0) = level;
            store.levelName(level) = std::string(1, static_cast<char>('a' + level - 1));
            store.extraValue(level, 1) = 10 * level;
        }
        start.fill(77);
        editor.setHistoryOn(true);
    }
    std::string picture() const {
        std::string out;
        for (int level = 1; level <= store.maxLevels(); ++level)
            out += std::to_string(store.cell(level, 0, 0)) + store.levelName(level) +
                   std::to_string(store.extraValue(level, 1)) + " ";
        return out;
    }
};

} // namespace

// Move, insert, add and delete: one step each that undo and redo take back and forth, the
// steps of the levels going with their levels.
TEST(LevelsetEditor, LevelOperationsAreStepsOfTheLevelset) {
    struct Case {
        const char* what;
        std::function<void(OrderBench&)> operation;
        std::string after;
        int current;      // where level 3, the level shown, stands after the operation
        int currentAfter; // and after its undo
    };
    const std::vector<Case> cases{
        {"move 4 to 2", [](OrderBench& o) { o.editor.moveLevel(4, 4, 2); }, "1a10 4d40 2b20 3c30 ",
         4, 3},
        {"insert at 2 (the last level empty)",
         [](OrderBench& o) { o.editor.insertEmptyLevel(4, 2, o.start); }, "1a10 077 2b20 3c30 ", 4,
         3},
        {"add at the end", [](OrderBench& o) { o.editor.addLevelAtEnd(4, o.start); },
         "1a10 2b20 3c30 4d40 077 ", 3, 3},
        {"insert at 2 into a full last level",
         [](OrderBench& o) { o.editor.addAndInsertEmptyLevel(4, 2, o.start); },
         "1a10 077 2b20 3c30 4d40 ", 4, 3},
        {"delete 2", [](OrderBench& o) { o.editor.deleteLevel(4, 2, o.start); },
         "1a10 3c30 4d40 077 ", 2, 3},
    };
    for (const Case& c : cases) {
        OrderBench o;
        if (std::string(c.what).find("last level empty") != std::string::npos) {
            o.store.cell(4, 0, 0) = 0;
            o.store.levelName(4).clear();
        }
        // Level 3 has a step of its own, which must follow level 3 wherever it goes.
        o.editor.editCells(3, EditKind::Tool, std::vector<CellChange>{{{1, 1}, 6}});
        const std::string before = o.picture();
        c.operation(o);
        EXPECT_EQ(o.picture(), c.after) << c.what;
        const int moved = c.current;
        EXPECT_TRUE(o.editor.canUndo(moved)) << c.what;

        // The level operation is newer than level 3's step: undo takes it back first.
        ASSERT_TRUE(o.editor.undo(moved)) << c.what;
        EXPECT_EQ(o.picture(), before) << c.what;
        EXPECT_EQ(o.editor.levelAfterUndo(moved), c.currentAfter) << c.what;
        EXPECT_EQ(o.store.cell(3, 1, 1), 6) << c.what;
        EXPECT_TRUE(o.editor.canRedo(3)) << c.what;
        ASSERT_TRUE(o.editor.redo(3)) << c.what;
        EXPECT_EQ(o.picture(), c.after) << c.what;
        ASSERT_TRUE(o.editor.undo(moved)) << c.what;
        EXPECT_EQ(o.picture(), before) << c.what;

        // Level 3's own step is still there.
        ASSERT_TRUE(o.editor.undo(3)) << c.what;
        EXPECT_EQ(o.store.cell(3, 1, 1), 0) << c.what;
        EXPECT_EQ(o.store.cell(3, 0, 0), 3) << c.what;
    }
}

// A deleted level comes back with its cells, name, values and its own steps.
TEST(LevelsetEditor, AnUndoneDeleteBringsBackTheLevelAndItsSteps) {
    OrderBench o;
    o.editor.editCells(2, EditKind::Tool, std::vector<CellChange>{{{1, 0}, 9}});
    o.editor.deleteLevel(4, 2, o.start);
    o.editor.editCells(4, EditKind::Tool, std::vector<CellChange>{{{1, 1}, 5}}); // the new last
    ASSERT_TRUE(o.editor.undo(2));
    EXPECT_EQ(o.picture(), "1a10 2b20 3c30 4d40 ");
    EXPECT_EQ(o.store.cell(2, 1, 0), 9);
    ASSERT_TRUE(o.editor.undo(2));
    EXPECT_EQ(o.store.cell(2, 1, 0), 0);
    // Redone twice, the edit of the empty level that had come in at the end returns too.
    ASSERT_TRUE(o.editor.redo(2));
    ASSERT_TRUE(o.editor.redo(2));
    EXPECT_EQ(o.picture(), "1a10 3c30 4d40 077 ");
    EXPECT_EQ(o.store.cell(4, 1, 1), 5);
}

// With the history off, the level operations record nothing.
TEST(LevelsetEditor, LevelOperationsWithoutTheHistoryRecordNothing) {
    OrderBench o;
    o.editor.setHistoryOn(false);
    o.editor.moveLevel(4, 1, 3);
    EXPECT_FALSE(o.editor.canUndo(3));
    EXPECT_FALSE(o.editor.undo(3));
    EXPECT_EQ(o.picture(), "2b20 3c30 1a10 4d40 ");
}
