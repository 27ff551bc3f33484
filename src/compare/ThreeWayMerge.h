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
// Levels added or deleted at the end and levels moved are matched first:
//   - levels one side added after base's last level are taken; when both sides added some,
//     ours' come first, then theirs' (taken once when both added the very same levels);
//   - levels one side deleted at the end are deleted where the other side left them as in
//     base;
//   - where one side only moved levels (every level of it is a level of base, some in
//     other places) and the other only edited them in place, the edits follow the levels
//     to their new places.
// Anything else that changes the grid or the level count, or that moves levels on both
// sides, is refused.

// Nothing merged: the grids differ, or the level counts or the levels' places changed in a
// way that cannot be merged level by level. lines() says what happened, level by level
// where that is known, for the conflicts list.
class MergeRefused : public std::runtime_error {
public:
    explicit MergeRefused(const std::string& what, std::vector<std::string> lines = {})
        : std::runtime_error(what), lines_(std::move(lines)) {}
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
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

// Merges theirs' changes since base into ours, which becomes the merged levelset (its level
// count may change: ours.maxLevels()), and returns the conflicts in level order (name,
// values, then cells row by row). Levels added, deleted or moved are told in notes, when
// given, one line each. Throws MergeRefused, with ours untouched, when the three cannot be
// merged (see above).
std::vector<Conflict> mergeLevelsets(const LevelStore& base, LevelStore& ours,
                                     const LevelStore& theirs,
                                     std::vector<std::string>* notes = nullptr);

// The note mergeLevelsets gives when levels were added or deleted at the end, given the
// level counts of base, ours and theirs: levels added on one side or both (sameAdded: both
// added the very same levels), or deleted on one side or both.
std::string countChangeNote(int baseLevels, int oursLevels, int theirsLevels, bool sameAdded);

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
