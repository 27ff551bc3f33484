#pragma once

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <cstdint>
#include <memory>

namespace brakkel::bench {

inline constexpr int kColumns = 100;
inline constexpr int kRows = 100;
inline constexpr int kLevels = 500;

// A levelset drawn the way designers draw: mostly empty cells, platforms and ladders, here and
// there an item in front of one.
inline std::unique_ptr<LevelStore> designedLevelset(int columns, int rows, int levels) {
    auto store = std::make_unique<LevelStore>(LevelStore::withGrid(columns, rows, levels));
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int32_t& cell : store->levelField.raw()) {
        const uint32_t roll = next() % 100;
        if (roll < 70)
            cell = 0;
        else if (roll < 92)
            cell = static_cast<int32_t>(1 + next() % 8);
        else
            cell = static_cast<int32_t>(100 * (1 + next() % 10) + next() % 9);
    }
    for (int level = 1; level <= levels; ++level) {
        for (int k = 1; k <= kValueCount; ++k)
            store->extraValue(level, k) = static_cast<int32_t>(next() % 20);
        store->levelName(level) = "Level " + std::to_string(level);
    }
    return store;
}

// The largest levelset the editor can hold: 500 levels of 100 × 100 cells.
inline std::unique_ptr<LevelStore> largestLevelset() {
    return designedLevelset(kColumns, kRows, kLevels);
}

inline WorkFileHeader largestHeader() {
    WorkFileHeader header;
    header.cellWidth = header.cellHeight = 15;
    header.columnCount = kColumns;
    header.rowCount = kRows;
    header.currentLevel = 1;
    header.maxLevels = kLevels;
    header.transparency = 10;
    header.nameLength = 20;
    return header;
}

} // namespace brakkel::bench
