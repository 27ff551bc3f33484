#pragma once

#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace brakkel {

// What a conflicts file (the lines of conflictLine, ThreeWayMerge.h, one per line) says the
// editor should mark: the levels with a conflict, and in them the conflicting cells.
struct ConflictMarks {
    // Level (1-based) to its conflicting cells as (column, row); a level whose conflicts are
    // all in its name or values has an empty set.
    std::map<int, std::set<std::pair<int, int>>> levels;

    bool empty() const { return levels.empty(); }
    bool hasLevel(int level) const { return levels.count(level) > 0; }
    bool operator==(const ConflictMarks&) const = default;
};

// Reads the marks from a conflicts file's text. Lines that do not start with "level N, "
// (an empty line, a note added by hand) are passed over.
ConflictMarks readConflictMarks(std::string_view text);

} // namespace brakkel
