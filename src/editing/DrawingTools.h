#pragma once

#include "editing/Painting.h"
#include "store/LevelStore.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brakkel {

// The drawing tools beside the freehand brush: lines, rectangles, filled areas and the
// selection's blocks. Every operation is worked out first as the list of cells it changes
// (shown as the preview while the mouse is held) and written into the level in one go.

// A rectangle of cells; empty when either size is 0 or less.
struct CellRect {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    bool empty() const { return columns <= 0 || rows <= 0; }
    bool contains(Cell cell) const {
        return cell.column >= column && cell.column < column + columns && cell.row >= row &&
               cell.row < row + rows;
    }
    bool operator==(const CellRect&) const = default;
};

// The rectangle with the two cells as opposite corners, in either order.
CellRect SpanRect(Cell a, Cell b);
// The part of the rectangle that lies on a grid of columns x rows.
CellRect ClipRect(const CellRect& rect, int columns, int rows);

// Cell sets. They may hold cells off the grid; whoever applies them leaves those out.
// The straight line from a to b, both ends included, by the rule of the freehand stroke.
std::vector<Cell> LineCells(Cell a, Cell b);
// Every cell of the rectangle with corners a and b.
std::vector<Cell> FilledRectangleCells(Cell a, Cell b);
// Its outline: the cells of its four edges, each once.
std::vector<Cell> RectangleOutlineCells(Cell a, Cell b);
// The 4-connected region of cells that hold the same value as the start cell; empty when the
// start lies off the grid. Bounded by the grid's edge and by every other value.
std::vector<Cell> RegionCells(const LevelStore& store, int level, Cell start);

// One cell's new value.
struct CellChange {
    Cell cell;
    int32_t value = 0;
    bool operator==(const CellChange&) const = default;
};

// The cells of the set that the stroke mode (paint with the store's active item, or erase)
// changes when it processes each of them once: cells off the grid and repeats are left out,
// so a cell crossed twice loses one layer, not two.
std::vector<CellChange> PaintChanges(const LevelStore& store, int level,
                                     const std::vector<Cell>& cells, uint8_t mode,
                                     const PaintOptions& options);

// What one event of the freehand stroke (the store's paintMode) changes: the cells on the line
// from `from` to the cursor cell, each once, then the cursor cell (see PaintLineToCursor);
// without `from` the cursor cell alone (PaintCell). A failure stops the stroke (paintMode
// becomes stopped) at the cell where it occurred; the cells before it still change.
std::vector<CellChange> StrokeChanges(LevelStore& store, int level, const PaintOptions& options,
                                      std::optional<Cell> from);

// Writes the changes into the level. Returns whether any cell's value changed.
bool ApplyChanges(LevelStore& store, int level, const std::vector<CellChange>& changes);

// A rectangular block of cell values, copied out of a level.
struct CellBlock {
    int columns = 0;
    int rows = 0;
    std::vector<int32_t> values; // row after row, columns left to right
    bool empty() const { return columns <= 0 || rows <= 0; }
    int32_t at(int column, int row) const {
        return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(column)];
    }
    bool operator==(const CellBlock&) const = default;
};

// The cells of the rectangle (clipped to the grid) as a block.
CellBlock CopyBlock(const LevelStore& store, int level, const CellRect& rect);
// The block placed with its top-left corner on the cell, each of its cells put down by the
// rule (see PastedValue); its cells that fall off the grid are dropped.
std::vector<CellChange> PasteChanges(const LevelStore& store, int level, const CellBlock& block,
                                     Cell topLeft, PasteRule rule);
// The rectangle's cells emptied.
std::vector<CellChange> ClearChanges(const LevelStore& store, int level, const CellRect& rect);
// The rectangle's cells moved so that its top-left corner lands on the cell: the block is
// taken whole before it is put down, so a place that overlaps the old one works, and the
// cells left behind become empty. Cells moved off the grid are dropped.
std::vector<CellChange> MoveChanges(const LevelStore& store, int level, const CellRect& rect,
                                    Cell topLeft);
// The rectangle's cells mirrored in place.
std::vector<CellChange> FlipChanges(const LevelStore& store, int level, const CellRect& rect,
                                    bool horizontally);

// The block mirrored left to right, or top to bottom.
CellBlock FlipBlockHorizontally(const CellBlock& block);
CellBlock FlipBlockVertically(const CellBlock& block);

} // namespace brakkel
