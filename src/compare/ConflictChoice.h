#pragma once

#include "compare/ConflictMarks.h"
#include "editing/LevelsetEditor.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brakkel {

// Resolving the conflicts of a merge in the editor: for a conflicting cell, a whole level or
// every level, the designer takes one side (base, ours or theirs), and the marks of what was
// taken go.
enum class ConflictSide { Base, Ours, Theirs };

// The conflicts of marks in one place, as marks of their own.
ConflictMarks conflictsOfCell(const ConflictMarks& marks, int level, int column, int row);
ConflictMarks conflictsOfLevel(const ConflictMarks& marks, int level);

// What taking a side for the chosen conflicts writes, and which of them it resolves. A name
// whose three sides could not be read back, and a line that names no place, are resolved only
// by ours, which the merged file already holds: nothing is written for them. The changes go
// through LevelsetEditor::editItems as one step.
struct ConflictChoice {
    std::vector<ItemChange> changes;
    ConflictMarks resolved;
};
ConflictChoice chooseSide(const ConflictMarks& chosen, ConflictSide side);

// Takes the resolved conflicts out of marks (levels left without any go), or puts them back.
void removeMarks(ConflictMarks& marks, const ConflictMarks& resolved);
void restoreMarks(ConflictMarks& marks, const ConflictMarks& resolved);

// The levels moved (the overview's drag, insert, delete): each level's conflicts go to
// newLevel(level); a level that newLevel maps below 1 (deleted) loses them.
void moveMarks(ConflictMarks& marks, const std::function<int(int)>& newLevel);

// A place of a conflict: a level's name (or a line of it that names no place), one of its
// values, or a cell. Conflicts are ordered as a merge lists them: by level, the name first,
// then the values, then the cells row by row.
struct ConflictPlace {
    int level = 0;
    enum class Kind { Level, Value, Cell } kind = Kind::Level;
    int value = 0;
    int column = 0, row = 0;
    bool operator==(const ConflictPlace&) const = default;
};
// The first conflict after `after` (when given) or else at or after the start of `level`;
// past the last one it starts again from the first. Nothing when there are no conflicts.
std::optional<ConflictPlace> nextConflict(const ConflictMarks& marks, int level,
                                          const std::optional<ConflictPlace>& after);

// The conflicts of a level as lines in the merge's words (conflictLine without "level N, "):
//   column 4, row 2: base empty, ours donut, theirs goal
// at most maxLines of them; where more are left out, a last line "and N more".
std::vector<std::string> conflictLines(const LevelConflicts& conflicts, std::size_t maxLines);
// The line of one conflicting cell.
std::string cellConflictLine(int column, int row, const ConflictSides& sides);

} // namespace brakkel
