/*
 * Moves the cells of a levelset onto a grid of another size, or counts the items such a move would
 * lose. Each axis is handled alone: an offset says where old cell 0 lands, and from it follows the
 * run of old cells that still fit. Copying and counting share that pair, so they agree on what is
 * cut. ResizeLevelset builds the resized arrays first and changes the store only afterwards.
 */
#include "editing/LevelsetResize.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace brakkel {

namespace {

constexpr int kMaxColumns = 100;
constexpr int kMaxRows = 100;

// ResizedLevelBuffer has no check of its own: ResizeLevelset relies on ResizedLevelField running
// this one first, before the store is touched.
void requireSize(const LevelsetSize& size) {
    if (size.columns < 1 || size.columns > kMaxColumns || size.rows < 1 || size.rows > kMaxRows ||
        size.levels < 1 || size.levels > kLevelLimit)
        throw std::out_of_range("levelset size " + std::to_string(size.columns) + " x " +
                                std::to_string(size.rows) + " x " + std::to_string(size.levels) +
                                " outside 100 x 100 x 500");
}

// The old cells [first, first + count) that stay, for an axis resized with the offset.
struct KeptSpan {
    int first = 0; // in the old grid
    int count = 0;
};

// Old cell i lands at i + offset and stays when that lies in 0..to-1. For 33 -> 30 with offset -1,
// first is 1 and last is min(33, 31) = 31: old cells 1..30 land on 0..29, while 0, 31 and 32 are
// cut.
KeptSpan keptSpan(int from, int to, int offset) {
    const int first = std::max(0, -offset);
    const int last = std::min(from, to - offset); // one past the last kept old cell
    return {first, std::max(0, last - first)};
}

// A column of the field lies contiguous from this cell on.
const int32_t* cellsAt(const CellArray& field, int column, int index) {
    // In a field 60 cells high, column 2 starts at element 120, so index 5 is element 125. The
    // caller keeps column and index inside the field.
    return field.raw().data() +
           static_cast<std::size_t>(column) * static_cast<std::size_t>(field.height()) +
           static_cast<std::size_t>(index);
}

} // namespace

int ResizeOffset(int from, int to, ResizeAnchor anchor) {
    if (anchor == ResizeAnchor::TopLeft)
        return 0;
    // Truncated toward zero both ways: 30 -> 33 gives 1, 33 -> 30 gives -1.
    return (to - from) / 2;
}

CellArray ResizedLevelField(const LevelStore& store, const LevelsetSize& size,
                            ResizeAnchor anchor) {
    requireSize(size);
    const int dx = ResizeOffset(store.columnCount, size.columns, anchor);
    const int dy = ResizeOffset(store.rowCount, size.rows, anchor);
    const KeptSpan columns = keptSpan(store.columnCount, size.columns, dx);
    const KeptSpan rows = keptSpan(store.rowCount, size.rows, dy);
    const int levels = std::min(store.maxLevels(), size.levels);
    CellArray field(size.columns, size.levels * size.rows);
    // One column of every level lies contiguous: each kept level's column is one copy.
    for (int c = columns.first; c < columns.first + columns.count; ++c)
        for (int level = 0; level < levels; ++level) {
            // Levels are stacked within a column, so the source steps by the old row count and the
            // target by the new one. With rows 20 -> 22 around the middle, dy is 1 and the third
            // level (index 2) goes from 40 to 2 * 22 + 1 = 45.
            const int32_t* from = cellsAt(store.levelField, c, level * store.rowCount + rows.first);
            std::copy_n(from, rows.count, &field(c + dx, level * size.rows + rows.first + dy));
        }
    return field;
}

CellArray ResizedLevelBuffer(const CellArray& buffer, int columns, int rows, ResizeAnchor anchor) {
    CellArray resized(columns, rows);
    const int dx = ResizeOffset(buffer.columns(), columns, anchor);
    const int dy = ResizeOffset(buffer.height(), rows, anchor);
    const KeptSpan keptColumns = keptSpan(buffer.columns(), columns, dx);
    const KeptSpan keptRows = keptSpan(buffer.height(), rows, dy);
    for (int c = keptColumns.first; c < keptColumns.first + keptColumns.count; ++c)
        for (int r = keptRows.first; r < keptRows.first + keptRows.count; ++r)
            resized(c + dx, r + dy) = buffer(c, r);
    return resized;
}

int64_t CutItemCells(const LevelStore& store, const LevelsetSize& size, ResizeAnchor anchor) {
    requireSize(size);
    const int dx = ResizeOffset(store.columnCount, size.columns, anchor);
    const int dy = ResizeOffset(store.rowCount, size.rows, anchor);
    const KeptSpan columns = keptSpan(store.columnCount, size.columns, dx);
    const KeptSpan rows = keptSpan(store.rowCount, size.rows, dy);
    const int count = store.maxLevels();
    int64_t cut = 0;
    for (int c = 0; c < store.columnCount; ++c) {
        const bool columnKept = c >= columns.first && c < columns.first + columns.count;
        for (int level = 0; level < count; ++level) {
            const int32_t* cells = cellsAt(store.levelField, c, level * store.rowCount);
            const bool levelKept = level < size.levels;
            for (int r = 0; r < store.rowCount; ++r) {
                const bool kept =
                    levelKept && columnKept && r >= rows.first && r < rows.first + rows.count;
                cut += !kept && cells[r] != 0;
            }
        }
    }
    return cut;
}

CellArray ResizeLevelset(LevelStore& store, const LevelsetSize& size, ResizeAnchor anchor,
                         const LevelValues& values) {
    CellArray field = ResizedLevelField(store, size, anchor);
    CellArray copy = ResizedLevelBuffer(store.copyBuffer, size.columns, size.rows, anchor);
    // Taken while the store still has its old size, so that the loop below starts at the first
    // added level.
    const int before = store.maxLevels();
    // From here on the local field holds the old cells, which the function returns.
    std::swap(store.levelField, field);
    store.copyBuffer = std::move(copy);
    store.undoBuffer = CellArray(size.columns, size.rows);
    store.columnCount = size.columns;
    store.rowCount = size.rows;
    // Going from 10 to 12 levels sets levels 11 and 12, entries 10 and 11 of extraValues; without
    // added levels the loop does not run.
    for (int level = before + 1; level <= size.levels; ++level) {
        store.levelName(level).clear();
        store.extraValues[static_cast<std::size_t>(level - 1)] = values;
    }
    return field;
}

} // namespace brakkel
