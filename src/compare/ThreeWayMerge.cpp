#include "compare/ThreeWayMerge.h"

#include "compare/ItemNames.h"
#include "compare/LevelsetDiff.h"
#include "compare/ValueNames.h"
#include "store/Ansi.h"
#include "store/Escape.h"

#include <algorithm>
#include <cstring>

namespace brakkel {

namespace {

std::string sizeText(const LevelsetSize& size) {
    return std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", " +
           std::to_string(size.levels) + " levels";
}

void mergeCells(const LevelStore& base, LevelStore& ours, const LevelStore& theirs,
                std::vector<Conflict>& cellConflicts) {
    // The three fields have the same layout: one pass over them, column after column.
    const std::span<const int32_t> b = base.levelField.raw();
    const std::span<int32_t> o = ours.levelField.raw();
    const std::span<const int32_t> t = theirs.levelField.raw();
    const std::size_t height = static_cast<std::size_t>(ours.levelField.height());
    constexpr std::size_t kBlock = 1024;
    for (std::size_t start = 0; start < o.size(); start += kBlock) {
        const std::size_t end = std::min(o.size(), start + kBlock);
        const std::size_t bytes = (end - start) * sizeof(int32_t);
        // Most of a levelset is the same in all three or changed on one side only.
        if (std::memcmp(&t[start], &b[start], bytes) == 0)
            continue;
        for (std::size_t i = start; i < end; ++i) {
            if (mergeItem(b[i], o[i], t[i]))
                continue;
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

std::vector<Conflict> mergeLevelsets(const LevelStore& base, LevelStore& ours,
                                     const LevelStore& theirs) {
    const LevelsetSize b = sizeOf(base), o = sizeOf(ours), t = sizeOf(theirs);
    if (!(o == t))
        throw MergeRefused("ours and theirs differ in size (" + sizeText(o) + " / " + sizeText(t) +
                           "): levels are merged by position");
    if (!(b == o))
        throw MergeRefused("the base differs in size from both sides (" + sizeText(b) + " / " +
                           sizeText(o) + "): levels are merged by position");

    std::vector<Conflict> conflicts;
    for (int level = 1; level <= o.levels; ++level) {
        std::string& name = ours.levelName(level);
        if (!mergeItem(base.levelName(level), name, theirs.levelName(level))) {
            Conflict conflict;
            conflict.level = level;
            conflict.place = Conflict::Place::Name;
            conflict.baseName = base.levelName(level);
            conflict.oursName = name;
            conflict.theirsName = theirs.levelName(level);
            conflicts.push_back(std::move(conflict));
        }
        for (int k = 1; k <= kValueCount; ++k) {
            int32_t& value = ours.extraValue(level, k);
            if (mergeItem(base.extraValue(level, k), value, theirs.extraValue(level, k)))
                continue;
            Conflict conflict;
            conflict.level = level;
            conflict.place = Conflict::Place::Value;
            conflict.value = k;
            conflict.base = base.extraValue(level, k);
            conflict.ours = value;
            conflict.theirs = theirs.extraValue(level, k);
            conflicts.push_back(std::move(conflict));
        }
    }

    std::vector<Conflict> cells;
    mergeCells(base, ours, theirs, cells);
    conflicts.insert(conflicts.end(), cells.begin(), cells.end());
    sortConflicts(conflicts);
    return conflicts;
}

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

std::string conflictLine(const Conflict& c) {
    std::string line = "level " + std::to_string(c.level) + ", ";
    switch (c.place) {
    case Conflict::Place::Name:
        // Escaped (store/Escape.h): a name may hold a line feed that would forge a line.
        return line + "name: base \"" + escapeAnsiText(c.baseName) + "\", ours \"" +
               escapeAnsiText(c.oursName) + "\", theirs \"" + escapeAnsiText(c.theirsName) + "\"";
    case Conflict::Place::Value:
        return line + valueLabel(c.value) + ": base " + std::to_string(c.base) + ", ours " +
               std::to_string(c.ours) + ", theirs " + std::to_string(c.theirs);
    case Conflict::Place::Cell:
        break;
    }
    return line + "column " + std::to_string(c.column) + ", row " + std::to_string(c.row) +
           ": base " + cellName(c.base) + ", ours " + cellName(c.ours) + ", theirs " +
           cellName(c.theirs);
}

} // namespace brakkel
