/*
 * Works out which cells an editing action touches and what values they would get, as lists of
 * changes; ApplyChanges alone writes cells. The shape functions give cells without looking at a
 * store, PaintChanges turns cells into changes, and the block functions copy, paste, clear, move
 * and flip rectangles. A change list holds only cells whose value would differ, so an empty list
 * means there is nothing to do. The lists are computed from the store as it stands, so they should
 * be applied before the cells change again.
 */
#include "editing/DrawingTools.h"

#include <algorithm>
#include <stdexcept>

namespace brakkel {

namespace {

bool onGrid(const LevelStore& store, Cell cell) {
    return cell.column >= 0 && cell.row >= 0 && cell.column < store.columnCount &&
           cell.row < store.rowCount;
}

// Throws std::out_of_range for a level outside the field, so that the loops below may use
// the unchecked cell access.
int checkedBase(const LevelStore& store, int level) {
    if (level < 1 || level > store.maxLevels())
        throw std::out_of_range("level outside the level field");
    return store.levelBase(level);
}

// The caller must have checked that the cell is on the grid, since levelField does no checking.
void addIfChanged(std::vector<CellChange>& changes, const LevelStore& store, int base, Cell cell,
                  int32_t value) {
    if (store.levelField(cell.column, base + cell.row) != value)
        changes.push_back({cell, value});
}

} // namespace

// Both corners belong to the rectangle, hence the added one, and they may come in any order: (5,2)
// and (3,2) give column 3, row 2, 3 columns, 1 row.
CellRect SpanRect(Cell a, Cell b) {
    const int left = std::min(a.column, b.column);
    const int top = std::min(a.row, b.row);
    return {left, top, std::max(a.column, b.column) - left + 1, std::max(a.row, b.row) - top + 1};
}

// Right and bottom are the first column and row past the rectangle. Column -2 with 5 columns on a
// grid of 10 gives left 0 and right 3, so 3 columns remain. Without overlap the early return keeps
// negative counts from reaching the callers.
CellRect ClipRect(const CellRect& rect, int columns, int rows) {
    const int left = std::max(rect.column, 0);
    const int top = std::max(rect.row, 0);
    const int right = std::min(rect.column + rect.columns, columns);
    const int bottom = std::min(rect.row + rect.rows, rows);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

std::vector<Cell> LineCells(Cell a, Cell b) {
    std::vector<Cell> cells{a};
    // A line of one cell returns here, otherwise that cell would be listed as both ends.
    if (a == b)
        return cells;
    const std::vector<Cell> between = CellsBetween(a, b);
    cells.insert(cells.end(), between.begin(), between.end());
    cells.push_back(b);
    return cells;
}

std::vector<Cell> FilledRectangleCells(Cell a, Cell b) {
    const CellRect rect = SpanRect(a, b);
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(rect.columns) * static_cast<std::size_t>(rect.rows));
    for (int r = rect.row; r < rect.row + rect.rows; ++r)
        for (int c = rect.column; c < rect.column + rect.columns; ++c)
            cells.push_back({c, r});
    return cells;
}

// Lists each cell once, even when the rectangle is a single row or column. A 3 by 3 rectangle
// gives 3 cells for the top, 3 for the bottom and 2 for the sides, 8 in all.
std::vector<Cell> RectangleOutlineCells(Cell a, Cell b) {
    const CellRect rect = SpanRect(a, b);
    const int right = rect.column + rect.columns - 1;
    const int bottom = rect.row + rect.rows - 1;
    std::vector<Cell> cells;
    for (int c = rect.column; c <= right; ++c)
        cells.push_back({c, rect.row});
    if (bottom != rect.row)
        for (int c = rect.column; c <= right; ++c)
            cells.push_back({c, bottom});
    // The side edges without the corners the top and bottom edges already hold.
    for (int r = rect.row + 1; r < bottom; ++r) {
        cells.push_back({rect.column, r});
        if (right != rect.column)
            cells.push_back({right, r});
    }
    return cells;
}

// Floods outwards from start through cells that touch by an edge and hold exactly the same value.
// The vector cells is both the queue and the result: next walks along it while newly found cells
// are added at its end. A start off the grid gives no cells, but a bad level still throws.
std::vector<Cell> RegionCells(const LevelStore& store, int level, Cell start) {
    const int base = checkedBase(store, level);
    if (!onGrid(store, start))
        return {};
    const int columns = store.columnCount;
    const int rows = store.rowCount;
    const int32_t value = store.levelField(start.column, base + start.row);
    // A cell is marked when it is queued, so each one is looked at once at most.
    std::vector<uint8_t> seen(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Cells are numbered column by column: with 20 rows, cell (2,3) has index 2 * 20 + 3 = 43.
    auto index = [rows](int c, int r) {
        return static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) +
               static_cast<std::size_t>(r);
    };
    std::vector<Cell> cells{start};
    seen[index(start.column, start.row)] = 1;
    for (std::size_t next = 0; next < cells.size(); ++next) {
        // Taken as a copy, because push_back below may move the vector's contents and leave a
        // reference dangling.
        const Cell cell = cells[next];
        const Cell neighbours[] = {{cell.column - 1, cell.row},
                                   {cell.column + 1, cell.row},
                                   {cell.column, cell.row - 1},
                                   {cell.column, cell.row + 1}};
        for (const Cell n : neighbours) {
            // Must come before the mark is looked up, as a neighbour off the grid has no valid
            // index.
            if (n.column < 0 || n.row < 0 || n.column >= columns || n.row >= rows)
                continue;
            uint8_t& mark = seen[index(n.column, n.row)];
            if (mark || store.levelField(n.column, base + n.row) != value)
                continue;
            mark = 1;
            cells.push_back(n);
        }
    }
    return cells;
}

// Each new value is worked out from the value in the store, never from an earlier change in the
// list. A cell listed twice is therefore painted once, and cells off the grid are dropped.
std::vector<CellChange> PaintChanges(const LevelStore& store, int level,
                                     const std::vector<Cell>& cells, uint8_t mode,
                                     const PaintOptions& options) {
    const int base = checkedBase(store, level);
    std::vector<uint8_t> done(static_cast<std::size_t>(store.columnCount) *
                              static_cast<std::size_t>(store.rowCount));
    std::vector<CellChange> changes;
    for (const Cell cell : cells) {
        if (!onGrid(store, cell))
            continue;
        uint8_t& mark =
            done[static_cast<std::size_t>(cell.column) * static_cast<std::size_t>(store.rowCount) +
                 static_cast<std::size_t>(cell.row)];
        if (mark)
            continue;
        mark = 1;
        const int32_t before = store.levelField(cell.column, base + cell.row);
        const auto after =
            PaintedValue(before, store.activeItem, store.foregroundUnit, mode, options);
        // An empty result means that painting leaves this cell alone.
        if (after && *after != before)
            changes.push_back({cell, *after});
    }
    return changes;
}

// Paints the cursor's cell and, when from is given, the cells between from and the cursor. The
// cell at from is not added, as the previous step of the stroke is expected to have covered it.
// The store is not const because a failure stops the painting.
std::vector<CellChange> StrokeChanges(LevelStore& store, int level, const PaintOptions& options,
                                      std::optional<Cell> from) {
    std::vector<CellChange> changes;
    if (store.paintMode == kPaintModeStopped)
        return changes;
    const Cell cursor{store.cursorColumn, store.cursorRow};
    std::vector<Cell> cells;
    if (from)
        cells = CellsBetween(*from, cursor);
    cells.push_back(cursor);
    for (const Cell& cell : cells) {
        // Skipped before the try block, so a cursor that wanders off the grid does not stop the
        // stroke.
        if (cell.column < 0 || cell.row < 0 || cell.column >= store.columnCount ||
            cell.row >= store.rowCount)
            continue;
        try {
            const int32_t before = store.cell(level, cell.column, cell.row);
            const auto value = PaintedValue(before, store.activeItem, store.foregroundUnit,
                                            store.paintMode, options);
            if (value && *value != before)
                changes.push_back({cell, *value});
        } catch (const std::exception&) {
            // The changes gathered so far are still returned. Later calls return nothing until
            // paintMode is set to another mode.
            store.paintMode = kPaintModeStopped;
            break;
        }
    }
    return changes;
}

// Changes are written in list order, so the last one for a cell wins. The result tells whether any
// write altered a value.
bool ApplyChanges(LevelStore& store, int level, const std::vector<CellChange>& changes) {
    bool changed = false;
    for (const CellChange& change : changes) {
        int32_t& cell = store.cell(level, change.cell.column, change.cell.row);
        // Compared before the assignment below; afterwards the two would always be equal.
        changed |= cell != change.value;
        cell = change.value;
    }
    return changed;
}

// The block may be smaller than rect, as only the part on the grid is copied. Values are stored
// row by row, the order on which the flips rely.
CellBlock CopyBlock(const LevelStore& store, int level, const CellRect& rect) {
    const int base = checkedBase(store, level);
    const CellRect clipped = ClipRect(rect, store.columnCount, store.rowCount);
    CellBlock block{clipped.columns, clipped.rows, {}};
    block.values.reserve(static_cast<std::size_t>(clipped.columns) *
                         static_cast<std::size_t>(clipped.rows));
    for (int r = 0; r < clipped.rows; ++r)
        for (int c = 0; c < clipped.columns; ++c)
            block.values.push_back(store.levelField(clipped.column + c, base + clipped.row + r));
    return block;
}

// Cells of the block that fall off the grid are dropped and the rest keep their places; the block
// is not shifted to fit.
std::vector<CellChange> PasteChanges(const LevelStore& store, int level, const CellBlock& block,
                                     Cell topLeft, PasteRule rule) {
    const int base = checkedBase(store, level);
    std::vector<CellChange> changes;
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c) {
            // Formed wide: a block placed far off the grid must not overflow the sum.
            const int64_t column = static_cast<int64_t>(topLeft.column) + c;
            const int64_t row = static_cast<int64_t>(topLeft.row) + r;
            if (column < 0 || row < 0 || column >= store.columnCount || row >= store.rowCount)
                continue;
            // Narrowing back to int loses nothing, since both numbers were just found to lie on
            // the grid.
            const Cell cell{static_cast<int>(column), static_cast<int>(row)};
            addIfChanged(changes, store, base, cell,
                         PastedValue(store.levelField(cell.column, base + cell.row), block.at(c, r),
                                     store.foregroundUnit, rule));
        }
    return changes;
}

std::vector<CellChange> ClearChanges(const LevelStore& store, int level, const CellRect& rect) {
    const int base = checkedBase(store, level);
    const CellRect clipped = ClipRect(rect, store.columnCount, store.rowCount);
    std::vector<CellChange> changes;
    for (int r = clipped.row; r < clipped.row + clipped.rows; ++r)
        for (int c = clipped.column; c < clipped.column + clipped.columns; ++c)
            addIfChanged(changes, store, base, {c, r}, 0);
    return changes;
}

// Moving 1 2 3 from columns 0 to 2 one column right gives 0 1 2 in the old place and then 3 in
// column 3. The second pass skips the old place, so no cell is listed twice. Here topLeft is the
// new corner of the part of rect that lies on the grid.
std::vector<CellChange> MoveChanges(const LevelStore& store, int level, const CellRect& rect,
                                    Cell topLeft) {
    const int base = checkedBase(store, level);
    const CellRect from = ClipRect(rect, store.columnCount, store.rowCount);
    const CellBlock block = CopyBlock(store, level, from);
    const CellRect to{topLeft.column, topLeft.row, from.columns, from.rows};
    // Valid only for cells inside to, which both loops make sure of before calling it.
    auto moved = [&](Cell cell) { return block.at(cell.column - to.column, cell.row - to.row); };
    std::vector<CellChange> changes;
    // The old place: covered by the block again where the two overlap, empty elsewhere.
    for (int r = from.row; r < from.row + from.rows; ++r)
        for (int c = from.column; c < from.column + from.columns; ++c)
            addIfChanged(changes, store, base, {c, r}, to.contains({c, r}) ? moved({c, r}) : 0);
    // What would land off the grid is lost, as its old place has been emptied already.
    const CellRect target = ClipRect(to, store.columnCount, store.rowCount);
    for (int r = target.row; r < target.row + target.rows; ++r)
        for (int c = target.column; c < target.column + target.columns; ++c)
            if (!from.contains({c, r}))
                addIfChanged(changes, store, base, {c, r}, moved({c, r}));
    return changes;
}

// Mirrors the part of rect on the grid about its own middle. Empty cells are pasted too; if they
// were skipped, the cell opposite an empty one would keep its old value.
std::vector<CellChange> FlipChanges(const LevelStore& store, int level, const CellRect& rect,
                                    bool horizontally) {
    const CellRect clipped = ClipRect(rect, store.columnCount, store.rowCount);
    const CellBlock block = CopyBlock(store, level, clipped);
    return PasteChanges(store, level,
                        horizontally ? FlipBlockHorizontally(block) : FlipBlockVertically(block),
                        {clipped.column, clipped.row}, PasteRule::WithEmptyCells);
}

CellBlock FlipBlockHorizontally(const CellBlock& block) {
    CellBlock flipped = block;
    for (int r = 0; r < block.rows; ++r) {
        // The row number is widened before multiplying, so the offset is not computed in int.
        const auto row = flipped.values.begin() + static_cast<std::ptrdiff_t>(r) * block.columns;
        std::reverse(row, row + block.columns);
    }
    return flipped;
}

// Reads from block and writes to the copy, so no row is overwritten before it is read. With 3
// rows, row 0 receives row 2, row 1 stays and row 2 receives row 0.
CellBlock FlipBlockVertically(const CellBlock& block) {
    CellBlock flipped = block;
    for (int r = 0; r < block.rows; ++r)
        std::copy_n(
            block.values.begin() + static_cast<std::ptrdiff_t>(block.rows - 1 - r) * block.columns,
            block.columns, flipped.values.begin() + static_cast<std::ptrdiff_t>(r) * block.columns);
    return flipped;
}

} // namespace brakkel
