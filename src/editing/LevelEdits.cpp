/*
 * Rewrites whole levels in place, either giving every cell one value or shifting the cells by one.
 * Each operation works on the level's own band of rows in the shared level field, starting at
 * levelBase. Erase and fill take the undo snapshot before SetEveryCell overwrites the cells; the
 * shifts take none, so undo for them is up to the caller.
 */
#include "editing/LevelEdits.h"

#include "editing/LevelRange.h"
#include "editing/Undo.h"

namespace brakkel {

namespace {

void fillCells(LevelStore& store, int level, int32_t value) {
    TakeUndoSnapshot(store, level);
    SetEveryCell(store, level, value);
}

} // namespace

void SetEveryCell(LevelStore& store, int level, int32_t value) {
    detail::requireLevel(store, level);
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.levelField(c, base + r) = value;
}

void EraseLevel(LevelStore& store, int level) {
    fillCells(store, level, 0);
}

void FillLevel(LevelStore& store, int level) {
    fillCells(store, level, store.activeItem);
}

void MoveLevelUp(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    const int base = store.levelBase(level);
    const int last = store.rowCount - 1;
    for (int c = 0; c < store.columnCount; ++c) {
        // Stops at the last row but one: reading one row further would pull in a row outside this
        // level's band.
        for (int r = 0; r < last; ++r)
            store.levelField(c, base + r) = store.levelField(c, base + r + 1);
        store.levelField(c, base + last) = 0;
    }
}

void MoveLevelDown(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c) {
        // Bottom up, so that each cell is read before it is overwritten; top down would smear row
        // 0 over the whole column.
        for (int r = store.rowCount - 2; r >= 0; --r)
            store.levelField(c, base + r + 1) = store.levelField(c, base + r);
        store.levelField(c, base) = 0;
    }
}

void MoveLevelLeft(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    const int base = store.levelBase(level);
    const int last = store.columnCount - 1;
    for (int r = 0; r < store.rowCount; ++r) {
        for (int c = 0; c < last; ++c)
            store.levelField(c, base + r) = store.levelField(c + 1, base + r);
        store.levelField(last, base + r) = 0;
    }
}

void MoveLevelRight(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    const int base = store.levelBase(level);
    for (int r = 0; r < store.rowCount; ++r) {
        // Right to left for the same reason: each source cell must be copied before its own new
        // value arrives.
        for (int c = store.columnCount - 2; c >= 0; --c)
            store.levelField(c + 1, base + r) = store.levelField(c, base + r);
        store.levelField(0, base + r) = 0;
    }
}

} // namespace brakkel
