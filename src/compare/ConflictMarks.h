#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brakkel {

// What each side of a merge had in one conflicting place: a cell's value, or one of the
// twelve values of a level.
struct ConflictSides {
    int32_t base = 0, ours = 0, theirs = 0;
    bool operator==(const ConflictSides&) const = default;
};

// A name in conflict. known is false where the line could not be read back to the three
// names (a name too long for the start of a line that is kept, or one that does not read
// back unambiguously): the level is marked, but only its own name can be kept.
struct NameConflictSides {
    bool known = true;
    std::string base, ours, theirs; // Windows-1252, as the store holds names
    bool operator==(const NameConflictSides&) const = default;
};

// The conflicts of one level.
struct LevelConflicts {
    std::optional<NameConflictSides> name;
    std::map<int, ConflictSides> values;                // value number 1..12
    std::map<std::pair<int, int>, ConflictSides> cells; // (column, row), 0-based
    int otherLines = 0; // lines of the level that name no place this editor can read back

    bool empty() const { return !name && values.empty() && cells.empty() && otherLines == 0; }
    std::size_t count() const {
        return (name ? 1 : 0) + values.size() + cells.size() + static_cast<std::size_t>(otherLines);
    }
    bool operator==(const LevelConflicts&) const = default;
};

// What a conflicts file (the lines of conflictLine, ThreeWayMerge.h, one per line) says the
// editor should mark, and what base, ours and theirs had in each place: the levels with a
// conflict, and in them the name, the values and the cells.
struct ConflictMarks {
    // Level (1-based) to its conflicts; a level is only listed with at least one.
    std::map<int, LevelConflicts> levels;

    bool empty() const { return levels.empty(); }
    bool hasLevel(int level) const { return levels.count(level) > 0; }
    // The conflicting cell, when (column, row) of the level is one.
    const ConflictSides* cell(int level, int column, int row) const;
    // All conflicts of all levels.
    std::size_t count() const;
    bool operator==(const ConflictMarks&) const = default;
};

// Reads the marks from a conflicts file's text. Lines that do not start with "level N, "
// (an empty line, a note added by hand) are passed over.
ConflictMarks readConflictMarks(std::string_view text);

// The same, from a text handed over in pieces as a file is read: only the marks are kept,
// and of a line no more than its start (kLongestLineKept bytes), so the memory is that of
// the marks whatever the file holds.
class ConflictMarksReader {
public:
    void feed(std::string_view bytes);
    // The marks of everything fed; the last line needs no line end.
    ConflictMarks finish();

private:
    void line(std::string_view text, bool cut);

    ConflictMarks marks_;
    std::string partial_; // the start of a line not yet ended
    bool partialCut_ = false;
};

// The longest line of a conflict in a cell that a merge writes: "level 500, column 99, row 99:
// base …, ours …, theirs …" with the longest names of values, its line end included.
inline constexpr std::size_t kLongestCellConflictLine = 200;
// The part of a line that is kept: every cell and value line whole, and a name line whose
// names are not very long.
inline constexpr std::size_t kLongestLineKept = 1024;
// The largest conflicts file there is reason to read: every cell of the largest levelset
// (500 levels of 100 x 100 cells) in conflict, each line at its longest, 1 000 000 000 bytes.
// A larger file is no merge's conflicts file.
inline constexpr std::uint64_t kLargestConflictsFile =
    uint64_t{500} * 100 * 100 * kLongestCellConflictLine;

// The value whose cellName (ItemNames.h) is name: "donut in front of a ladder", "value -3".
std::optional<int32_t> cellValueNamed(std::string_view name);

} // namespace brakkel
