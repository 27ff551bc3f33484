#pragma once

#include "store/LevelStore.h"

namespace brakkel::testing {

// A small levelset with the default cell size and foreground unit.
inline LevelStore smallStore(int columns, int rows, int levels) {
    LevelStore store = LevelStore::withGrid(columns, rows, levels);
    store.activeItem = 1;
    store.paintMode = 2;
    return store;
}

// The cells of one level as a [column][row] array, for comparing whole levels.
inline CellArray levelCells(const LevelStore& store, int level) {
    CellArray cells(store.columnCount, store.rowCount);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            cells(c, r) = store.cell(level, c, r);
    return cells;
}

// Distinct values per level, column and row, with some empty cells among them.
inline void fillPattern(LevelStore& store, int level) {
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.cell(level, c, r) = (c + r) % 3 == 0 ? 0 : level * 10000 + c * 100 + r + 1;
}

} // namespace brakkel::testing
