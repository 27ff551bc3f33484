/*
 * Checks how a mouse stroke changes level cells, from the pixel under the mouse to the restored
 * snapshot. A cell holds two layers in one number, foreground plus background, split by the
 * store's foreground unit: with unit 100, 304 is foreground 300 over background 4. The cursor
 * cell, active item and paint mode all live in the store, so a test sets them first and then
 * paints; the mode also carries the result, since a failure switches it to stopped. Line drawing,
 * undo and the paste rule build on the same cells and are checked against the same two-layer
 * arithmetic.
 */
#include "editing/Painting.h"
#include "EditingFixture.h"
#include "editing/Undo.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace brakkel;
using brakkel::testing::fillPattern;
using brakkel::testing::levelCells;
using brakkel::testing::smallStore;

namespace {

// The three flags are, in order, the background layer, the foreground layer and keep foreground.
// Left at their defaults both layers can be painted, and a background drops the foreground it is
// painted under: 301 painted with 4 becomes 4, not 304.
constexpr PaintOptions kDefaults{};
constexpr PaintOptions kKeepForeground{true, true, true};
constexpr PaintOptions kFrontOff{true, false, false};
constexpr PaintOptions kBackOff{false, true, false};
// Both layers off stops painting but not erasing: the table below expects 304 to stay in paint
// mode and to become 300 in erase mode.
constexpr PaintOptions kBothOff{false, false, false};

// Paints the cell (2, 1) of level 2 once and returns its new value.
int32_t paintOnce(int32_t before, int32_t item, uint8_t mode, const PaintOptions& options,
                  int32_t unit = 100) {
    // Three levels with the painted one in the middle, on a grid whose width and height differ, so
    // that swapped coordinates would not go unnoticed.
    LevelStore store = smallStore(4, 3, 3);
    store.foregroundUnit = unit;
    store.cell(2, 2, 1) = before;
    store.activeItem = item;
    store.paintMode = mode;
    store.cursorColumn = 2;
    store.cursorRow = 1;
    PaintCell(store, 2, options);
    // Painting one cell must leave the stroke running, because the mode is what the next mouse
    // event goes by. A stopped stroke likewise stays stopped.
    EXPECT_EQ(store.paintMode, mode);
    return store.cell(2, 2, 1);
}

} // namespace

// Each row is one paint call on a fresh store, so no row depends on the one before. Modes are
// written as plain numbers: 0 paints, 1 erases, 2 is stopped.
TEST(PaintCell, PaintAndEraseRules) {
    struct Case {
        const char* what;
        // An item below the unit is a background, a multiple of it a foreground, and 0 empties the
        // cell. With unit 100, painting 400 over 304 swaps only the upper layer: 400 + 4 = 404.
        int32_t before, item;
        uint8_t mode;
        PaintOptions options;
        int32_t after;
        // Rows that leave this out use 100. With 10 the same digits split elsewhere: 34 is 30 + 4,
        // so item 50 counts as a foreground and gives 54.
        int32_t unit = 100;
    } cases[] = {
        {"ladder over donut on platform loses the donut", 301, 4, 0, kDefaults, 4},
        {"ladder over donut keeps it with keep foreground", 301, 4, 0, kKeepForeground, 304},
        {"background into an empty cell", 0, 4, 0, kKeepForeground, 4},
        {"background over background", 1, 4, 0, kDefaults, 4},
        {"donut in front of the ladder", 4, 300, 0, kDefaults, 304},
        {"goal replaces the donut, ladder stays", 304, 400, 0, kDefaults, 404},
        {"foreground alone", 0, 1000, 0, kDefaults, 1000},
        {"erase item with the left button empties the cell", 304, 0, 0, kDefaults, 0},
        {"erase item keeps the foreground with keep foreground", 304, 0, 0, kKeepForeground, 300},
        {"painting is repeatable", 404, 400, 0, kDefaults, 404},
        {"erase peels the foreground first", 304, 1, 1, kDefaults, 4},
        {"erase then the background", 4, 1, 1, kDefaults, 0},
        {"erase a foreground alone", 300, 1, 1, kDefaults, 0},
        {"erase an empty cell", 0, 1, 1, kDefaults, 0},
        {"stopped changes nothing", 304, 400, 2, kDefaults, 304},
        // Front graphics off: the hidden foreground stays and cannot be painted.
        {"front off: erase takes the background", 304, 1, 1, kFrontOff, 300},
        {"front off: erase a background alone", 4, 1, 1, kFrontOff, 0},
        {"front off: foreground not painted", 4, 300, 0, kFrontOff, 4},
        {"front off: background still painted", 304, 1, 0, kFrontOff, 1},
        // Back graphics off: the background layer is left alone.
        {"back off: background not painted", 4, 1, 0, kBackOff, 4},
        {"back off: erase item not painted", 304, 0, 0, kBackOff, 304},
        {"back off: erase keeps a background alone", 4, 1, 1, kBackOff, 4},
        {"back off: erase still takes the foreground", 304, 1, 1, kBackOff, 4},
        {"back off: foreground still painted", 4, 300, 0, kBackOff, 304},
        {"both off: erase takes the background under the foreground", 304, 1, 1, kBothOff, 300},
        {"both off: nothing painted", 304, 1, 0, kBothOff, 304},
        // The unit decides which item is a foreground.
        {"unit 10: background keeps foreground", 34, 2, 0, kKeepForeground, 32, 10},
        {"unit 10: foreground replaced", 34, 50, 0, kDefaults, 54, 10},
        {"unit 10: erase", 34, 1, 1, kDefaults, 4, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintOnce(c.before, c.item, c.mode, c.options, c.unit), c.after) << c.what;
}

// Erasing takes one layer per call, so a cell with both layers needs two calls: 304, then 4, then
// 0.
TEST(PaintCell, EraseStrokePeelsOneLayerPerEvent) {
    LevelStore store = smallStore(4, 3, 2);
    store.cell(1, 3, 2) = 304;
    store.cursorColumn = 3;
    store.cursorRow = 2;
    store.paintMode = kPaintModeErase;
    PaintCell(store, 1, kDefaults);
    EXPECT_EQ(store.cell(1, 3, 2), 4);
    PaintCell(store, 1, kDefaults);
    EXPECT_EQ(store.cell(1, 3, 2), 0);
    // Only the current level's cell: the same place on level 2 is untouched.
    store.cell(2, 3, 2) = 304;
    // The cell on level 1 is empty by now, so a call that strayed to another level would show up
    // here as a peeled 304.
    PaintCell(store, 1, kDefaults);
    EXPECT_EQ(store.cell(2, 3, 2), 304);
}

// A cell is 15 pixels wide and high, and the division truncates toward zero: -14 / 15 is 0 but -15
// / 15 is -1. Only the upper side is clamped, so 450 / 15 = 30 becomes column 29, while -45 stays
// at column -3.
TEST(CursorCell, MapsPixelsWithTruncationAndUpperClampOnly) {
    struct Case {
        int x, y, column, row;
    } cases[] = {
        {0, 0, 0, 0},         {14, 14, 0, 0},      {15, 29, 1, 1},     {-5, -14, 0, 0},
        {-15, -5, -1, 0},     {-16, -30, -1, -2},  {449, 359, 29, 23}, {450, 360, 29, 23},
        {5000, 9000, 29, 23}, {-45, 5000, -3, 23},
    };
    LevelStore store = smallStore(30, 24, 1);
    for (const Case& c : cases) {
        SetCursorCell(store, c.x, c.y);
        EXPECT_EQ(store.cursorColumn, c.column) << c.x;
        EXPECT_EQ(store.cursorRow, c.row) << c.y;
    }
}

// Truncation gives the first column and row a margin of 14 pixels outside the surface: x = -5 is
// still column 0, and y = 20 is row 1.
TEST(CursorCell, JustOutsideTheSurfaceStillPaintsTheEdge) {
    LevelStore store = smallStore(30, 24, 1);
    store.activeItem = 4;
    store.paintMode = kPaintModePaint;
    SetCursorCell(store, -5, 20);
    PaintCell(store, 1, kDefaults);
    EXPECT_EQ(store.cell(1, 0, 1), 4);

    // A different item from here on, so that a stray write to the edge cell would turn its 4 into
    // 1. Pixel -15 is column or row -1, which addresses no cell.
    store.activeItem = 1;
    SetCursorCell(store, -15, 20);
    PaintCell(store, 1, kDefaults);
    SetCursorCell(store, 20, -15);
    PaintCell(store, 1, kDefaults);
    CellArray expected(30, 24);
    expected(0, 1) = 4;
    EXPECT_EQ(levelCells(store, 1), expected);
    // A cursor off the grid is no failure: the stroke goes on and can paint again once the mouse
    // is back.
    EXPECT_EQ(store.paintMode, kPaintModePaint);
}

TEST(PaintCell, CursorBeyondAShrunkGridAddressesNothing) {
    // The grid shrinks from 30 x 24 before the mouse moves again. Row 23 of level 1 would be
    // row 3 of level 2 of the new 10 x 20 grid if it were addressed blindly.
    LevelStore store = smallStore(30, 24, 2);
    // The counts are set before the arrays are resized, as the call is given only the number of
    // levels. None of this moves the cursor, which is how it can end up outside the grid.
    store.columnCount = 10;
    store.rowCount = 20;
    store.resizeLevelArrays(2);
    store.paintMode = kPaintModePaint;
    store.cursorColumn = 5;
    store.cursorRow = 23;
    PaintCell(store, 1, kDefaults);
    // Level 2 is looked at as well because an unchecked row 23 of level 1 would land there, 23 -
    // 20 = 3.
    EXPECT_EQ(levelCells(store, 2), CellArray(10, 20));
    EXPECT_EQ(levelCells(store, 1), CellArray(10, 20));
    EXPECT_EQ(store.paintMode, kPaintModePaint);

    // Both coordinates are now too large for 10 x 20; clamping brings them to the last column and
    // row, 9 and 19, where painting works again.
    store.cursorColumn = 29;
    ClampCursorCell(store);
    EXPECT_EQ(store.cursorColumn, 9);
    EXPECT_EQ(store.cursorRow, 19);
    PaintCell(store, 1, kDefaults);
    EXPECT_EQ(store.cell(1, 9, 19), 1);
}

// An error inside the paint call does not reach the caller. The stopped mode is the only sign of
// it, and it keeps later events of the same stroke from failing again.
TEST(PaintCell, FailureEndsTheStrokeSilently) {
    LevelStore store = smallStore(4, 3, 2);
    store.paintMode = kPaintModePaint;
    store.cursorColumn = 1;
    store.cursorRow = 1;
    EXPECT_NO_THROW(PaintCell(store, 3, kDefaults)); // beyond the last level
    EXPECT_EQ(store.paintMode, kPaintModeStopped);

    // The first failure left the mode at stopped, in which nothing is painted, so it has to be set
    // again for the second failure to be reached.
    store.paintMode = kPaintModeErase;
    store.cell(1, 1, 1) = 304;
    // With a unit of 0 the value cannot be split into its layers; the cell must keep its 304
    // rather than be half changed.
    store.foregroundUnit = 0;
    EXPECT_NO_THROW(PaintCell(store, 1, kDefaults));
    EXPECT_EQ(store.paintMode, kPaintModeStopped);
    EXPECT_EQ(store.cell(1, 1, 1), 304);
}

TEST(Undo, RestoreWritesEveryCellBackAndKeepsTheSnapshot) {
    LevelStore store = smallStore(5, 4, 3);
    fillPattern(store, 1);
    fillPattern(store, 2);
    fillPattern(store, 3);
    const CellArray before = levelCells(store, 2);

    // The snapshot has to be taken before the first cell of the stroke is painted, since restoring
    // can only bring back what was copied then.
    TakeUndoSnapshot(store, 2);
    EXPECT_EQ(store.undoBuffer, before);

    // A stroke over empty and occupied cells.
    store.paintMode = kPaintModePaint;
    store.activeItem = 1000;
    // Steps of 15 pixels visit columns 0 to 4, and y = 20 is row 1, so the stroke covers one full
    // row.
    for (int x = 0; x < 75; x += 15) {
        SetCursorCell(store, x, 20);
        PaintCell(store, 2, kDefaults);
    }
    // Without a real change the restore below would pass even if it did nothing.
    ASSERT_NE(levelCells(store, 2), before);

    RestoreUndo(store, 2);
    EXPECT_EQ(levelCells(store, 2), before);
    // The snapshot outlives the restore, so the same state can be written back again.
    EXPECT_EQ(store.undoBuffer, before);
    // A second store with the same patterns shows that the neighbouring levels were touched by
    // neither the stroke nor the restore.
    LevelStore untouched = smallStore(5, 4, 3);
    fillPattern(untouched, 1);
    fillPattern(untouched, 3);
    EXPECT_EQ(levelCells(store, 1), levelCells(untouched, 1));
    EXPECT_EQ(levelCells(store, 3), levelCells(untouched, 3));

    // Unlike painting, these two report a level outside 1 to 3 to the caller by throwing.
    EXPECT_THROW(TakeUndoSnapshot(store, 4), std::out_of_range);
    EXPECT_THROW(RestoreUndo(store, 0), std::out_of_range);
}

// The longer axis advances one cell per step and the other is rounded to the nearest cell. From
// (0, 0) to (4, 2), column 1 lies at row 0.5 and gets row 1, column 2 gets row 1, and column 3 at
// 1.5 gets row 2. Cells outside the grid are listed too; leaving them out is up to the painting.
TEST(CellsBetween, StraightLineWithoutItsEnds) {
    struct Case {
        const char* what;
        Cell from, to;
        std::vector<Cell> between;
    } cases[] = {
        {"the same cell", {4, 4}, {4, 4}, {}},
        {"a neighbour", {4, 4}, {5, 4}, {}},
        {"a diagonal neighbour", {4, 4}, {3, 5}, {}},
        {"along a row", {0, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"along a row backwards", {5, 2}, {0, 2}, {{4, 2}, {3, 2}, {2, 2}, {1, 2}}},
        {"up a column", {3, 5}, {3, 1}, {{3, 4}, {3, 3}, {3, 2}}},
        {"diagonal", {0, 0}, {3, 3}, {{1, 1}, {2, 2}}},
        {"shallow: one cell per column", {0, 0}, {4, 2}, {{1, 1}, {2, 1}, {3, 2}}},
        {"steep: one cell per row", {0, 0}, {1, 5}, {{0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        {"off the surface to the left", {2, 3}, {-2, 3}, {{1, 3}, {0, 3}, {-1, 3}}},
        {"back onto the surface", {-2, 3}, {2, 3}, {{-1, 3}, {0, 3}, {1, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellsBetween(c.from, c.to), c.between) << c.what;
}

TEST(CellsBetween, EveryStepGoesToANeighbourAndTheLineEndsNextToTheTarget) {
    // All ordered pairs are tried, each cell with itself included, so lines run in both directions
    // and also start, end or lie wholly outside the grid.
    const Cell ends[] = {{0, 0}, {29, 23}, {7, -3}, {-5, 12}, {13, 13}, {1, 22}, {-40, -40}};
    for (Cell from : ends)
        for (Cell to : ends) {
            const std::vector<Cell> cells = CellsBetween(from, to);
            const int longest =
                std::max(std::abs(to.column - from.column), std::abs(to.row - from.row));
            // The longer distance counts the steps, and the last step reaches the target itself,
            // hence one less. For a cell paired with itself that would be -1, so it is held at 0.
            ASSERT_EQ(static_cast<int>(cells.size()), std::max(longest - 1, 0));
            Cell previous = from;
            for (const Cell& cell : cells) {
                EXPECT_LE(std::abs(cell.column - previous.column), 1);
                EXPECT_LE(std::abs(cell.row - previous.row), 1);
                previous = cell;
            }
            // The last listed cell must touch the target, or painting the cursor cell after the
            // line would leave a gap.
            if (from != to) {
                EXPECT_LE(std::abs(to.column - previous.column), 1);
                EXPECT_LE(std::abs(to.row - previous.row), 1);
            }
        }
}

// A quick mouse reports the stroke's cells ten apart; the cells between belong to the stroke.
TEST(PaintLineToCursor, AFastStrokeLeavesNoGapAndPeelsEachCellOnce) {
    for (uint8_t mode : {kPaintModePaint, kPaintModeErase}) {
        LevelStore store = smallStore(30, 24, 2);
        // Both layers are filled so that erasing shows how often a cell was visited: once leaves
        // 4, twice leaves 0.
        for (int c = 0; c < 30; ++c)
            store.cell(2, c, 5) = 304;
        store.activeItem = 400;
        store.paintMode = mode;
        store.cursorColumn = 2;
        store.cursorRow = 5;
        PaintCell(store, 2, kDefaults); // the press
        store.cursorColumn = 12;
        // The starting cell is left out and the cursor cell is painted. Column 2 was done by the
        // press and column 12 ends this piece, so the next piece starts from 12 without painting
        // it again.
        PaintLineToCursor(store, 2, kDefaults, {2, 5});
        store.cursorColumn = 22;
        PaintLineToCursor(store, 2, kDefaults, {12, 5});

        for (int c = 0; c < 30; ++c) {
            // Columns 2 to 22 were visited once: 400 over 304 gives 404, erasing gives 4. The rest
            // of the row keeps 304.
            const int32_t expected = c < 2 || c > 22 ? 304 : mode == kPaintModePaint ? 404 : 4;
            EXPECT_EQ(store.cell(2, c, 5), expected) << "mode " << int(mode) << " column " << c;
        }
        EXPECT_EQ(levelCells(store, 1), CellArray(30, 24));
    }
}

// With no distance to cover there are no cells between, yet the cursor cell is still handled once
// per event, so holding the mouse on a cell peels 304 to 4 and then to 0.
TEST(PaintLineToCursor, AnEventOnTheSameCellStillPeelsALayer) {
    LevelStore store = smallStore(10, 10, 1);
    store.cell(1, 4, 4) = 304;
    store.paintMode = kPaintModeErase;
    store.cursorColumn = 4;
    store.cursorRow = 4;
    PaintLineToCursor(store, 1, kDefaults, {4, 4});
    EXPECT_EQ(store.cell(1, 4, 4), 4);
    PaintLineToCursor(store, 1, kDefaults, {4, 4});
    EXPECT_EQ(store.cell(1, 4, 4), 0);
}

TEST(PaintLineToCursor, CellsOffTheSurfaceAreSkippedAndAStoppedStrokePaintsNothing) {
    LevelStore store = smallStore(10, 10, 1);
    store.activeItem = 2;
    store.paintMode = kPaintModePaint;
    // Back from three cells left of the surface, entering on row 6.
    store.cursorColumn = 3;
    store.cursorRow = 6;
    // The cells between are columns -2 to 2; the negative ones are skipped without ending the
    // stroke, and the cursor cell adds column 3.
    PaintLineToCursor(store, 1, kDefaults, {-3, 6});
    CellArray expected(10, 10);
    for (int c = 0; c <= 3; ++c)
        expected(c, 6) = 2;
    EXPECT_EQ(levelCells(store, 1), expected);

    store.paintMode = kPaintModeStopped;
    store.cursorColumn = 9;
    PaintLineToCursor(store, 1, kDefaults, {3, 6});
    EXPECT_EQ(levelCells(store, 1), expected);

    // A failure on the way ends the stroke before the cursor cell.
    store.paintMode = kPaintModePaint;
    // The first cell on the way, (4, 6), already fails. Going on to the cursor cell at (9, 6)
    // would paint after the stroke has ended.
    store.foregroundUnit = 0;
    PaintLineToCursor(store, 1, kDefaults, {3, 6});
    EXPECT_EQ(store.paintMode, kPaintModeStopped);
    EXPECT_EQ(levelCells(store, 1), expected);
}

// A block's cell pasted over a level's cell, by items and whole. 1 and 4 are backgrounds,
// 300 and 400 foregrounds; every kind of block cell over every kind of level cell.
TEST(PastedValue, ItemsOnlyByThePaintRuleAndWholeBlocksAsTheyAre) {
    // Only the rule by items needs its own expected value. The other rule yields the block's cell
    // as it is, so an empty block cell empties the level's cell there, while by items it leaves it
    // alone.
    struct Case {
        const char* what;
        int32_t under, block;
        int32_t byItems;
    } cases[] = {
        {"empty over empty", 0, 0, 0},
        {"empty over background", 4, 0, 4},
        {"empty over foreground", 300, 0, 300},
        {"empty over both", 304, 0, 304},
        {"background over empty", 0, 1, 1},
        {"background over background", 4, 1, 1},
        {"background over foreground keeps it", 300, 1, 301},
        {"background over both keeps the foreground", 304, 1, 301},
        {"foreground over empty", 0, 400, 400},
        {"foreground over background keeps it", 4, 400, 404},
        {"foreground over foreground", 300, 400, 400},
        {"foreground over both keeps the background", 304, 400, 404},
        {"both over empty", 0, 401, 401},
        {"both over background", 4, 401, 401},
        {"both over foreground", 300, 401, 401},
        {"both over both", 304, 401, 401},
    };
    // By items, each layer the block has replaces the same layer below and a missing one is kept:
    // block 1 over 304 gives 300 + 1 = 301.
    for (const Case& c : cases) {
        EXPECT_EQ(PastedValue(c.under, c.block, 100, PasteRule::Items), c.byItems) << c.what;
        EXPECT_EQ(PastedValue(c.under, c.block, 100, PasteRule::WithEmptyCells), c.block) << c.what;
    }
    // The halves follow the foreground unit in use.
    EXPECT_EQ(PastedValue(34, 10, 10, PasteRule::Items), 14);
    // With unit 10, 34 keeps its foreground 30 and takes the background 7.
    EXPECT_EQ(PastedValue(34, 7, 10, PasteRule::Items), 37);
    // Called directly, a unit of 0 throws, so a caller has to deal with it; painting turns the
    // same condition into a stopped stroke.
    EXPECT_THROW(PastedValue(1, 2, 0, PasteRule::Items), std::domain_error);
}
