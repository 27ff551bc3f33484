/*
 * Reorders, adds, clears and deletes levels by moving cells, names and values together, and works
 * out where the current level ends up. Inserting and deleting are both a move followed by a clear:
 * the empty last level is rotated into place, or the deleted one is rotated to the end. Only
 * setLevelCount changes the size of the field; the other operations keep it and check their level
 * numbers before they write.
 */
#include "editing/LevelOrder.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brakkel {

namespace {

// maxLevels may be lower than the store's own count, so both are checked; the level then only has
// to lie within 1..maxLevels.
void requireLevel(const LevelStore& store, int maxLevels, int level) {
    if (maxLevels < 1 || maxLevels > store.maxLevels() || maxLevels > kLevelLimit || level < 1 ||
        level > maxLevels)
        throw std::out_of_range("level " + std::to_string(level) + " outside 1.." +
                                std::to_string(maxLevels));
}

// Rotates the levels first..last (inclusive) by one place: with forward, first goes to last
// and the others move down by one; otherwise last goes to first.
void rotateLevels(LevelStore& store, int first, int last, bool forward) {
    if (first == last)
        return;
    const auto rotate = [forward](auto begin, auto end, std::ptrdiff_t step) {
        if (forward)
            std::rotate(begin, begin + step, end);
        else
            std::rotate(begin, end - step, end);
    };
    // One column of every level lies contiguous, so each column is one rotation.
    const std::ptrdiff_t rows = store.rowCount;
    const std::span<int32_t> cells = store.levelField.raw();
    for (int column = 0; column < store.columnCount; ++column) {
        const auto columnStart =
            cells.begin() + static_cast<std::ptrdiff_t>(column) * store.levelField.height();
        // With 20 rows per level, moving level 2 to 4 rotates offsets 20..79 of each column by 20:
        // levels 3 and 4 slide down to 2 and 3, and level 2 lands at 60. Names and values have one
        // entry per level, so they rotate by 1.
        rotate(columnStart + (first - 1) * rows, columnStart + last * rows, rows);
    }
    rotate(store.levelNames.begin() + (first - 1), store.levelNames.begin() + last, 1);
    rotate(store.extraValues.begin() + (first - 1), store.extraValues.begin() + last, 1);
}

void clearLevel(LevelStore& store, int level, const LevelValues& values) {
    for (int column = 0; column < store.columnCount; ++column)
        for (int row = 0; row < store.rowCount; ++row)
            store.cell(level, column, row) = 0;
    store.levelName(level).clear();
    store.extraValues[static_cast<std::size_t>(level - 1)] = values;
}

} // namespace

bool levelIsEmpty(const LevelStore& store, int level) {
    return store.levelName(level).empty() && !levelHoldsItems(store, level);
}

bool levelHoldsItems(const LevelStore& store, int level) {
    for (int column = 0; column < store.columnCount; ++column)
        for (int row = 0; row < store.rowCount; ++row)
            if (store.cell(level, column, row) != 0)
                return true;
    return false;
}

void moveLevel(LevelStore& store, int maxLevels, int from, int to) {
    requireLevel(store, maxLevels, from);
    requireLevel(store, maxLevels, to);
    if (from < to)
        rotateLevels(store, from, to, true);
    else
        rotateLevels(store, to, from, false);
}

bool insertEmptyLevel(LevelStore& store, int maxLevels, int at, const LevelValues& values) {
    requireLevel(store, maxLevels, at);
    if (!levelIsEmpty(store, maxLevels))
        return false;
    // The last level is known to have no cells and no name, but it still has settings of its own,
    // which clearLevel replaces once it stands at its new place.
    moveLevel(store, maxLevels, maxLevels, at);
    clearLevel(store, at, values);
    return true;
}

void setLevelCount(LevelStore& store, int count) {
    if (count < 1 || count > kLevelLimit)
        throw std::out_of_range("level count " + std::to_string(count) + " outside 1..500");
    // Built aside and moved in at the end, so a failed allocation leaves the store as it was.
    CellArray resized(store.columnCount, count * store.rowCount);
    // Column after column, each column of every level contiguous: the kept part of the old
    // column is the start of the new one.
    const std::span<const int32_t> old = std::as_const(store.levelField).raw();
    const std::span<int32_t> cells = resized.raw();
    const std::size_t oldHeight = static_cast<std::size_t>(store.levelField.height());
    const std::size_t newHeight = static_cast<std::size_t>(resized.height());
    // Going from 3 to 4 levels of 20 rows copies 60 cells per column into columns of 80; going
    // down to 2 copies only 40, which drops level 3.
    const std::size_t kept = std::min(oldHeight, newHeight);
    for (std::size_t column = 0; column < static_cast<std::size_t>(store.columnCount); ++column)
        std::copy_n(old.begin() + column * oldHeight, kept, cells.begin() + column * newHeight);
    store.levelField = std::move(resized);
}

int addLevelAtEnd(LevelStore& store, int maxLevels, const LevelValues& values) {
    if (maxLevels != store.maxLevels() || maxLevels < 1 || maxLevels >= kLevelLimit)
        throw std::out_of_range("cannot add a level to " + std::to_string(maxLevels) + " levels");
    const int count = maxLevels + 1;
    setLevelCount(store, count);
    // The name and values slots past the old count can hold leftovers from an earlier, larger
    // count, so they are cleared too.
    clearLevel(store, count, values);
    return count;
}

void deleteLevel(LevelStore& store, int maxLevels, int at, const LevelValues& values) {
    requireLevel(store, maxLevels, at);
    moveLevel(store, maxLevels, at, maxLevels);
    clearLevel(store, maxLevels, values);
}

// Moving 2 to 5 sends 2 to 5, 3 to 2 and 5 to 4, while 1 and 6 stay; moving 5 to 2 sends 2 to 3
// and 4 to 5.
int currentAfterMove(int current, int from, int to) {
    if (current == from)
        return to;
    if (from < to && current > from && current <= to)
        return current - 1;
    if (from > to && current >= to && current < from)
        return current + 1;
    return current;
}

int currentAfterInsert(int current, int maxLevels, int at) {
    // The empty last level is the one that moves to `at`.
    return currentAfterMove(current, maxLevels, at);
}

int currentAfterDelete(int current, int at) {
    return current > at ? current - 1 : current;
}

} // namespace brakkel
