#pragma once

#include "store/LevelStore.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brakkel {

// Values of LevelStore::paintMode: the pressed button's number, or stopped.
inline constexpr uint8_t kPaintModePaint = 0;
inline constexpr uint8_t kPaintModeErase = 1;
inline constexpr uint8_t kPaintModeStopped = 2;

// The three layer switches of the editor window read at every painted cell.
struct PaintOptions {
    bool showBackGraphics = true;
    bool showFrontGraphics = true;
    bool keepForeground = false;
    bool operator==(const PaintOptions&) const = default;
};

// The value a cell v takes under one event of the stroke mode (paint or erase) with the item
// and foreground unit, or nothing when the layer switches leave the cell alone (or the mode
// is stopped). Throws std::domain_error for a foreground unit of 0.
std::optional<int32_t> PaintedValue(int32_t v, int32_t item, int32_t unit, uint8_t mode,
                                    const PaintOptions& options);

// How a block of cells goes down on a level.
enum class PasteRule {
    Items,         // only the block's items: see PastedValue
    WithEmptyCells // every cell of the block as it is, empty ones too
};

// The value a cell v takes when a block's cell b is pasted over it by the rule, with the
// foreground unit. By items, as the brush paints an item: an empty b leaves v alone; a b with
// a background only changes the background and keeps v's foreground; a b with a foreground only
// changes the foreground and keeps v's background; a b with both replaces v. Throws
// std::domain_error for a foreground unit of 0.
int32_t PastedValue(int32_t v, int32_t b, int32_t unit, PasteRule rule);

// Sets the cursor cell from a position on the surface in pixels. Division truncates toward
// zero and only the upper end is clamped, so a position less than one cell left of or above
// the surface still gives column or row 0, and one further out gives a negative cell.
void SetCursorCell(LevelStore& store, int x, int y);

// Clamps the cursor cell to the last column and row; run after the grid changed, so that a
// press before the next mouse move does not aim beyond the grid.
void ClampCursorCell(LevelStore& store);

// Applies the stroke (paintMode) to the cursor cell of the given level. A negative cursor
// cell, or one beyond the grid, is left alone. A failure while changing the cell ends the
// stroke (paintMode becomes stopped) and is not reported. Returns whether the cell's value
// changed.
bool PaintCell(LevelStore& store, int level, const PaintOptions& options);

// A cell position; off the surface it may be negative.
struct Cell {
    int column = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

// The cells a straight line from one cell to another passes through, in order from `from`,
// without the two ends (Bresenham): mouse moves arrive several cells apart when the mouse
// is quick, and the designer expects the stroke to have no gaps.
std::vector<Cell> CellsBetween(Cell from, Cell to);

// Continues a stroke from the cell it processed last to the cursor cell: each cell between
// is processed once, in order, then the cursor cell as a single event would. The cursor cell
// is processed also when it equals `from`, so that erasing on one spot still peels a layer
// per event. A failure stops the stroke at the cell where it occurred. Returns whether any
// cell's value changed.
bool PaintLineToCursor(LevelStore& store, int level, const PaintOptions& options, Cell from);

} // namespace brakkel
