/*
 * Checks what erasing, filling and moving a level does to its own cells, to the undo buffer and to
 * the levels beside it. The tests put a pattern or single items into a small store, run the
 * operation and compare the result with an array built by hand. Levels count from 1, columns and
 * rows from 0. Erasing and filling take a snapshot that RestoreUndo writes back, while a move
 * shifts the cells by one, drops those pushed over the edge and leaves 0 in the freed row or
 * column.
 */
#include "editing/LevelEdits.h"
#include "EditingFixture.h"
#include "editing/Undo.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brakkel;
using brakkel::testing::fillPattern;
using brakkel::testing::levelCells;
using brakkel::testing::smallStore;

TEST(LevelEdits, EraseAndFillTakeASnapshotThatUndoRestores) {
    struct Case {
        const char* what;
        // FillLevel works with this item, while erasing must ignore it: the erase case sets 7 and
        // still expects 0 everywhere.
        int32_t activeItem;
        bool erase;
        int32_t everyCell;
    } cases[] = {
        {"erase level", 7, true, 0},
        {"fill with the weak platform", 1, false, 1},
        {"fill with a foreground item", 1000, false, 1000},
        {"fill with the erase item", 0, false, 0},
    };
    for (const Case& c : cases) {
        LevelStore store = smallStore(5, 4, 3);
        for (int level = 1; level <= 3; ++level)
            fillPattern(store, level);
        const CellArray before = levelCells(store, 2);
        store.activeItem = c.activeItem;
        c.erase ? EraseLevel(store, 2) : FillLevel(store, 2);

        CellArray expected(5, 4);
        std::ranges::fill(expected.raw(), c.everyCell);
        EXPECT_EQ(levelCells(store, 2), expected) << c.what;
        EXPECT_EQ(store.undoBuffer, before) << c.what;
        // A fresh store with the same pattern in levels 1 and 3 stands for the untouched
        // neighbours; this works because fillPattern gives a level the same cells each time.
        LevelStore neighbours = smallStore(5, 4, 3);
        fillPattern(neighbours, 1);
        fillPattern(neighbours, 3);
        EXPECT_EQ(levelCells(store, 1), levelCells(neighbours, 1)) << c.what;
        EXPECT_EQ(levelCells(store, 3), levelCells(neighbours, 3)) << c.what;

        RestoreUndo(store, 2);
        EXPECT_EQ(levelCells(store, 2), before) << c.what;
    }
}

TEST(LevelEdits, MoveUpDropsTheTopRowAndLeavesTheNextLevelAlone) {
    LevelStore store = smallStore(3, 4, 2);
    store.cell(1, 1, 0) = 400; // goal in the top row
    store.cell(1, 0, 1) = 304;
    store.cell(1, 2, 3) = 1;
    // If the move read one row past level 1, this 9 and the 1008 would turn up in its bottom row,
    // which has to be 0.
    store.cell(2, 0, 0) = 9; // first row of the next level
    store.cell(2, 2, 0) = 1008;
    TakeUndoSnapshot(store, 1);
    const CellArray undo = store.undoBuffer;

    MoveLevelUp(store, 1);
    // The 304 rises from row 1 to row 0 and the 1 from row 3 to row 2; the 400 has no row above it
    // and is gone.
    CellArray expected(3, 4);
    expected(0, 0) = 304;
    expected(2, 2) = 1;
    EXPECT_EQ(levelCells(store, 1), expected);
    CellArray next(3, 4);
    next(0, 0) = 9;
    next(2, 0) = 1008;
    EXPECT_EQ(levelCells(store, 2), next);
    EXPECT_EQ(store.undoBuffer, undo);
}

TEST(LevelEdits, FourMovesGiveTheLevelBackWithoutBottomRowAndRightColumn) {
    LevelStore store = smallStore(5, 4, 3);
    for (int level = 1; level <= 3; ++level)
        fillPattern(store, level);
    const CellArray before = levelCells(store, 2);
    const CellArray first = levelCells(store, 1);
    const CellArray third = levelCells(store, 3);

    // The cell at (0, 0) goes to (0, 1), (1, 1), (1, 0) and back. Row 3 is lost at the first move
    // and column 4 at the second, and the moves back bring in zeros there.
    MoveLevelDown(store, 2);
    MoveLevelRight(store, 2);
    MoveLevelUp(store, 2);
    MoveLevelLeft(store, 2);

    CellArray expected = before;
    for (int c = 0; c < 5; ++c)
        expected(c, 3) = 0;
    for (int r = 0; r < 4; ++r)
        expected(4, r) = 0;
    EXPECT_EQ(levelCells(store, 2), expected);
    EXPECT_EQ(levelCells(store, 1), first);
    EXPECT_EQ(levelCells(store, 3), third);
}

TEST(LevelEdits, MovesOnTheLastLevelStayInsideIt) {
    LevelStore store = smallStore(3, 3, 2);
    fillPattern(store, 1);
    fillPattern(store, 2);
    const CellArray first = levelCells(store, 1);
    const CellArray last = levelCells(store, 2);

    MoveLevelDown(store, 2);
    CellArray down(3, 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 1; r < 3; ++r)
            down(c, r) = last(c, r - 1);
    EXPECT_EQ(levelCells(store, 2), down);

    MoveLevelRight(store, 2);
    MoveLevelLeft(store, 2);
    for (int r = 0; r < 3; ++r)
        down(2, r) = 0;
    EXPECT_EQ(levelCells(store, 2), down);
    EXPECT_EQ(levelCells(store, 1), first);
    EXPECT_THROW(MoveLevelDown(store, 3), std::out_of_range);
}

TEST(LevelEdits, SingleRowOrColumnEmptiesOnMovesAcrossIt) {
    LevelStore rows = smallStore(3, 1, 2);
    LevelStore columns = smallStore(1, 3, 2);
    for (LevelStore* store : {&rows, &columns}) {
        fillPattern(*store, 1);
        fillPattern(*store, 2);
    }
    const CellArray rowsNext = levelCells(rows, 2);
    const CellArray columnsNext = levelCells(columns, 2);
    const CellArray oneRow = levelCells(rows, 1);
    const CellArray oneColumn = levelCells(columns, 1);

    // Moving along the single row or column shifts it; moving across it empties it.
    ASSERT_NE(oneRow(1, 0), 0);
    MoveLevelLeft(rows, 1);
    EXPECT_EQ(rows.cell(1, 0, 0), oneRow(1, 0));
    EXPECT_EQ(rows.cell(1, 2, 0), 0);
    MoveLevelUp(rows, 1);
    EXPECT_EQ(levelCells(rows, 1), CellArray(3, 1));
    // Refilled because the move up has emptied the row; without this the next check would pass
    // even if MoveLevelDown did nothing.
    fillPattern(rows, 1);
    MoveLevelDown(rows, 1);
    EXPECT_EQ(levelCells(rows, 1), CellArray(3, 1));

    MoveLevelDown(columns, 1);
    ASSERT_NE(oneColumn(0, 1), 0);
    EXPECT_EQ(columns.cell(1, 0, 2), oneColumn(0, 1));
    EXPECT_EQ(columns.cell(1, 0, 0), 0);
    MoveLevelLeft(columns, 1);
    EXPECT_EQ(levelCells(columns, 1), CellArray(1, 3));
    fillPattern(columns, 1);
    MoveLevelRight(columns, 1);
    EXPECT_EQ(levelCells(columns, 1), CellArray(1, 3));

    EXPECT_EQ(levelCells(rows, 2), rowsNext);
    EXPECT_EQ(levelCells(columns, 2), columnsNext);
}
