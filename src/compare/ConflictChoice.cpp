/*
 * Settles open conflicts of a three-way merge in favour of one side and keeps the per-level marks
 * of those still open. A caller picks a part of the marks as a ConflictMarks of its own, and
 * chooseSide turns it into item changes plus the marks they resolve. Those resolved marks go to
 * removeMarks when the choice is applied and to restoreMarks when it is taken back, while
 * moveMarks follows a renumbering of the levels. Stepping to the next conflict and describing
 * conflicts as text only read the marks.
 */
#include "compare/ConflictChoice.h"

#include "compare/ThreeWayMerge.h"

#include <algorithm>
#include <tuple>

namespace brakkel {

namespace {

// What one side holds: a number (ConflictSides) or a name (NameConflictSides).
template <typename Sides> const auto& sideOf(const Sides& sides, ConflictSide side) {
    switch (side) {
    case ConflictSide::Base:
        return sides.base;
    case ConflictSide::Ours:
        return sides.ours;
    case ConflictSide::Theirs:
        break;
    }
    return sides.theirs;
}

// The line of a conflict without its "level N, ".
std::string placeLine(const Conflict& conflict) {
    // Cuts up to and including the first comma and blank; a line without them is returned whole.
    std::string line = conflictLine(conflict);
    const std::size_t start = line.find(", ");
    return start == std::string::npos ? line : line.substr(start + 2);
}

// Reading order of the places: (kind, value or row, column).
std::tuple<int, int, int> orderOf(const ConflictPlace& place) {
    // Tuples compare from left to right, so the level's own entry precedes the values, and those
    // precede the cells, which go row by row: row 0, column 9 as (2, 0, 9) comes before row 1,
    // column 0 as (2, 1, 0).
    switch (place.kind) {
    case ConflictPlace::Kind::Level:
        return {0, 0, 0};
    case ConflictPlace::Kind::Value:
        return {1, place.value, 0};
    case ConflictPlace::Kind::Cell:
        break;
    }
    return {2, place.row, place.column};
}

// The first place of the level's conflicts after `after` (or the first of all).
std::optional<ConflictPlace> firstOfLevel(int level, const LevelConflicts& conflicts,
                                          const std::optional<ConflictPlace>& after) {
    // Searches for the smallest place beyond `after`, since the cells are keyed by column before
    // row and not in reading order. `after` is only compared, never looked up, so its conflict may
    // be resolved already; its level is not compared, so it must belong to this level.
    std::optional<ConflictPlace> best;
    const auto consider = [&](const ConflictPlace& place) {
        if (after && orderOf(place) <= orderOf(*after))
            return;
        if (!best || orderOf(place) < orderOf(*best))
            best = place;
    };
    // The name and the counted other lines share one place, so stepping through the conflicts
    // stops there once.
    if (conflicts.name || conflicts.otherLines > 0)
        consider({level, ConflictPlace::Kind::Level, 0, 0, 0});
    for (const auto& [value, sides] : conflicts.values)
        consider({level, ConflictPlace::Kind::Value, value, 0, 0});
    for (const auto& [cell, sides] : conflicts.cells)
        consider({level, ConflictPlace::Kind::Cell, 0, cell.first, cell.second});
    return best;
}

} // namespace

ConflictMarks conflictsOfCell(const ConflictMarks& marks, int level, int column, int row) {
    ConflictMarks chosen;
    if (const ConflictSides* sides = marks.cell(level, column, row))
        chosen.levels[level].cells[{column, row}] = *sides;
    return chosen;
}

ConflictMarks conflictsOfLevel(const ConflictMarks& marks, int level) {
    ConflictMarks chosen;
    if (const auto found = marks.levels.find(level); found != marks.levels.end())
        chosen.levels.insert(*found);
    return chosen;
}

ConflictChoice chooseSide(const ConflictMarks& chosen, ConflictSide side) {
    ConflictChoice choice;
    for (const auto& [level, conflicts] : chosen.levels) {
        LevelConflicts resolved;
        // A name whose text is not known cannot be written as a change, so it is resolved only by
        // choosing ours, and then without a change.
        if (conflicts.name && (conflicts.name->known || side == ConflictSide::Ours)) {
            if (conflicts.name->known) {
                ItemChange change;
                change.level = level;
                change.place = ItemChange::Place::Name;
                change.name = sideOf(*conflicts.name, side);
                choice.changes.push_back(std::move(change));
            }
            resolved.name = conflicts.name;
        }
        for (const auto& [value, sides] : conflicts.values) {
            ItemChange change;
            change.level = level;
            change.place = ItemChange::Place::Value;
            change.value = value;
            change.number = sideOf(sides, side);
            choice.changes.push_back(std::move(change));
        }
        resolved.values = conflicts.values;
        // The place keeps the default of ItemChange here, unlike above, so altering that default
        // would alter what these changes address.
        for (const auto& [cell, sides] : conflicts.cells) {
            ItemChange change;
            change.level = level;
            change.column = cell.first;
            change.row = cell.second;
            change.number = sideOf(sides, side);
            choice.changes.push_back(std::move(change));
        }
        resolved.cells = conflicts.cells;
        // The other lines are only a count, with no sides to write, so they stay open unless ours
        // is chosen.
        if (side == ConflictSide::Ours)
            resolved.otherLines = conflicts.otherLines;
        // A level where nothing was settled gets no entry; restoreMarks would otherwise create an
        // empty level in the marks.
        if (!resolved.empty())
            choice.resolved.levels[level] = std::move(resolved);
    }
    return choice;
}

void removeMarks(ConflictMarks& marks, const ConflictMarks& resolved) {
    // The two arguments must be separate objects, because levels are erased from one while the
    // loop runs over the other.
    for (const auto& [level, gone] : resolved.levels) {
        const auto found = marks.levels.find(level);
        if (found == marks.levels.end())
            continue;
        LevelConflicts& conflicts = found->second;
        if (gone.name)
            conflicts.name.reset();
        for (const auto& [value, sides] : gone.values)
            conflicts.values.erase(value);
        for (const auto& [cell, sides] : gone.cells)
            conflicts.cells.erase(cell);
        conflicts.otherLines = std::max(0, conflicts.otherLines - gone.otherLines);
        if (conflicts.empty())
            marks.levels.erase(found);
    }
}

void restoreMarks(ConflictMarks& marks, const ConflictMarks& resolved) {
    // Takes back one removeMarks and must run just once for it: names, values and cells are
    // overwritten, but the count is added, so a second run would turn 3 into 6.
    for (const auto& [level, back] : resolved.levels) {
        LevelConflicts& conflicts = marks.levels[level];
        if (back.name)
            conflicts.name = back.name;
        for (const auto& [value, sides] : back.values)
            conflicts.values[value] = sides;
        for (const auto& [cell, sides] : back.cells)
            conflicts.cells[cell] = sides;
        conflicts.otherLines += back.otherLines;
    }
}

void moveMarks(ConflictMarks& marks, const std::function<int(int)>& newLevel) {
    // Built apart, since renumbering in place could overwrite a level not moved yet, as when 2 and
    // 3 change places. A result below 1 drops the level's marks; if two levels get the same
    // number, the one with the higher old number replaces the other.
    std::map<int, LevelConflicts> moved;
    for (auto& [level, conflicts] : marks.levels) {
        const int to = newLevel(level);
        if (to >= 1)
            moved[to] = std::move(conflicts);
    }
    marks.levels = std::move(moved);
}

std::optional<ConflictPlace> nextConflict(const ConflictMarks& marks, int level,
                                          const std::optional<ConflictPlace>& after) {
    if (marks.empty())
        return std::nullopt;
    const int from = after ? after->level : level;
    // The rest of the level it starts from, the levels after it, then from the first again.
    if (const auto found = marks.levels.find(from); found != marks.levels.end())
        if (auto place = firstOfLevel(from, found->second, after))
            return place;
    for (auto it = marks.levels.upper_bound(from); it != marks.levels.end(); ++it)
        if (auto place = firstOfLevel(it->first, it->second, std::nullopt))
            return place;
    // This round takes in the starting level again, now without `after`, so a lone conflict is
    // found again after itself.
    for (const auto& [other, conflicts] : marks.levels)
        if (auto place = firstOfLevel(other, conflicts, std::nullopt))
            return place;
    return std::nullopt;
}

std::string cellConflictLine(int column, int row, const ConflictSides& sides) {
    Conflict conflict;
    // placeLine cuts the level off again, so the number does not matter.
    conflict.level = 1;
    conflict.place = Conflict::Place::Cell;
    conflict.column = column;
    conflict.row = row;
    conflict.base = sides.base;
    conflict.ours = sides.ours;
    conflict.theirs = sides.theirs;
    return placeLine(conflict);
}

std::vector<std::string> conflictLines(const LevelConflicts& conflicts, std::size_t maxLines) {
    std::vector<std::string> lines;
    // With 10 conflicts of one line each and maxLines 4, room is 3: three lines are told and a
    // fourth says "and 7 more".
    const std::size_t total = conflicts.count();
    // Room for "and N more" when not all fit.
    const std::size_t room = total > maxLines && maxLines > 0 ? maxLines - 1 : maxLines;
    std::size_t shown = 0; // conflicts told by the lines so far
    const auto add = [&](std::string line, std::size_t conflictsTold) {
        // A line refused here is not counted as shown, so its conflicts end up in the closing "and
        // N more".
        if (lines.size() >= room)
            return;
        lines.push_back(std::move(line));
        shown += conflictsTold;
    };
    if (conflicts.name) {
        if (conflicts.name->known) {
            Conflict conflict;
            conflict.level = 1;
            conflict.place = Conflict::Place::Name;
            conflict.baseName = conflicts.name->base;
            conflict.oursName = conflicts.name->ours;
            conflict.theirsName = conflicts.name->theirs;
            add(placeLine(conflict), 1);
        } else {
            add("name: see the conflicts file", 1);
        }
    }
    for (const auto& [value, sides] : conflicts.values) {
        Conflict conflict;
        conflict.level = 1;
        conflict.place = Conflict::Place::Value;
        conflict.value = value;
        conflict.base = sides.base;
        conflict.ours = sides.ours;
        conflict.theirs = sides.theirs;
        add(placeLine(conflict), 1);
    }
    if (lines.size() < room) {
        // Reading order, as the merge lists them.
        std::vector<std::pair<int, int>> cells; // (row, column)
        cells.reserve(conflicts.cells.size());
        for (const auto& [cell, sides] : conflicts.cells)
            cells.emplace_back(cell.second, cell.first);
        // Only as many cells are put in order as there are lines left, which saves work when
        // thousands of cells conflict and a few lines fit.
        const std::size_t wanted = std::min(cells.size(), room - lines.size());
        std::partial_sort(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(wanted),
                          cells.end());
        for (std::size_t i = 0; i < wanted; ++i) {
            const auto [row, column] = cells[i];
            add(cellConflictLine(column, row, conflicts.cells.at({column, row})), 1);
        }
    }
    // One line stands for several conflicts here, so shown grows by their number and not by one.
    if (conflicts.otherLines > 0)
        add(std::to_string(conflicts.otherLines) + " more in the conflicts file",
            static_cast<std::size_t>(conflicts.otherLines));
    if (shown < total)
        lines.push_back("and " + std::to_string(total - shown) + " more");
    return lines;
}

} // namespace brakkel
