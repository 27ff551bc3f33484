#include "editing/Painting.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

namespace brakkel {

// The game's numbers are 32-bit and wrap, so the sums are formed wider and truncated back.
std::optional<int32_t> PaintedValue(int32_t v, int32_t item, int32_t unit, uint8_t mode,
                                    const PaintOptions& options) {
    if (unit == 0)
        throw std::domain_error("foreground unit is 0");
    const int64_t foreground = static_cast<int64_t>(v / unit) * unit;
    int64_t result;
    if (mode == kPaintModePaint) {
        if (item < unit) {
            if (!options.showBackGraphics)
                return std::nullopt;
            // Without "keep foreground" a background item replaces the whole cell.
            result = (v >= unit && options.keepForeground) ? foreground + item : item;
        } else {
            if (!options.showFrontGraphics)
                return std::nullopt;
            // A foreground item goes in front of the background, replacing any foreground.
            result = (v < unit) ? static_cast<int64_t>(v) + item : v - foreground + item;
        }
    } else if (mode == kPaintModeErase) {
        if (v < unit) {
            if (!options.showBackGraphics)
                return std::nullopt;
            result = 0;
        } else {
            // Peel the visible top layer: the foreground, or the background under a hidden
            // foreground.
            result = options.showFrontGraphics ? v - foreground : foreground;
        }
    } else {
        return std::nullopt;
    }
    return static_cast<int32_t>(result);
}

int32_t PastedValue(int32_t v, int32_t b, int32_t unit, PasteRule rule) {
    if (unit == 0)
        throw std::domain_error("foreground unit is 0");
    if (rule == PasteRule::WithEmptyCells)
        return b;
    if (b == 0)
        return v; // nothing of the block here: what lies under it shows through
    // A part of a cell goes down as the brush puts that item down, the other part kept.
    constexpr PaintOptions kBothLayers{true, true, true};
    if (b < unit || b % unit == 0)
        return *PaintedValue(v, b, unit, kPaintModePaint, kBothLayers);
    return b;
}

void ClampCursorCell(LevelStore& store) {
    if (store.cursorColumn > store.columnCount - 1)
        store.cursorColumn = store.columnCount - 1;
    if (store.cursorRow > store.rowCount - 1)
        store.cursorRow = store.rowCount - 1;
}

void SetCursorCell(LevelStore& store, int x, int y) {
    store.cursorColumn = x / store.cellWidth;
    store.cursorRow = y / store.cellHeight;
    ClampCursorCell(store);
}

namespace {

bool paintCellAt(LevelStore& store, int level, int column, int row, const PaintOptions& options) {
    if (store.paintMode == kPaintModeStopped || column < 0 || row < 0)
        return false;
    if (column >= store.columnCount || row >= store.rowCount)
        return false;
    try {
        int32_t& cell = store.cell(level, column, row);
        const auto value =
            PaintedValue(cell, store.activeItem, store.foregroundUnit, store.paintMode, options);
        if (!value || *value == cell)
            return false;
        cell = *value;
        return true;
    } catch (const std::exception&) {
        store.paintMode = kPaintModeStopped;
        return false;
    }
}

} // namespace

bool PaintCell(LevelStore& store, int level, const PaintOptions& options) {
    return paintCellAt(store, level, store.cursorColumn, store.cursorRow, options);
}

std::vector<Cell> CellsBetween(Cell from, Cell to) {
    if (from == to)
        return {};
    // Formed wide: cells far off the surface must not overflow the differences.
    const int64_t dx = std::abs(static_cast<int64_t>(to.column) - from.column);
    const int64_t dy = -std::abs(static_cast<int64_t>(to.row) - from.row);
    const int stepX = from.column < to.column ? 1 : -1;
    const int stepY = from.row < to.row ? 1 : -1;
    std::vector<Cell> cells;
    if (std::max(dx, -dy) > 1)
        cells.reserve(static_cast<std::size_t>(std::max(dx, -dy) - 1));
    int64_t error = dx + dy;
    Cell cell = from;
    for (;;) {
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cell.row += stepY;
        }
        if (cell == to)
            break;
        cells.push_back(cell);
    }
    return cells;
}

bool PaintLineToCursor(LevelStore& store, int level, const PaintOptions& options, Cell from) {
    if (store.paintMode == kPaintModeStopped)
        return false;
    bool changed = false;
    for (const Cell& cell : CellsBetween(from, {store.cursorColumn, store.cursorRow})) {
        changed |= paintCellAt(store, level, cell.column, cell.row, options);
        if (store.paintMode == kPaintModeStopped)
            return changed;
    }
    return PaintCell(store, level, options) || changed;
}

} // namespace brakkel
