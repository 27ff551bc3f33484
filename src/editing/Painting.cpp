#include "editing/Painting.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace brakkel {

namespace {

// The value the cell takes, or nothing when the layer switches leave it alone. The game's
// numbers are 32-bit and wrap, so the sums are formed wider and truncated back.
std::optional<int32_t> paintedValue(int32_t v, int32_t item, int32_t unit, uint8_t mode,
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

} // namespace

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

bool PaintCell(LevelStore& store, int level, const PaintOptions& options) {
    const int column = store.cursorColumn;
    const int row = store.cursorRow;
    if (store.paintMode == kPaintModeStopped || column < 0 || row < 0)
        return false;
    if (column >= store.columnCount || row >= store.rowCount)
        return false;
    try {
        int32_t& cell = store.cell(level, column, row);
        const auto value =
            paintedValue(cell, store.activeItem, store.foregroundUnit, store.paintMode, options);
        if (!value || *value == cell)
            return false;
        cell = *value;
        return true;
    } catch (const std::exception&) {
        store.paintMode = kPaintModeStopped;
        return false;
    }
}

} // namespace brakkel
