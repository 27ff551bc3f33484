#pragma once

#include "store/LevelStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brakkel {

// What changed between two levelsets, level by level: the name, the values under the names
// of the editor window's settings, and the cells. Levels are matched by their number. Two
// levelsets of different grids or level counts are compared where they overlap: the first
// columns, rows and levels that both have.

struct CellChange {
    int column = 0; // 0-based, as the canvas title counts them
    int row = 0;
    int32_t before = 0;
    int32_t after = 0;
};

struct SettingChange {
    std::string name; // "Field of view", "value 9"
    std::string before;
    std::string after;
};

struct LevelChange {
    int level = 0; // 1-based
    bool nameChanged = false;
    std::string nameBefore; // Windows-1252, as the store holds it
    std::string nameAfter;
    int valuesChanged = 0; // how many of the twelve stored numbers differ
    std::vector<SettingChange> settings;
    std::vector<CellChange> cells; // row by row, each from left to right
};

struct LevelsetSize {
    int columns = 0;
    int rows = 0;
    int levels = 0;
    bool operator==(const LevelsetSize&) const = default;
};

LevelsetSize sizeOf(const LevelStore& store);

struct LevelsetDiff {
    LevelsetSize before;
    LevelsetSize after;
    std::vector<LevelChange> levels; // the changed levels, in level order

    bool sameSize() const { return before == after; }
    bool identical() const { return sameSize() && levels.empty(); }
    // The part both levelsets have.
    LevelsetSize overlap() const;
};

// Compares the levels of the two stores (each with its own grid and level count).
LevelsetDiff diffLevelsets(const LevelStore& before, const LevelStore& after);

// The changes as text, one per line (UTF-8, LF): first any difference in size, then per
// level its name, its settings and its cells:
//   level 7, name: "Leiter" → "Leiter hoch"
//   level 7, Field of view: 8 → 3
//   level 7, column 12, row 3: ladder → donut in front of a ladder
// Names are escaped (store/Escape.h).
std::string diffReport(const LevelsetDiff& diff);

// Any difference in size, then one line per changed level with its counts, then the sum:
//   level 7: name, 1 value, 12 cells
//   1 level changed: 1 name, 1 value, 12 cells
std::string diffStat(const LevelsetDiff& diff);

} // namespace brakkel
