#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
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

// The same, from a text handed over in pieces as a file is read: only the marks are kept,
// and of a line no more than its start, so the memory is that of the marks whatever the
// file holds.
class ConflictMarksReader {
public:
    void feed(std::string_view bytes);
    // The marks of everything fed; the last line needs no line end.
    ConflictMarks finish();

private:
    void line(std::string_view text);

    ConflictMarks marks_;
    std::string partial_; // the start of a line not yet ended
    bool partialCut_ = false;
};

// The longest line of a conflict in a cell that a merge writes: "level 500, column 99, row 99:
// base …, ours …, theirs …" with the longest names of values, its line end included.
inline constexpr std::size_t kLongestCellConflictLine = 200;
// The largest conflicts file there is reason to read: every cell of the largest levelset
// (500 levels of 100 x 100 cells) in conflict, each line at its longest, 1 000 000 000 bytes.
// A larger file is no merge's conflicts file.
inline constexpr std::uint64_t kLargestConflictsFile =
    uint64_t{500} * 100 * 100 * kLongestCellConflictLine;

} // namespace brakkel
