#pragma once

#include "store/LevelStore.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace brakkel {

// The three-way merge of a levelset: two versions (ours and theirs) edited from a common
// one (base). Levels are matched by their number, and each level's name, each of its
// twelve values and each of its cells is merged on its own:
//   - changed on one side only: that side's change is taken;
//   - changed alike on both sides: taken once;
//   - changed differently on both sides: a conflict, and ours is kept.
// A level moved on one side is therefore a change of every position it passed.

// The three versions differ in grid or level count: nothing to merge by position.
class MergeRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Conflict {
    enum class Place { Name, Value, Cell };
    int level = 0; // 1-based
    Place place = Place::Cell;
    int value = 0;  // 1..12, for Place::Value
    int column = 0; // 0-based, for Place::Cell
    int row = 0;
    int32_t base = 0, ours = 0, theirs = 0;     // values and cells
    std::string baseName, oursName, theirsName; // names, Windows-1252
};

// One item (a cell, a value, a name) merged: ours becomes the merged item; false for a
// conflict, which keeps ours.
template <typename T> bool mergeItem(const T& base, T& ours, const T& theirs) {
    if (theirs == base || theirs == ours)
        return true;
    if (ours == base) {
        ours = theirs;
        return true;
    }
    return false;
}

// Merges theirs' changes since base into ours, which becomes the merged levelset, and
// returns the conflicts in level order (name, values, then cells row by row). Throws
// MergeRefused, with ours untouched, when the three differ in columns, rows or levels.
std::vector<Conflict> mergeLevelsets(const LevelStore& base, LevelStore& ours,
                                     const LevelStore& theirs);

// Puts conflicts in the order mergeLevelsets returns them: level order; within a level the
// name, the values, then the cells in reading order.
void sortConflicts(std::vector<Conflict>& conflicts);

// One conflict as a line of text (UTF-8, no line end), in item and setting names:
//   level 3, column 4, row 2: base empty, ours donut, theirs goal
//   level 3, name: base "Anfang", ours "Start", theirs "Beginn"
//   level 3, value 7 (Music): base 0, ours 3, theirs 5
// Names are escaped (store/Escape.h), so that no name can forge or end a line.
std::string conflictLine(const Conflict& conflict);

} // namespace brakkel
