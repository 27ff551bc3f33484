/*
 * Tests the drawing operations in two stages: shape functions return lists of cells, and change
 * functions turn cells or blocks into lists of cell changes without writing them. Only
 * ApplyChanges alters a store, so most tests apply a list to a copy of a level and compare the
 * result as rows of text. Shapes may run off the grid, and the change functions are where such
 * cells are left out. Small hand-drawn levels serve as both input and expected output, with
 * letters standing for values.
 */
#include "editing/DrawingTools.h"
#include "EditingFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace brakkel;
using brakkel::testing::smallStore;

namespace brakkel {
// GoogleTest finds PrintTo through the namespace of the argument's type, so these two must stay in
// brakkel; in the unnamed namespace below they would not be picked up.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << "(" << cell.column << "," << cell.row << ")";
}
void PrintTo(const CellChange& change, std::ostream* out) {
    *out << "(" << change.cell.column << "," << change.cell.row << ")=" << change.value;
}
} // namespace brakkel

namespace {

// Levels drawn as text, one string per row: '.' is an empty cell, 'a'..'z' the values 1..26.
LevelStore levelFromRows(const std::vector<std::string>& rows) {
    // The first string sets the width, so there must be at least one row and no later row may be
    // shorter. Only level 1 is filled from the text; the second level is there as a neighbour.
    LevelStore store =
        smallStore(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 2);
    for (int r = 0; r < store.rowCount; ++r)
        for (int c = 0; c < store.columnCount; ++c) {
            const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            store.cell(1, c, r) = ch == '.' ? 0 : ch - 'a' + 1;
        }
    return store;
}

std::vector<std::string> rowsOf(const LevelStore& store) {
    std::vector<std::string> rows;
    for (int r = 0; r < store.rowCount; ++r) {
        std::string row;
        for (int c = 0; c < store.columnCount; ++c) {
            // The inverse of levelFromRows: 3 becomes 'c'. A value without a letter, such as 300,
            // shows as '?' so that it cannot pass for an expected one.
            const int32_t v = store.cell(1, c, r);
            row += v == 0 ? '.' : (v >= 1 && v <= 26 ? static_cast<char>('a' + v - 1) : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

// The store is taken by value, so the changes land in a copy and each case of a table starts from
// the same level.
std::vector<std::string> applied(LevelStore store, const std::vector<CellChange>& changes) {
    ApplyChanges(store, 1, changes);
    return rowsOf(store);
}

// Puts cells in reading order, row before column, so that (1,0) comes before (0,1). Expected lists
// compared with the result must be written in that order.
std::vector<Cell> sorted(std::vector<Cell> cells) {
    std::sort(cells.begin(), cells.end(), [](Cell a, Cell b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    return cells;
}

std::string describe(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell c : cells)
        text += "(" + std::to_string(c.column) + "," + std::to_string(c.row) + ")";
    return text;
}

} // namespace

// Order counts here, so nothing is sorted: each list starts at a and ends at b. A line has one
// cell per step along its longer axis. From (0,0) to (4,2) that is five cells, with the row at
// half the column and halves going up: 0, 1, 1, 2, 2.
TEST(LineCells, RunFromTheFirstCellToTheLastInEveryDirection) {
    struct Case {
        Cell a, b;
        std::vector<Cell> cells;
    } cases[] = {
        {{2, 2}, {2, 2}, {{2, 2}}},
        {{2, 2}, {5, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}}, // right
        {{5, 2}, {2, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}}, // left
        {{2, 2}, {2, 4}, {{2, 2}, {2, 3}, {2, 4}}},         // down
        {{2, 4}, {2, 2}, {{2, 4}, {2, 3}, {2, 2}}},         // up
        {{1, 1}, {3, 3}, {{1, 1}, {2, 2}, {3, 3}}},         // down right
        {{3, 3}, {1, 1}, {{3, 3}, {2, 2}, {1, 1}}},         // up left
        {{1, 3}, {3, 1}, {{1, 3}, {2, 2}, {3, 1}}},         // up right
        {{3, 1}, {1, 3}, {{3, 1}, {2, 2}, {1, 3}}},         // down left
        {{0, 0},
         {4, 2},
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},         // shallow: no gaps, no corners doubled
        {{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}}, // steep
        {{-2, 0}, {1, 0}, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}}, // off the surface as well
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineCells(c.a, c.b), c.cells) << describe({c.a, c.b});
}

// The corners are given from opposite ends in several cases, and the outline is also taken with
// them swapped. At three by three the outline has eight cells, missing only (1,1); with a side of
// one or two it equals the filled shape.
TEST(RectangleCells, FilledAndOutlineFromCornersInAnyOrder) {
    struct Case {
        const char* what;
        Cell a, b;
        std::vector<Cell> filled, outline;
    } cases[] = {
        {"one cell", {3, 2}, {3, 2}, {{3, 2}}, {{3, 2}}},
        {"one row", {3, 1}, {1, 1}, {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}},
        {"one column", {0, 2}, {0, 0}, {{0, 0}, {0, 1}, {0, 2}}, {{0, 0}, {0, 1}, {0, 2}}},
        {"two by two",
         {1, 1},
         {0, 0},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"three by three has a hole",
         {2, 0},
         {0, 2},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(FilledRectangleCells(c.a, c.b)), c.filled) << c.what;
        // Sorting would hide a cell listed twice, so the count is checked as well.
        const std::vector<Cell> outline = RectangleOutlineCells(c.a, c.b);
        EXPECT_EQ(sorted(outline), c.outline) << c.what;
        EXPECT_EQ(sorted(RectangleOutlineCells(c.b, c.a)), c.outline) << c.what;
    }
}

// Cells join only through their four sides. The empty cells (0,1) and (1,2) touch at a corner, so
// the top left region stops at three cells while the large one has nine. The 'a' at (0,2) is a
// region of its own for the same reason.
TEST(RegionCells, FollowsTheSameValueUpToOtherValuesAndTheGridEdge) {
    const LevelStore store = levelFromRows({
        "..a.b",
        ".aa.b",
        "a...b",
        "..a..",
    });
    struct Case {
        const char* what;
        Cell start;
        std::vector<std::string> filledWithZ; // the region marked 'z'
    } cases[] = {
        {"empty cells around the a's, not through diagonals",
         {0, 0},
         {"zza.b", "zaa.b", "a...b", "..a.."}},
        {"the big empty region reaches the edges", {3, 0}, {"..azb", ".aazb", "azzzb", "zzazz"}},
        {"a closed group of one value", {2, 0}, {"..z.b", ".zz.b", "a...b", "..a.."}},
        {"a single cell", {0, 2}, {"..a.b", ".aa.b", "z...b", "..a.."}},
        {"a value along the edge", {4, 1}, {"..a.z", ".aa.z", "a...z", "..a.."}},
    };
    for (const Case& c : cases) {
        // 26 draws as 'z', a letter the level itself does not use, so each marked cell stands out.
        std::vector<CellChange> marks;
        for (const Cell cell : RegionCells(store, 1, c.start))
            marks.push_back({cell, 26});
        EXPECT_EQ(applied(store, marks), c.filledWithZ) << c.what;
        // Each cell once: a repeat would show in the count only.
        EXPECT_EQ(sorted(RegionCells(store, 1, c.start)).size(), marks.size()) << c.what;
    }
    // The grid is five columns by four rows, so these starts lie just beyond its left, right and
    // bottom edges; the region is then empty and nothing is thrown.
    EXPECT_TRUE(RegionCells(store, 1, {-1, 0}).empty());
    EXPECT_TRUE(RegionCells(store, 1, {5, 0}).empty());
    EXPECT_TRUE(RegionCells(store, 1, {0, 4}).empty());
}

TEST(RegionCells, OfAWholeEmptyLevelIsEveryCellOfThatLevelOnly) {
    LevelStore store = smallStore(100, 100, 2);
    store.cell(2, 50, 50) = 7; // the next level does not bound the region
    EXPECT_EQ(RegionCells(store, 1, {99, 99}).size(), 100u * 100u);
    // Unlike a start off the grid, a level outside the store is an error and throws.
    EXPECT_THROW(RegionCells(store, 3, {0, 0}), std::out_of_range);
}

TEST(PaintChanges, ApplyTheStrokeRulesOncePerCellOnTheGrid) {
    struct Case {
        const char* what;
        int32_t before, item;
        uint8_t mode;
        int repeats;                // how often the cell appears in the set
        std::vector<int32_t> after; // the change listed, or none
    } cases[] = {
        {"ladder over a donut on a platform", 301, 4, kPaintModePaint, 1, {4}},
        {"donut in front of the ladder", 4, 300, kPaintModePaint, 2, {304}},
        {"painting the value the cell holds lists nothing", 404, 400, kPaintModePaint, 1, {}},
        {"erase peels one layer however often the cell is crossed",
         304,
         1,
         kPaintModeErase,
         3,
         {4}},
        {"erase of an empty cell lists nothing", 0, 1, kPaintModeErase, 1, {}},
        {"a stopped mode changes nothing", 4, 300, kPaintModeStopped, 1, {}},
    };
    for (const Case& c : cases) {
        LevelStore store = smallStore(3, 2, 2);
        store.cell(1, 1, 1) = c.before;
        store.activeItem = c.item;
        // The same cell is passed several times, as when a stroke crosses itself. Each pass must
        // work from the stored value: erasing 304 three times lists a single change to 4 and does
        // not go on to peel the 4 away.
        const std::vector<Cell> cells(static_cast<std::size_t>(c.repeats), Cell{1, 1});
        const auto changes = PaintChanges(store, 1, cells, c.mode, PaintOptions{});
        std::vector<int32_t> after;
        for (const CellChange& change : changes) {
            EXPECT_EQ(change.cell, (Cell{1, 1})) << c.what;
            after.push_back(change.value);
        }
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(store.cell(1, 1, 1), c.before) << c.what << ": the store waits for the apply";
    }

    // The layer switches of the freehand brush hold here too, and cells off the grid are left
    // out.
    LevelStore store = smallStore(3, 2, 2);
    store.activeItem = 300;
    // Seven cells, of which only columns 0 to 2 lie on the grid, so three changes remain.
    const std::vector<Cell> line = LineCells({-2, 0}, {4, 0});
    EXPECT_EQ(PaintChanges(store, 1, line, kPaintModePaint, {true, false, false}).size(), 0u);
    const auto changes = PaintChanges(store, 1, line, kPaintModePaint, {});
    EXPECT_EQ(changes, (std::vector<CellChange>{{{0, 0}, 300}, {{1, 0}, 300}, {{2, 0}, 300}}));
    // The result tells whether a cell changed: the second call finds 300 already in place and
    // returns false.
    EXPECT_TRUE(ApplyChanges(store, 1, changes));
    EXPECT_FALSE(ApplyChanges(store, 1, changes));
    EXPECT_EQ(store.cell(2, 0, 0), 0);
}

TEST(PasteChanges, DropTheCellsBeyondEveryEdge) {
    const LevelStore store = levelFromRows({"....", "....", "...."});
    const CellBlock block{2, 2, {1, 2, 3, 4}}; // ab / cd
    // The position is where the block's top left cell goes, and it may be negative. At (-1,0) the
    // column with a and c falls off, so b and d land in column 0. The far position in the last
    // case must not wrap back onto the grid.
    struct Case {
        Cell at;
        std::vector<std::string> rows;
    } cases[] = {
        {{1, 1}, {"....", ".ab.", ".cd."}},
        {{-1, 0}, {"b...", "d...", "...."}},  // left
        {{3, 0}, {"...a", "...c", "...."}},   // right
        {{1, -1}, {".cd.", "....", "...."}},  // top
        {{1, 2}, {"....", "....", ".ab."}},   // bottom
        {{-1, -1}, {"d...", "....", "...."}}, // top left corner
        {{3, 2}, {"....", "....", "...a"}},   // bottom right corner
        {{4, 0}, {"....", "....", "...."}},   // wholly off the grid
        {{-2000000000, 2000000000}, {"....", "....", "...."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applied(store, PasteChanges(store, 1, block, c.at, PasteRule::WithEmptyCells)),
                  c.rows)
            << describe({c.at});
}

TEST(BlockOperations, CopyClearMoveAndFlipWithinTheGrid) {
    const LevelStore store = levelFromRows({
        "abc.",
        "def.",
        "....",
    });
    // A copy is clipped to the grid; the whole-block paste puts it down with its empty cells,
    // the paste of items leaves what lies under an empty cell.
    const CellBlock copied = CopyBlock(store, 1, {-1, 1, 3, 5});
    // The rectangle is column, row, width, height. It asks for columns -1 to 1 and rows 1 to 5;
    // the grid leaves columns 0 and 1 of rows 1 and 2, which hold d, e and two empty cells.
    EXPECT_EQ(copied, (CellBlock{2, 2, {4, 5, 0, 0}}));
    EXPECT_EQ(applied(store, PasteChanges(store, 1, copied, {1, 0}, PasteRule::WithEmptyCells)),
              (std::vector<std::string>{"ade.", "d...", "...."}));
    EXPECT_EQ(applied(store, PasteChanges(store, 1, copied, {1, 0}, PasteRule::Items)),
              (std::vector<std::string>{"ade.", "def.", "...."}));
    EXPECT_EQ(applied(store, ClearChanges(store, 1, {1, 0, 9, 1})),
              (std::vector<std::string>{"a...", "def.", "...."}));

    struct Case {
        const char* what;
        CellRect rect;
        Cell to;
        std::vector<std::string> rows;
    } moves[] = {
        {"one right, onto its own place", {0, 0, 3, 2}, {1, 0}, {".abc", ".def", "...."}},
        {"one down and left, partly off the grid", {0, 0, 3, 2}, {-1, 1}, {"....", "bc..", "ef.."}},
        {"diagonally onto itself", {0, 0, 2, 2}, {1, 1}, {"..c.", ".ab.", ".de."}},
        {"onto its own place exactly", {0, 0, 2, 2}, {0, 0}, {"abc.", "def.", "...."}},
        {"wholly off the grid empties it", {0, 0, 1, 2}, {0, 5}, {".bc.", ".ef.", "...."}},
    };
    // Source and target may overlap, so the values have to be read before any are replaced. In the
    // diagonal move (1,1) is both: its e goes to (2,2) while a arrives from (0,0). Source cells
    // not covered by the target become empty.
    for (const Case& c : moves)
        EXPECT_EQ(applied(store, MoveChanges(store, 1, c.rect, c.to)), c.rows) << c.what;
    // A move onto its own place must list no changes at all, which the comparison of rows above
    // could not show.
    EXPECT_TRUE(MoveChanges(store, 1, {0, 0, 2, 2}, {0, 0}).empty());
}

TEST(BlockOperations, FlipsOfOddAndEvenSizes) {
    struct Case {
        const char* what;
        CellBlock block, horizontal, vertical;
    } cases[] = {
        {"one cell", {1, 1, {1}}, {1, 1, {1}}, {1, 1, {1}}},
        {"even by odd",
         {2, 3, {1, 2, 3, 4, 5, 6}},
         {2, 3, {2, 1, 4, 3, 6, 5}},
         {2, 3, {5, 6, 3, 4, 1, 2}}},
        {"odd by even",
         {3, 2, {1, 2, 3, 4, 5, 6}},
         {3, 2, {3, 2, 1, 6, 5, 4}},
         {3, 2, {4, 5, 6, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlipBlockHorizontally(c.block), c.horizontal) << c.what;
        EXPECT_EQ(FlipBlockVertically(c.block), c.vertical) << c.what;
        EXPECT_EQ(FlipBlockHorizontally(FlipBlockHorizontally(c.block)), c.block) << c.what;
    }

    // In place, within the selection only: the middle column of an odd width stays.
    const LevelStore store = levelFromRows({"abc.", "def.", "...."});
    // The last argument picks the direction: true mirrors left to right, false top to bottom.
    EXPECT_EQ(applied(store, FlipChanges(store, 1, {0, 0, 3, 2}, true)),
              (std::vector<std::string>{"cba.", "fed.", "...."}));
    EXPECT_EQ(applied(store, FlipChanges(store, 1, {1, 0, 2, 3}, false)),
              (std::vector<std::string>{"a...", "def.", ".bc."}));
    // The rectangle is cut to the grid before the flip. Columns 2 to 6 shrink to 2 and 3, so c
    // moves to column 3; mirrored over the full width it would go to column 6 and be lost.
    EXPECT_EQ(applied(store, FlipChanges(store, 1, {2, 0, 5, 1}, true)),
              (std::vector<std::string>{"ab.c", "def.", "...."}));
}
