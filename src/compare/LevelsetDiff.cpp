/*
 * Compares two level stores over the grid and the levels both have, and writes the result as text.
 * diffLevelsets takes both sizes first, since the overlap bounds everything after it, then
 * compares name, stored values and cells of each common level and keeps a LevelChange only where
 * something differs. diffReport and diffStat work from the finished LevelsetDiff alone, without
 * the stores, and both begin with sizeLines.
 */
#include "compare/LevelsetDiff.h"

#include "compare/ItemNames.h"
#include "compare/ValueNames.h"
#include "store/Escape.h"

#include <algorithm>
#include <cstring>

namespace brakkel {

namespace {

// One column of one level: rowCount cells that lie one after another in the level field.
const int32_t* columnOfLevel(const LevelStore& store, int level, int column) {
    // The field is stored column by column, and levelBase gives the level's offset within a
    // column. With a height of 100 and a levelBase of 20, column 3 of the level starts at 320. The
    // height is the store's own, so two stores of different grids can each be addressed correctly.
    const CellArray& field = store.levelField;
    return field.raw().data() + static_cast<std::size_t>(column) * field.height() +
           store.levelBase(level);
}

void diffCells(const LevelStore& before, const LevelStore& after, int level,
               const LevelsetSize& overlap, std::vector<CellChange>& out) {
    // Only the rows both levels have are compared, so memcmp stays within the shorter of the two
    // columns.
    const std::size_t bytes = static_cast<std::size_t>(overlap.rows) * sizeof(int32_t);
    for (int column = 0; column < overlap.columns; ++column) {
        const int32_t* a = columnOfLevel(before, level, column);
        const int32_t* b = columnOfLevel(after, level, column);
        // Nearly every column of a real change is the same on both sides.
        if (std::memcmp(a, b, bytes) == 0)
            continue;
        for (int row = 0; row < overlap.rows; ++row)
            if (a[row] != b[row])
                out.push_back({column, row, a[row], b[row]});
    }
    // The changes were collected column by column, but LevelChange::cells promises row order: (0,
    // 5) and (1, 2), given as column and row, become (1, 2) and (0, 5). Each cell occurs once, so
    // no two compare equal and the order is fully determined.
    std::sort(out.begin(), out.end(), [](const CellChange& x, const CellChange& y) {
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
}

// valuesChanged counts stored numbers that differ, while settings lists what namedValues shows for
// them, so the two need not agree in number.
void diffValues(const LevelValues& a, const LevelValues& b, LevelChange& change) {
    for (std::size_t k = 0; k < a.size(); ++k)
        change.valuesChanged += a[k] != b[k];
    if (change.valuesChanged == 0)
        return;
    for (const ValueGroup& group : valueGroups()) {
        bool differs = false;
        // A group's first and last are value numbers counted from 1, hence the k - 1 for the
        // index.
        for (int k = group.first; k <= group.last; ++k)
            differs |= a[static_cast<std::size_t>(k - 1)] != b[static_cast<std::size_t>(k - 1)];
        if (!differs)
            continue;
        const std::vector<NamedValue> was = namedValues(a, group);
        const std::vector<NamedValue> is = namedValues(b, group);
        bool sameNames = was.size() == is.size();
        // The sizes are compared before the names, so is[i] exists for every i the loop reaches.
        for (std::size_t i = 0; sameNames && i < was.size(); ++i)
            sameNames = was[i].name == is[i].name;
        if (sameNames) {
            for (std::size_t i = 0; i < was.size(); ++i)
                if (was[i].text != is[i].text)
                    change.settings.push_back({was[i].name, was[i].text, is[i].text});
            continue;
        }
        // One side holds a setting the other cannot show: the raw numbers.
        for (int k = group.first; k <= group.last; ++k) {
            const int32_t x = a[static_cast<std::size_t>(k - 1)];
            const int32_t y = b[static_cast<std::size_t>(k - 1)];
            // If value 9 goes from 8 to 3, this adds "value 9" with "8" and "3"; equal numbers in
            // the group are left out.
            if (x != y)
                change.settings.push_back(
                    {"value " + std::to_string(k), std::to_string(x), std::to_string(y)});
        }
    }
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Names are printed escaped (store/Escape.h): a name may hold anything.
std::string quoted(const std::string& ansiName) {
    return "\"" + escapeAnsiText(ansiName) + "\"";
}

// Gives an empty text when the sizes match, so callers can put it in front of their output without
// asking. Grid and level count are reported independently of each other.
std::string sizeLines(const LevelsetDiff& diff) {
    std::string out;
    const LevelsetSize& a = diff.before;
    const LevelsetSize& b = diff.after;
    const LevelsetSize o = diff.overlap();
    if (a.columns != b.columns || a.rows != b.rows)
        out += "grid: " + std::to_string(a.columns) + " x " + std::to_string(a.rows) + " → " +
               std::to_string(b.columns) + " x " + std::to_string(b.rows) +
               "; compared where they overlap (" + std::to_string(o.columns) + " x " +
               std::to_string(o.rows) + ")\n";
    if (a.levels != b.levels)
        out += "levels: " + std::to_string(a.levels) + " → " + std::to_string(b.levels) +
               "; compared where they overlap (levels 1.." + std::to_string(o.levels) + ")\n";
    return out;
}

} // namespace

LevelsetSize sizeOf(const LevelStore& store) {
    return {store.columnCount, store.rowCount, store.maxLevels()};
}

// Each dimension takes its own minimum, so the overlap can be smaller than both levelsets: 20 x 12
// and 16 x 14 share 16 x 12.
LevelsetSize LevelsetDiff::overlap() const {
    return {std::min(before.columns, after.columns), std::min(before.rows, after.rows),
            std::min(before.levels, after.levels)};
}

LevelsetDiff diffLevelsets(const LevelStore& before, const LevelStore& after) {
    LevelsetDiff diff;
    diff.before = sizeOf(before);
    diff.after = sizeOf(after);
    // overlap() reads before and after, so both must be set by now.
    const LevelsetSize overlap = diff.overlap();
    for (int level = 1; level <= overlap.levels; ++level) {
        LevelChange change;
        change.level = level;
        if (before.levelName(level) != after.levelName(level)) {
            change.nameChanged = true;
            change.nameBefore = before.levelName(level);
            change.nameAfter = after.levelName(level);
        }
        // Levels count from 1 but extraValues from 0, so level 1 uses index 0.
        diffValues(before.extraValues[static_cast<std::size_t>(level - 1)],
                   after.extraValues[static_cast<std::size_t>(level - 1)], change);
        diffCells(before, after, level, overlap, change.cells);
        // The test is on valuesChanged, not on settings, so a level whose numbers differ is kept
        // whatever its settings show. identical() relies on unchanged levels being left out.
        if (change.nameChanged || change.valuesChanged > 0 || !change.cells.empty())
            diff.levels.push_back(std::move(change));
    }
    return diff;
}

std::string diffReport(const LevelsetDiff& diff) {
    std::string out = sizeLines(diff);
    for (const LevelChange& change : diff.levels) {
        const std::string level = "level " + std::to_string(change.level) + ", ";
        if (change.nameChanged)
            out += level + "name: " + quoted(change.nameBefore) + " → " + quoted(change.nameAfter) +
                   "\n";
        for (const SettingChange& setting : change.settings)
            out += level + setting.name + ": " + setting.before + " → " + setting.after + "\n";
        for (const CellChange& cell : change.cells)
            out += level + "column " + std::to_string(cell.column) + ", row " +
                   std::to_string(cell.row) + ": " + cellName(cell.before) + " → " +
                   cellName(cell.after) + "\n";
    }
    return out;
}

std::string diffStat(const LevelsetDiff& diff) {
    std::string out = sizeLines(diff);
    std::size_t names = 0, values = 0, cells = 0;
    // Parts with a count of zero are left out: 0, 1 and 12 give "1 value, 12 cells". A level in
    // the diff has at least one count above zero, so its line is never blank after the colon.
    const auto counts = [](std::size_t n, std::size_t v, std::size_t c) {
        std::string text;
        const auto add = [&text](const std::string& part) {
            text += (text.empty() ? "" : ", ") + part;
        };
        if (n)
            add(counted(n, "name", "names"));
        if (v)
            add(counted(v, "value", "values"));
        if (c)
            add(counted(c, "cell", "cells"));
        return text;
    };
    for (const LevelChange& change : diff.levels) {
        const std::size_t v = static_cast<std::size_t>(change.valuesChanged);
        out += "level " + std::to_string(change.level) + ": " +
               counts(change.nameChanged, v, change.cells.size()) + "\n";
        // The bool adds 1 for a changed name and 0 otherwise.
        names += change.nameChanged;
        values += v;
        cells += change.cells.size();
    }
    // Without changed levels there is no sum, so two identical levelsets give an empty text and a
    // mere difference in size gives only the size lines.
    if (!diff.levels.empty())
        out += counted(diff.levels.size(), "level", "levels") +
               " changed: " + counts(names, values, cells) + "\n";
    return out;
}

} // namespace brakkel
