#include "compare/ThreeWayMerge.h"

#include "compare/ItemNames.h"
#include "compare/LevelsetDiff.h"
#include "compare/ValueNames.h"
#include "store/Ansi.h"
#include "store/Escape.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace brakkel {

namespace {

// Gives text such as "30 x 24, 50 levels" for the refusals about differing grids.
std::string sizeText(const LevelsetSize& size) {
    return std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", " +
           std::to_string(size.levels) + " levels";
}

// Merges straight into ours' field. The three stores must agree in columns, rows and level count,
// because one index i is used for all three fields; mergeLevelsets sends differing sizes elsewhere
// before it calls this.
void mergeCells(const LevelStore& base, LevelStore& ours, const LevelStore& theirs,
                std::vector<Conflict>& cellConflicts) {
    // The three fields have the same layout: one pass over them, column after column.
    const std::span<const int32_t> b = base.levelField.raw();
    const std::span<int32_t> o = ours.levelField.raw();
    const std::span<const int32_t> t = theirs.levelField.raw();
    const std::size_t height = static_cast<std::size_t>(ours.levelField.height());
    // The block size affects speed alone, not the result: a block of 1024 cells is compared as
    // 4096 bytes, and the last block is cut to the end of the field.
    constexpr std::size_t kBlock = 1024;
    for (std::size_t start = 0; start < o.size(); start += kBlock) {
        const std::size_t end = std::min(o.size(), start + kBlock);
        // Where theirs equals base there is nothing to take over, so ours stands whether it
        // changed or not. The comparison is with theirs and not with ours, since a block unchanged
        // in ours may still have to receive theirs' changes.
        const std::size_t bytes = (end - start) * sizeof(int32_t);
        // Most of a levelset is the same in all three or changed on one side only.
        if (std::memcmp(&t[start], &b[start], bytes) == 0)
            continue;
        for (std::size_t i = start; i < end; ++i) {
            // mergeItem settles the cell in o[i] itself. When it returns false, o[i] still holds
            // ours' value, which is why the conflict can read it below.
            if (mergeItem(b[i], o[i], t[i]))
                continue;
            // Turns the flat index back into a place. A column holds its levels one below the
            // other, so with 24 rows and 50 levels the height is 1200, and i = 2450 gives column 2
            // and index 50, which is level 3 (50 / 24 + 1), row 2 (50 % 24). Levels count from 1,
            // rows and columns from 0.
            const int index = static_cast<int>(i % height);
            Conflict conflict;
            conflict.place = Conflict::Place::Cell;
            conflict.level = index / ours.rowCount + 1;
            conflict.row = index % ours.rowCount;
            conflict.column = static_cast<int>(i / height);
            conflict.base = b[i];
            conflict.ours = o[i];
            conflict.theirs = t[i];
            cellConflicts.push_back(conflict);
        }
    }
}

} // namespace

namespace {
// A conflict of a level's name, or of one of its values, with what each side holds.
Conflict nameConflict(int level, const std::string& base, const std::string& ours,
                      const std::string& theirs) {
    Conflict conflict;
    conflict.level = level;
    conflict.place = Conflict::Place::Name;
    conflict.baseName = base;
    conflict.oursName = ours;
    conflict.theirsName = theirs;
    return conflict;
}
// k counts from 1 to kValueCount. It is kept in the conflict because sortConflicts orders by it
// and conflictLine looks up the label with it.
Conflict valueConflict(int level, int k, int32_t base, int32_t ours, int32_t theirs) {
    Conflict conflict;
    conflict.level = level;
    conflict.place = Conflict::Place::Value;
    conflict.value = k;
    conflict.base = base;
    conflict.ours = ours;
    conflict.theirs = theirs;
    return conflict;
}

std::string countText(int levels) {
    return std::to_string(levels) + (levels == 1 ? " level" : " levels");
}

// Both ends are included; callers pass first no greater than last, as an empty range has no
// wording here.
std::string levelsText(int first, int last) {
    return first == last ? "level " + std::to_string(first)
                         : "levels " + std::to_string(first) + " to " + std::to_string(last);
}

// One column of one level: rowCount cells that lie one after another in the level field.
const int32_t* columnOf(const LevelStore& store, int level, int column) {
    // The store's own height is used for the stride, so two stores with different level counts can
    // still be compared level by level. The pointer is good for rowCount cells; beyond them the
    // next level of the same column begins.
    return store.levelField.raw().data() +
           static_cast<std::size_t>(column) * static_cast<std::size_t>(store.levelField.height()) +
           store.levelBase(level);
}

// Level la of a and level lb of b hold the same name, values and cells (one grid).
bool sameLevel(const LevelStore& a, int la, const LevelStore& b, int lb) {
    // Names and values are compared first because they can rule out a match without touching the
    // cells. The level numbers may differ, which is what lets the move search compare any place
    // with any other.
    if (a.extraValues[static_cast<std::size_t>(la - 1)] !=
            b.extraValues[static_cast<std::size_t>(lb - 1)] ||
        a.levelName(la) != b.levelName(lb))
        return false;
    // Rows and columns are taken from a for both stores, so the grids must already be known to be
    // equal. The comparison goes column by column because a level's cells are contiguous only
    // within a column.
    const std::size_t bytes = static_cast<std::size_t>(a.rowCount) * sizeof(int32_t);
    for (int column = 0; column < a.levelField.columns(); ++column)
        if (std::memcmp(columnOf(a, la, column), columnOf(b, lb, column), bytes) != 0)
            return false;
    return true;
}

// The levels 1..levels that side holds otherwise than base.
std::vector<int> changedLevels(const LevelStore& base, const LevelStore& side, int levels) {
    // The list is in ascending order and holds places, not contents. Both stores must have at
    // least the given number of levels.
    std::vector<int> changed;
    for (int level = 1; level <= levels; ++level)
        if (!sameLevel(base, level, side, level))
            changed.push_back(level);
    return changed;
}

// Where side only moved levels: for each of its places 1..levels (index 0 unused) the base
// level it holds. Nothing when a changed place holds no level of base that is free to have
// moved there: side edited a level, or moved none. Levels alike in base are interchangeable,
// so taking the first free one never misses a way to match them all.
std::optional<std::vector<int>> onlyMoved(const LevelStore& base, const LevelStore& side,
                                          const std::vector<int>& changed, int levels) {
    // A single changed level cannot be a move, since its old content would have to turn up at a
    // second changed place.
    if (changed.size() < 2)
        return std::nullopt;
    // Starts with each level at its own place, so unchanged places need no further work. If base
    // is A B C D and side is B C A D, places 1, 2 and 3 changed and the result is 2, 3, 1, 4 for
    // places 1 to 4.
    std::vector<int> from(static_cast<std::size_t>(levels) + 1);
    for (int level = 0; level <= levels; ++level)
        from[static_cast<std::size_t>(level)] = level;
    // Marks base levels already matched. As there are as many candidates as changed places and
    // each is used at most once, a full match is a true rearrangement: no level is lost or
    // doubled. placesOf relies on this.
    std::vector<bool> used(changed.size(), false);
    for (const int place : changed) {
        bool found = false;
        for (std::size_t k = 0; k < changed.size() && !found; ++k) {
            // The candidates are the changed levels alone: a base level whose place is unchanged
            // is still there, so finding it elsewhere as well would be a copy, not a move.
            if (used[k] || changed[k] == place || !sameLevel(side, place, base, changed[k]))
                continue;
            used[k] = true;
            from[static_cast<std::size_t>(place)] = changed[k];
            found = true;
        }
        // One place without a match ends the search, because a partly filled list would make an
        // edited level look moved.
        if (!found)
            return std::nullopt;
    }
    return from;
}

// Whether one of side's changed levels is another level of base as it stands: a sign that
// side moved levels too, besides its edits.
bool looksMoved(const LevelStore& base, const LevelStore& side, const std::vector<int>& changed,
                int levels) {
    // Unlike onlyMoved this searches all of base's levels, including unchanged ones, and one match
    // is enough. A level 3 copied over level 5 therefore counts too, although nothing left its
    // place.
    for (const int place : changed)
        for (int level = 1; level <= levels; ++level)
            if (level != place && sameLevel(side, place, base, level))
                return true;
    return false;
}

// The merged levels, built anew where the levels' count or places change.
class LevelsBuilder {
public:
    // The result takes ours' grid but a field of its own, with room for the new level count. Names
    // and values start as ours', so each place from 1 to levels has to be filled by merge or copy;
    // a place left out would keep ours' name and values beside cells that were never merged.
    LevelsBuilder(const LevelStore& ours, int levels) : levels_(levels) {
        out_.rowCount = ours.rowCount;
        out_.columnCount = ours.columnCount;
        out_.levelField = CellArray(ours.levelField.columns(), levels * ours.rowCount);
        out_.extraValues = ours.extraValues;
        out_.levelNames = ours.levelNames;
    }

    // Level `at` of the result: base's level b, ours' o and theirs' t merged.
    void merge(const LevelStore& base, int b, const LevelStore& ours, int o,
               const LevelStore& theirs, int t, int at) {
        // Works on a copy of the name, since ours must stay unchanged while building: after a move
        // its levels are read at places other than the one being written. The same holds for the
        // values and cells below.
        std::string name = ours.levelName(o);
        if (!mergeItem(base.levelName(b), name, theirs.levelName(t)))
            conflicts_.push_back(
                nameConflict(at, base.levelName(b), ours.levelName(o), theirs.levelName(t)));
        out_.levelName(at) = std::move(name);
        for (int k = 1; k <= kValueCount; ++k) {
            int32_t value = ours.extraValue(o, k);
            // After a failed merge value still holds ours' number, so it serves both as ours in
            // the conflict and as the result.
            if (!mergeItem(base.extraValue(b, k), value, theirs.extraValue(t, k)))
                conflicts_.push_back(
                    valueConflict(at, k, base.extraValue(b, k), value, theirs.extraValue(t, k)));
            out_.extraValue(at, k) = value;
        }
        for (int column = 0; column < out_.levelField.columns(); ++column) {
            const int32_t* bc = columnOf(base, b, column);
            const int32_t* oc = columnOf(ours, o, column);
            const int32_t* tc = columnOf(theirs, t, column);
            int32_t* merged = target(at, column);
            for (int row = 0; row < out_.rowCount; ++row) {
                // The result cell starts as ours' and mergeItem changes it where theirs' change
                // applies. On a conflict ours' cell is thus already in place.
                merged[row] = oc[row];
                if (mergeItem(bc[row], merged[row], tc[row]))
                    continue;
                Conflict conflict;
                // Conflicts name the place in the result, not the one in base, so that they can be
                // found in the merged levelset.
                conflict.level = at;
                conflict.column = column;
                conflict.row = row;
                conflict.base = bc[row];
                conflict.ours = oc[row];
                conflict.theirs = tc[row];
                conflicts_.push_back(conflict);
            }
        }
    }

    // Level `at` of the result: level `level` of from as it stands.
    void copy(const LevelStore& from, int level, int at) {
        // Takes name, values and cells without comparing, for levels that have no counterpart in
        // base. The source needs the same grid as the result but may have another number of
        // levels.
        out_.levelName(at) = from.levelName(level);
        out_.extraValues[static_cast<std::size_t>(at - 1)] =
            from.extraValues[static_cast<std::size_t>(level - 1)];
        const std::size_t bytes = static_cast<std::size_t>(out_.rowCount) * sizeof(int32_t);
        for (int column = 0; column < out_.levelField.columns(); ++column)
            std::memcpy(target(at, column), columnOf(from, level, column), bytes);
    }

    // The result into ours; the conflicts.
    std::vector<Conflict> finish(LevelStore& ours) {
        // The one step in which the builder changes ours, so it comes after the last merge or
        // copy. It moves the field, names and conflicts out, which leaves the builder used up.
        ours.levelField = std::move(out_.levelField);
        ours.extraValues = out_.extraValues;
        ours.levelNames = std::move(out_.levelNames);
        sortConflicts(conflicts_);
        return std::move(conflicts_);
    }

private:
    // The writing counterpart of columnOf. It uses the height of the result, which differs from
    // that of the sources when levels are added or deleted.
    int32_t* target(int level, int column) {
        return out_.levelField.raw().data() +
               static_cast<std::size_t>(column) *
                   static_cast<std::size_t>(out_.levelField.height()) +
               out_.levelBase(level);
    }

    int levels_;
    LevelStore out_;
    std::vector<Conflict> conflicts_;
};

// Notes are optional: with a null pointer the text is dropped and the merge goes on the same way.
void addNote(std::vector<std::string>* notes, std::string note) {
    if (notes != nullptr)
        notes->push_back(std::move(note));
}

// Levels were added or deleted at the end on one side or both.
std::vector<Conflict> mergeCountChange(const LevelStore& base, LevelStore& ours,
                                       const LevelStore& theirs, std::vector<std::string>* notes) {
    const int b = base.maxLevels(), o = ours.maxLevels(), t = theirs.maxLevels();
    const auto sizes = [&] {
        return " (base " + std::to_string(b) + ", ours " + std::to_string(o) + ", theirs " +
               std::to_string(t) + " levels)";
    };
    if ((o < b && t > b) || (o > b && t < b)) {
        const bool oursDeleted = o < b;
        const std::string deleter = oursDeleted ? "ours" : "theirs";
        const std::string adder = oursDeleted ? "theirs" : "ours";
        throw MergeRefused("one side deleted levels at the end and the other added some" + sizes(),
                           {levelsText(std::min(o, t) + 1, b) + ": deleted by " + deleter,
                            levelsText(b + 1, std::max(o, t)) + ": added by " + adder});
    }

    if (o >= b && t >= b) {
        // Added at the end: the common levels merged, then ours' new ones, then theirs'.
        bool sameAdded = o == t;
        for (int level = b + 1; sameAdded && level <= o; ++level)
            sameAdded = sameLevel(ours, level, theirs, level);
        const int count = sameAdded ? o : o + t - b;
        if (count > kLevelLimit)
            throw MergeRefused("both sides added levels at the end, " + std::to_string(count) +
                                   " levels together, more than " + std::to_string(kLevelLimit) +
                                   sizes(),
                               {levelsText(b + 1, o) + ": added by ours",
                                levelsText(b + 1, t) + ": added by theirs"});
        LevelsBuilder builder(ours, count);
        for (int level = 1; level <= b; ++level)
            builder.merge(base, level, ours, level, theirs, level, level);
        for (int level = b + 1; level <= o; ++level)
            builder.copy(ours, level, level);
        if (!sameAdded)
            for (int level = b + 1; level <= t; ++level)
                builder.copy(theirs, level, level + o - b);
        addNote(notes, countChangeNote(b, o, t, sameAdded));
        return builder.finish(ours);
    }

    // Deleted at the end: what one side deleted must be as in base on the other.
    const int count = std::min(o, t);
    std::vector<std::string> changed;
    for (int level = count + 1; level <= b; ++level) {
        if (level <= o && !sameLevel(base, level, ours, level))
            changed.push_back("level " + std::to_string(level) +
                              ": deleted by theirs, changed by ours");
        if (level <= t && !sameLevel(base, level, theirs, level))
            changed.push_back("level " + std::to_string(level) +
                              ": deleted by ours, changed by theirs");
    }
    if (!changed.empty())
        throw MergeRefused("levels deleted at the end on one side were changed on the other" +
                               sizes(),
                           std::move(changed));
    LevelsBuilder builder(ours, count);
    for (int level = 1; level <= count; ++level)
        builder.merge(base, level, ours, level, theirs, level, level);
    addNote(notes, countChangeNote(b, o, t, false));
    return builder.finish(ours);
}

// Where each base level went: its place on a side that moved levels (index 0 unused).
std::vector<int> placesOf(const std::vector<int>& from) {
    // Inverts the list from onlyMoved: 2, 3, 1 (which base level each place holds) becomes 3, 1, 2
    // (where each base level went). This needs each level to occur exactly once; otherwise an
    // entry would stay 0.
    std::vector<int> place(from.size());
    for (std::size_t at = 1; at < from.size(); ++at)
        place[static_cast<std::size_t>(from[at])] = static_cast<int>(at);
    return place;
}

// One side only moved levels; the other (changed) did not, or did more. What it can be
// merged to, or a refusal.
std::vector<Conflict> mergeMove(const LevelStore& base, LevelStore& ours, const LevelStore& theirs,
                                bool oursMoved, const std::vector<int>& from,
                                const std::vector<int>& otherChanged,
                                std::vector<std::string>* notes) {
    const int levels = base.maxLevels();
    const std::string mover = oursMoved ? "ours" : "theirs";
    const std::string editor = oursMoved ? "theirs" : "ours";
    // from answers "what is at this place", as the merge loop needs it; place answers "where did
    // this level go", as the refusal and the notes need it.
    const std::vector<int> place = placesOf(from);
    const LevelStore& other = oursMoved ? theirs : ours;
    // The other side is assumed to have its levels still at base's places. If one of them is
    // really another base level, that assumption fails, and edits would be carried to the wrong
    // level, so the merge is refused with both sides' changes listed.
    if (looksMoved(base, other, otherChanged, levels)) {
        std::vector<std::string> lines;
        for (int level = 1; level <= levels; ++level)
            if (place[static_cast<std::size_t>(level)] != level)
                lines.push_back("level " + std::to_string(level) + ": moved to " +
                                std::to_string(place[static_cast<std::size_t>(level)]) + " by " +
                                mover);
        for (const int level : otherChanged)
            lines.push_back("level " + std::to_string(level) + ": changed by " + editor);
        throw MergeRefused(mover + " moved levels and " + editor +
                               " moved or replaced levels too: not merged by place",
                           std::move(lines));
    }
    LevelsBuilder builder(ours, levels);
    for (int at = 1; at <= levels; ++at) {
        // The mover holds base level was at the new place, while the other side still has it at
        // was. With was = 2 and at = 1, ours having moved, base 2, ours 1 and theirs 2 are merged
        // into level 1, so the other side's edits follow the level to its new place.
        const int was = from[static_cast<std::size_t>(at)];
        if (oursMoved)
            builder.merge(base, was, ours, at, theirs, was, at);
        else
            builder.merge(base, was, ours, was, theirs, at, at);
    }
    // Indexed by base level, which is also the other side's place for it. It serves the notes
    // alone: the edits themselves were taken in the loop above.
    std::vector<bool> edited(static_cast<std::size_t>(levels) + 1, false);
    for (const int level : otherChanged)
        edited[static_cast<std::size_t>(level)] = true;
    for (int level = 1; level <= levels; ++level) {
        const int to = place[static_cast<std::size_t>(level)];
        if (to == level)
            continue;
        addNote(notes, "level " + std::to_string(level) + " moved to " + std::to_string(to) +
                           " by " + mover +
                           (edited[static_cast<std::size_t>(level)]
                                ? "; " + editor + "' changes to it taken there"
                                : ""));
    }
    return builder.finish(ours);
}

// Both sides moved levels, not alike.
[[noreturn]] void refuseTwoMoves(const std::vector<int>& oursFrom,
                                 const std::vector<int>& theirsFrom) {
    // Compares by level rather than by place, as the message tells where each level went. A level
    // is listed if either side moved it, even when both moved it to the same place, so that the
    // whole rearrangement can be read.
    const std::vector<int> o = placesOf(oursFrom), t = placesOf(theirsFrom);
    std::vector<std::string> lines;
    const auto where = [](int to, int level) {
        return to == level ? std::string("left in place") : "moved to " + std::to_string(to);
    };
    for (std::size_t level = 1; level < o.size(); ++level)
        if (o[level] != static_cast<int>(level) || t[level] != static_cast<int>(level))
            lines.push_back("level " + std::to_string(level) + ": " +
                            where(o[level], static_cast<int>(level)) + " by ours, " +
                            where(t[level], static_cast<int>(level)) + " by theirs");
    throw MergeRefused("both sides moved levels, to different places: not merged by place",
                       std::move(lines));
}

} // namespace

std::string countChangeNote(int b, int o, int t, bool sameAdded) {
    if (o >= b && t >= b) {
        if (sameAdded)
            return levelsText(b + 1, o) + " added at the end alike by both sides, taken once";
        const int count = o + t - b;
        if (o > b && t > b)
            return "both sides added levels at the end: ours' as " + levelsText(b + 1, o) +
                   ", then theirs' as " + levelsText(o + 1, count) + "; " + countText(count) +
                   " now";
        return levelsText(b + 1, count) + " added at the end by " + (o > b ? "ours" : "theirs") +
               "; " + countText(count) + " now";
    }
    const int count = std::min(o, t);
    const std::string by = o == t ? "both sides" : o < t ? "ours" : "theirs";
    return levelsText(count + 1, b) + " deleted at the end by " + by + "; " + countText(count) +
           " now";
}

std::vector<Conflict> mergeLevelsets(const LevelStore& base, LevelStore& ours,
                                     const LevelStore& theirs, std::vector<std::string>* notes) {
    // Differing grids are refused at once, since the same row and column would not mean the same
    // cell. Ours and theirs are compared first; the second check can then speak of a base that
    // differs from both.
    const LevelsetSize b = sizeOf(base), o = sizeOf(ours), t = sizeOf(theirs);
    const auto grid = [](const LevelsetSize& size) { return std::pair(size.columns, size.rows); };
    if (grid(o) != grid(t))
        throw MergeRefused("ours and theirs differ in size (" + sizeText(o) + " / " + sizeText(t) +
                           "): levels are merged by position");
    if (grid(b) != grid(o))
        throw MergeRefused("the base differs in size from both sides (" + sizeText(b) + " / " +
                           sizeText(o) + "): levels are merged by position");
    // The grids are equal from here on, so a difference in size is one in the level count. Below
    // this point all three have o.levels levels.
    if (!(b == o) || !(b == t))
        return mergeCountChange(base, ours, theirs, notes);

    // Moved levels: looked for only where both sides changed levels, one of them at least two
    // (a move changes two places at least); a side that changed nothing is merged by place
    // anyway.
    const std::vector<int> oursChanged = changedLevels(base, ours, o.levels);
    if (!oursChanged.empty()) {
        const std::vector<int> theirsChanged = changedLevels(base, theirs, o.levels);
        if (!theirsChanged.empty() && (oursChanged.size() > 1 || theirsChanged.size() > 1)) {
            // Each side is tested on its own against base. Two equal moves need no special
            // treatment: ours and theirs then hold the same levels at the same places, and the
            // merge by place below finds them alike. If neither side is a pure move, that merge is
            // used too.
            const auto oursFrom = onlyMoved(base, ours, oursChanged, o.levels);
            const auto theirsFrom = onlyMoved(base, theirs, theirsChanged, o.levels);
            if (oursFrom && theirsFrom) {
                if (*oursFrom != *theirsFrom)
                    refuseTwoMoves(*oursFrom, *theirsFrom);
            } else if (oursFrom) {
                // The first list describes the side that moved, the second the changed places of
                // the other one; the flag says which side is which, and the two must not be
                // swapped.
                return mergeMove(base, ours, theirs, true, *oursFrom, theirsChanged, notes);
            } else if (theirsFrom) {
                return mergeMove(base, ours, theirs, false, *theirsFrom, oursChanged, notes);
            }
        }
    }

    // From here on ours is changed directly, with no builder between, as each level is merged with
    // those of the same number. No refusal can follow, so ours is not left half merged by one.
    std::vector<Conflict> conflicts;
    for (int level = 1; level <= o.levels; ++level) {
        // A conflict leaves ours in place.
        std::string& name = ours.levelName(level);
        if (!mergeItem(base.levelName(level), name, theirs.levelName(level)))
            conflicts.push_back(
                nameConflict(level, base.levelName(level), name, theirs.levelName(level)));
        for (int k = 1; k <= kValueCount; ++k) {
            // A reference, so that mergeItem writes the merged number into ours itself.
            int32_t& value = ours.extraValue(level, k);
            if (!mergeItem(base.extraValue(level, k), value, theirs.extraValue(level, k)))
                conflicts.push_back(valueConflict(level, k, base.extraValue(level, k), value,
                                                  theirs.extraValue(level, k)));
        }
    }

    // Cells are merged in one pass over the whole field, which meets a column of every level
    // before the next column. Their conflicts therefore come out with the levels mixed, and the
    // sort below brings each level's name, values and cells together.
    std::vector<Conflict> cells;
    mergeCells(base, ours, theirs, cells);
    conflicts.insert(conflicts.end(), cells.begin(), cells.end());
    sortConflicts(conflicts);
    return conflicts;
}

// Orders by level, then by kind in the order Place declares them, then by value number, then by
// row and column, so cells read like text. LevelsBuilder::finish and mergeLevelsets both end with
// it, which gives the same order whichever way the merge went.
void sortConflicts(std::vector<Conflict>& conflicts) {
    std::stable_sort(conflicts.begin(), conflicts.end(), [](const Conflict& x, const Conflict& y) {
        if (x.level != y.level)
            return x.level < y.level;
        if (x.place != y.place)
            return x.place < y.place;
        if (x.value != y.value)
            return x.value < y.value;
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
}

// Makes one line per conflict, starting with the level. Numbers appear as stored: levels from 1,
// columns and rows from 0.
std::string conflictLine(const Conflict& c) {
    std::string line = "level " + std::to_string(c.level) + ", ";
    switch (c.place) {
    case Conflict::Place::Name:
        // Escaped (store/Escape.h): a name may hold a line feed that would forge a line.
        return line + "name: base \"" + escapeAnsiText(c.baseName) + "\", ours \"" +
               escapeAnsiText(c.oursName) + "\", theirs \"" + escapeAnsiText(c.theirsName) + "\"";
    case Conflict::Place::Value:
        // Values are shown as plain numbers behind their label, whereas cells below are shown by
        // name.
        return line + valueLabel(c.value) + ": base " + std::to_string(c.base) + ", ours " +
               std::to_string(c.ours) + ", theirs " + std::to_string(c.theirs);
    case Conflict::Place::Cell:
        break;
    }
    // Cells are handled after the switch, so the function returns a line on this path as well.
    return line + "column " + std::to_string(c.column) + ", row " + std::to_string(c.row) +
           ": base " + cellName(c.base) + ", ours " + cellName(c.ours) + ", theirs " +
           cellName(c.theirs);
}

} // namespace brakkel
