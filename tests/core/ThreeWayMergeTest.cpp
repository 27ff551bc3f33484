#include "compare/ThreeWayMerge.h"
#include "EditingFixture.h"
#include "compare/ConflictMarks.h"
#include "compare/ItemNames.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace brakkel;
using brakkel::testing::smallStore;

namespace {

using Edit = std::function<void(LevelStore&)>;

// Three levels of 4 x 3 cells, every level with a name, a ladder and the editor's values.
LevelStore baseLevelset() {
    LevelStore store = smallStore(4, 3, 3);
    for (int level = 1; level <= 3; ++level) {
        store.levelName(level) = "Level " + std::to_string(level);
        store.cell(level, 0, 2) = 4;
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = 1000 + k;
        store.extraValue(level, 7) = 0;
    }
    return store;
}

Edit cell(int level, int column, int row, int32_t value) {
    return [=](LevelStore& s) { s.cell(level, column, row) = value; };
}
Edit value(int level, int k, int32_t v) {
    return [=](LevelStore& s) { s.extraValue(level, k) = v; };
}
Edit name(int level, const char* text) {
    return [=](LevelStore& s) { s.levelName(level) = text; };
}
Edit everyCell(int32_t v) {
    return [=](LevelStore& s) {
        for (int32_t& c : s.levelField.raw())
            c = v;
    };
}

void apply(LevelStore& store, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits)
        edit(store);
}

void expectSameLevelset(const LevelStore& actual, const LevelStore& expected) {
    EXPECT_EQ(actual.levelField, expected.levelField);
    EXPECT_EQ(actual.extraValues, expected.extraValues);
    EXPECT_EQ(actual.levelNames, expected.levelNames);
}

} // namespace

TEST(ThreeWayMerge, MergesByLevelNameValueAndCell) {
    struct Case {
        const char* what;
        std::vector<Edit> ours, theirs;
        std::vector<Edit> merged; // the result, as edits of the base
        std::vector<std::string> conflicts;
    } cases[] = {
        {"a cell changed on their side only", {}, {cell(2, 1, 1, 300)}, {cell(2, 1, 1, 300)}, {}},
        {"a cell changed on our side only", {cell(2, 1, 1, 300)}, {}, {cell(2, 1, 1, 300)}, {}},
        {"a value and a name on one side each",
         {value(1, 7, 3)},
         {name(3, "Neu")},
         {value(1, 7, 3), name(3, "Neu")},
         {}},
        {"different levels on the two sides",
         {cell(1, 0, 0, 1000), cell(1, 3, 2, 2)},
         {cell(3, 2, 1, 700), value(3, 10, 1005)},
         {cell(1, 0, 0, 1000), cell(1, 3, 2, 2), cell(3, 2, 1, 700), value(3, 10, 1005)},
         {}},
        {"different cells of one level",
         {cell(2, 0, 0, 300)},
         {cell(2, 1, 0, 400)},
         {cell(2, 0, 0, 300), cell(2, 1, 0, 400)},
         {}},
        {"the same change on both sides is taken once",
         {cell(2, 1, 1, 300), name(2, "Beide"), value(2, 5, 2424)},
         {cell(2, 1, 1, 300), name(2, "Beide"), value(2, 5, 2424)},
         {cell(2, 1, 1, 300), name(2, "Beide"), value(2, 5, 2424)},
         {}},
        {"every level changed on one side", {}, {everyCell(1)}, {everyCell(1)}, {}},
        {"a cell changed differently: ours kept",
         {cell(2, 1, 1, 300)},
         {cell(2, 1, 1, 400)},
         {cell(2, 1, 1, 300)},
         {"level 2, column 1, row 1: base empty, ours donut, theirs goal"}},
        {"a cell emptied on one side and changed on the other",
         {cell(1, 0, 2, 0)},
         {cell(1, 0, 2, 304)},
         {cell(1, 0, 2, 0)},
         {"level 1, column 0, row 2: base ladder, ours empty, theirs donut in front of a ladder"}},
        {"a name changed differently",
         {name(1, "Anfang")},
         {name(1, "Beginn")},
         {name(1, "Anfang")},
         {"level 1, name: base \"Level 1\", ours \"Anfang\", theirs \"Beginn\""}},
        {"a value changed differently",
         {value(3, 7, 3)},
         {value(3, 7, 5)},
         {value(3, 7, 3)},
         {"level 3, value 7 (Music): base 0, ours 3, theirs 5"}},
        {"conflicts in level order, then name, values, cells in reading order",
         {cell(3, 3, 0, 300), cell(3, 0, 1, 300), value(3, 2, 1), name(3, "x"), cell(1, 1, 1, 2)},
         {cell(3, 3, 0, 400), cell(3, 0, 1, 1), value(3, 2, 2), name(3, "y"), cell(1, 1, 1, 1)},
         {cell(3, 3, 0, 300), cell(3, 0, 1, 300), value(3, 2, 1), name(3, "x"), cell(1, 1, 1, 2)},
         {"level 1, column 1, row 1: base empty, ours hard platform, theirs weak platform",
          "level 3, name: base \"Level 3\", ours \"x\", theirs \"y\"",
          "level 3, value 2: base 1002, ours 1, theirs 2",
          "level 3, column 3, row 0: base empty, ours donut, theirs goal",
          "level 3, column 0, row 1: base empty, ours donut, theirs weak platform"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelStore base = baseLevelset();
        LevelStore ours = baseLevelset();
        LevelStore theirs = baseLevelset();
        LevelStore expected = baseLevelset();
        apply(ours, c.ours);
        apply(theirs, c.theirs);
        apply(expected, c.merged);

        const std::vector<Conflict> conflicts = mergeLevelsets(base, ours, theirs);
        expectSameLevelset(ours, expected);
        std::vector<std::string> lines;
        for (const Conflict& conflict : conflicts)
            lines.push_back(conflictLine(conflict));
        EXPECT_EQ(lines, c.conflicts);
    }
}

TEST(ThreeWayMerge, RefusesLevelsetsOfDifferentSizes) {
    const struct {
        const char* what;
        int baseColumns, baseLevels, oursColumns, oursLevels, theirsColumns, theirsLevels;
    } cases[] = {
        {"their grid is wider", 4, 3, 4, 3, 5, 3},
        {"they added levels", 4, 3, 4, 3, 4, 4},
        {"both changed the grid alike, the base is older", 4, 3, 5, 3, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelStore base = smallStore(c.baseColumns, 3, c.baseLevels);
        LevelStore ours = smallStore(c.oursColumns, 3, c.oursLevels);
        ours.cell(1, 0, 0) = 300;
        LevelStore theirs = smallStore(c.theirsColumns, 3, c.theirsLevels);
        theirs.cell(1, 1, 0) = 400;
        EXPECT_THROW(mergeLevelsets(base, ours, theirs), MergeRefused);
        EXPECT_EQ(ours.cell(1, 1, 0), 0) << "ours is left as it was";
    }
}

TEST(ConflictMarks, ReadsTheLevelsAndCellsOfAConflictsFile) {
    Conflict cellConflict;
    cellConflict.level = 12;
    cellConflict.column = 7;
    cellConflict.row = 23;
    cellConflict.base = 4;
    cellConflict.ours = 304;
    cellConflict.theirs = 9999;
    Conflict valueConflict;
    valueConflict.level = 3;
    valueConflict.place = Conflict::Place::Value;
    valueConflict.value = 5;
    Conflict nameConflict;
    nameConflict.level = 12;
    nameConflict.place = Conflict::Place::Name;
    nameConflict.oursName = "level 99, column 1, row 1: not a place";

    const std::string text = conflictLine(cellConflict) + "\n" + conflictLine(valueConflict) +
                             "\r\n\nresolved by hand: level 4\nlevel x, column 1, row 2: ?\n" +
                             conflictLine(nameConflict);
    ConflictMarks expected;
    expected.levels[12] = {{7, 23}};
    expected.levels[3] = {};
    EXPECT_EQ(readConflictMarks(text), expected);
    EXPECT_TRUE(readConflictMarks("").empty());
}

// Fed in pieces as a file is read, at every place a piece can end, the marks are those of the
// whole text; a line of any length keeps only its start.
TEST(ConflictMarks, ReadInPiecesGivesTheMarksOfTheWholeText) {
    Conflict nameConflict;
    nameConflict.level = 4;
    nameConflict.place = Conflict::Place::Name;
    nameConflict.oursName = std::string(100000, 'x') + "\nlevel 9, column 1, row 1: inside";
    const std::string text = "level 2, column 3, row 4: base empty, ours donut, theirs goal\r\n" +
                             conflictLine(nameConflict) +
                             "\nlevel 7, column 99, row 0: base ladder, ours goal, theirs donut";
    const ConflictMarks whole = readConflictMarks(text);
    ASSERT_EQ(whole.levels.size(), 4u); // 2, 4, 9 (the line feed in the name) and 7
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, std::size_t{4096}}) {
        ConflictMarksReader reader;
        for (std::size_t at = 0; at < text.size(); at += piece)
            reader.feed(std::string_view(text).substr(at, piece));
        EXPECT_EQ(reader.finish(), whole) << piece;
    }
}

// The bound of a conflicts file: no cell line of the largest levelset is longer than the
// line the bound allows, whatever the values (names of items, or numbers).
TEST(ConflictMarks, NoCellLineIsLongerThanTheBoundAllows) {
    std::vector<int32_t> values = {std::numeric_limits<int32_t>::min(), -1, 65535,
                                   std::numeric_limits<int32_t>::max()};
    for (int32_t v = 0; v <= 1008; ++v)
        values.push_back(v);
    std::string longestName;
    for (int32_t v : values)
        if (cellName(v).size() > longestName.size())
            longestName = cellName(v);
    Conflict c;
    c.level = 500;
    c.column = 99;
    c.row = 99;
    for (int32_t v : values)
        if (cellName(v) == longestName)
            c.base = c.ours = c.theirs = v;
    EXPECT_LE(conflictLine(c).size() + 1, kLongestCellConflictLine) << conflictLine(c);
    EXPECT_EQ(kLargestConflictsFile, 1000000000u);
}
