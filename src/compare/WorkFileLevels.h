#pragma once

#include "store/LevelStore.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace brakkel {

// Two versions of a levelset compared from their work files' text, without reading either
// whole into a store: which levels' lines differ, and only those levels read. A review of a
// few changed levels in a large levelset reads that much and no more.
//
// The texts are a work file's levels as a reader sees them: what follows the 52 header
// lines, columns x rows cells a level, levels of them.

// The levels whose lines differ between two texts of one grid and level count, each read
// from both: what the whole reading of each file would hold for them (names, values,
// cells). A level not listed holds the same in both; one listed may still hold the same,
// written otherwise.
struct ChangedLevels {
    std::vector<int> levels;  // ascending
    LevelStore before, after; // those levels, the k-th of them as level k
    // The bytes of each text its levels take: what follows is the version line.
    std::size_t beforeBytes = 0, afterBytes = 0;
};

// Nothing when a text ends within its levels or a line that must hold an integer (a value
// or a cell, of any level) holds none: the whole reading then says where.
std::optional<ChangedLevels> readChangedLevels(std::string_view before, std::string_view after,
                                               int columns, int rows, int levels);

} // namespace brakkel
