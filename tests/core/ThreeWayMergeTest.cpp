/*
 * Builds an ours and a theirs store by applying small edits to the same base, merges them, and
 * compares the result with a third store edited the way the merge should turn out.
 * mergeLevelsets() works in place: ours takes the result, the returned conflicts tell where ours
 * was kept against a different change, and notes tell how levels were added, deleted or moved.
 * What cannot be matched level by level ends in MergeRefused with ours as it was. The later tests
 * read the lines of conflictLine() back, whole or in pieces, and so hold writer and reader
 * together.
 */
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
        // Values follow their index, so a value taken from the wrong place shows: value 2 is 1002,
        // as one of the expected conflict lines says. Value 7 is set to 0 afterwards.
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = 1000 + k;
        store.extraValue(level, 7) = 0;
    }
    return store;
}

// Returns the change instead of making it, so that a table row can apply it to ours, theirs or the
// expected store. The arguments are captured by value as they are gone by then.
Edit cell(int level, int column, int row, int32_t value) {
    return [=](LevelStore& s) { s.cell(level, column, row) = value; };
}
Edit value(int level, int k, int32_t v) {
    return [=](LevelStore& s) { s.extraValue(level, k) = v; };
}
// Only the pointer is captured, so the text must outlive the edit; the string literals used here
// do.
Edit name(int level, const char* text) {
    return [=](LevelStore& s) { s.levelName(level) = text; };
}
Edit everyCell(int32_t v) {
    return [=](LevelStore& s) {
        for (int32_t& c : s.levelField.raw())
            c = v;
    };
}

// Edits run in list order. That matters once an edit adds, deletes or moves levels: the level
// numbers in later edits then mean the new order.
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
    // In the expected lines a cell value is spelled out as items: 300 is a donut, 400 a goal, and
    // 304 a donut (300) in front of a ladder (4).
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

        // ours is input and output here; where both sides changed a place differently it keeps its
        // own value and the place is returned as a conflict.
        const std::vector<Conflict> conflicts = mergeLevelsets(base, ours, theirs);
        expectSameLevelset(ours, expected);
        std::vector<std::string> lines;
        for (const Conflict& conflict : conflicts)
            lines.push_back(conflictLine(conflict));
        // The order is compared too: by level, then name, values and cells row by row. So column
        // 3, row 0 comes before column 0, row 1.
        EXPECT_EQ(lines, c.conflicts);
    }
}

namespace {

// The levels of a store in a new order: order[i] is the level that becomes level i + 1, 0 a
// new level, empty but for its name "neu".
LevelStore reorder(const LevelStore& s, const std::vector<int>& order) {
    // The new store has one level for each entry of order and takes over names, values and cells;
    // an entry may repeat, which copies that level again. With {2, 3, 1} the old level 1 becomes
    // level 3.
    LevelStore out = smallStore(s.columnCount, s.rowCount, static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int at = static_cast<int>(i) + 1, from = order[i];
        if (from == 0) {
            out.levelName(at) = "neu";
            continue;
        }
        out.levelName(at) = s.levelName(from);
        for (int k = 1; k <= kValueCount; ++k)
            out.extraValue(at, k) = s.extraValue(from, k);
        for (int column = 0; column < s.columnCount; ++column)
            for (int row = 0; row < s.rowCount; ++row)
                out.cell(at, column, row) = s.cell(from, column, row);
    }
    return out;
}

// Gives {1, 2, 3} for three levels, the order that changes nothing; the edits below alter it and
// hand it to reorder().
std::vector<int> levelsOf(const LevelStore& s) {
    std::vector<int> order;
    for (int level = 1; level <= s.maxLevels(); ++level)
        order.push_back(level);
    return order;
}

// "Add a level at the end", with a name and a cell of its own.
Edit addLevel(const char* name, int32_t cell) {
    // The new level is set after the reorder, since only then does maxLevels() name it: with three
    // levels before, that is level 4. The parameters hide the edits called name and cell inside
    // this function.
    return [=](LevelStore& s) {
        std::vector<int> order = levelsOf(s);
        order.push_back(0);
        s = reorder(s, order);
        s.levelName(s.maxLevels()) = name;
        s.cell(s.maxLevels(), 1, 1) = cell;
    };
}
Edit deleteLast() {
    return [](LevelStore& s) {
        std::vector<int> order = levelsOf(s);
        order.pop_back();
        s = reorder(s, order);
    };
}
// The overview's drag: level `from` is taken out and put in at place `to`.
Edit drag(int from, int to) {
    // The level is taken out before it is put in, so "to" is its place in the finished order:
    // drag(1, 3) turns {1, 2, 3} into {2, 3} and then {2, 3, 1}. The shift by one goes from level
    // numbers to vector positions.
    return [=](LevelStore& s) {
        std::vector<int> order = levelsOf(s);
        order.erase(order.begin() + (from - 1));
        order.insert(order.begin() + (to - 1), from);
        s = reorder(s, order);
    };
}

std::vector<std::string> conflictLines(const std::vector<Conflict>& conflicts) {
    std::vector<std::string> lines;
    for (const Conflict& conflict : conflicts)
        lines.push_back(conflictLine(conflict));
    return lines;
}

} // namespace

TEST(ThreeWayMerge, MergesLevelsAddedDeletedAtTheEndOrMoved) {
    // Edits after a drag use the new numbers. When ours drags level 1 to 3, old level 2 is level
    // 1, so theirs' new name for level 2 is expected on level 1 and the cell set in level 1 on
    // level 3.
    struct Case {
        const char* what;
        std::vector<Edit> ours, theirs;
        std::vector<Edit> merged; // the result, as edits of the base
        // A drag made alike by both sides, or by one side with no other change, gives no note.
        // Levels added at the end are noted even when both sides added the very same one.
        std::vector<std::string> notes, conflicts;
    } cases[] = {
        {"theirs added a level, ours edited level 3",
         {cell(3, 1, 1, 300)},
         {addLevel("Vier", 400)},
         {cell(3, 1, 1, 300), addLevel("Vier", 400)},
         {"level 4 added at the end by theirs; 4 levels now"},
         {}},
        {"ours added two levels, theirs edited level 1",
         {addLevel("A", 2), addLevel("B", 3)},
         {name(1, "Eins")},
         {name(1, "Eins"), addLevel("A", 2), addLevel("B", 3)},
         {"levels 4 to 5 added at the end by ours; 5 levels now"},
         {}},
        {"both added: ours' first, then theirs'",
         {addLevel("A", 2), cell(1, 0, 0, 1)},
         {addLevel("B", 3), addLevel("C", 4)},
         {cell(1, 0, 0, 1), addLevel("A", 2), addLevel("B", 3), addLevel("C", 4)},
         {"both sides added levels at the end: ours' as level 4, then theirs' as levels 5 to 6; "
          "6 levels now"},
         {}},
        {"both added the very same level: taken once",
         {addLevel("A", 2)},
         {addLevel("A", 2)},
         {addLevel("A", 2)},
         {"level 4 added at the end alike by both sides, taken once"},
         {}},
        {"a conflict in an old level while levels were added",
         {cell(2, 1, 1, 300), addLevel("A", 2)},
         {cell(2, 1, 1, 400)},
         {cell(2, 1, 1, 300), addLevel("A", 2)},
         {"level 4 added at the end by ours; 4 levels now"},
         {"level 2, column 1, row 1: base empty, ours donut, theirs goal"}},
        {"ours deleted the last level, theirs edited level 1",
         {deleteLast()},
         {value(1, 7, 4)},
         {value(1, 7, 4), deleteLast()},
         {"level 3 deleted at the end by ours; 2 levels now"},
         {}},
        {"both deleted at the end, theirs one more",
         {deleteLast()},
         {deleteLast(), deleteLast(), cell(1, 3, 0, 1)},
         {deleteLast(), deleteLast(), cell(1, 3, 0, 1)},
         {"levels 2 to 3 deleted at the end by theirs; 1 level now"},
         {}},
        {"ours dragged level 1 to 3, theirs edited levels 1 and 2: the edits follow",
         {drag(1, 3)},
         {cell(1, 0, 0, 300), name(2, "Zwei")},
         {drag(1, 3), cell(3, 0, 0, 300), name(1, "Zwei")},
         {"level 1 moved to 3 by ours; theirs' changes to it taken there",
          "level 2 moved to 1 by ours; theirs' changes to it taken there",
          "level 3 moved to 2 by ours"},
         {}},
        {"theirs dragged level 3 to 1, ours edited level 3",
         {value(3, 7, 2)},
         {drag(3, 1)},
         {drag(3, 1), value(1, 7, 2)},
         {"level 1 moved to 2 by theirs", "level 2 moved to 3 by theirs",
          "level 3 moved to 1 by theirs; ours' changes to it taken there"},
         {}},
        {"both dragged alike", {drag(1, 2)}, {drag(1, 2)}, {drag(1, 2)}, {}, {}},
        {"a drag and nothing else", {}, {drag(2, 3)}, {drag(2, 3)}, {}, {}},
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

        std::vector<std::string> notes;
        const std::vector<Conflict> conflicts = mergeLevelsets(base, ours, theirs, &notes);
        // Stops here if the counts differ, because the loop below reads ours up to the last
        // expected level.
        ASSERT_EQ(ours.maxLevels(), expected.maxLevels());
        EXPECT_EQ(ours.levelField, expected.levelField);
        // Names and values are compared only for levels that exist. levelName() counts levels from
        // 1, the extraValues array from 0.
        for (int level = 1; level <= expected.maxLevels(); ++level) {
            EXPECT_EQ(ours.levelName(level), expected.levelName(level)) << level;
            EXPECT_EQ(ours.extraValues[level - 1], expected.extraValues[level - 1]) << level;
        }
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(conflictLines(conflicts), c.conflicts);
    }
}

TEST(ThreeWayMerge, RefusesWhatCannotBeMergedLevelByLevelAndSaysWhy) {
    struct Case {
        const char* what;
        std::vector<Edit> ours, theirs;
        std::string message;
        std::vector<std::string> lines;
    };
    // Replaces the whole store by one with five columns, so the names and values of the base are
    // gone too; the expected messages still speak of the size alone.
    const auto wider = [](LevelStore& s) {
        LevelStore w = smallStore(5, 3, 3);
        s = std::move(w);
    };
    // In the last case both sides keep the three base places, so together there would be 3 + 297 +
    // 247 = 547 levels, over the limit of 500. Where theirs deleted two levels, only level 3 is
    // listed: ours did not touch level 2, and level 1 still exists on both sides.
    const std::vector<Case> cases = {
        {"their grid is wider",
         {},
         {wider},
         "ours and theirs differ in size (4 x 3, 3 levels / 5 x 3, 3 levels): levels are "
         "merged by position",
         {}},
        {"both changed the grid alike, the base is older",
         {wider},
         {wider},
         "the base differs in size from both sides (4 x 3, 3 levels / 5 x 3, 3 levels): levels "
         "are merged by position",
         {}},
        {"ours deleted a level, theirs added one",
         {deleteLast()},
         {addLevel("A", 1)},
         "one side deleted levels at the end and the other added some (base 3, ours 2, theirs 4 "
         "levels)",
         {"level 3: deleted by ours", "level 4: added by theirs"}},
        {"theirs deleted a level ours changed",
         {cell(3, 0, 0, 1), cell(1, 0, 0, 1)},
         {deleteLast(), deleteLast()},
         "levels deleted at the end on one side were changed on the other (base 3, ours 3, "
         "theirs 1 levels)",
         {"level 3: deleted by theirs, changed by ours"}},
        {"both dragged, to different places",
         {drag(1, 3)},
         {drag(1, 2)},
         "both sides moved levels, to different places: not merged by place",
         {"level 1: moved to 3 by ours, moved to 2 by theirs",
          "level 2: moved to 1 by ours, moved to 1 by theirs",
          "level 3: moved to 2 by ours, left in place by theirs"}},
        {"ours dragged, theirs dragged and edited",
         {drag(3, 1)},
         {drag(1, 2), cell(1, 0, 0, 1)},
         "ours moved levels and theirs moved or replaced levels too: not merged by place",
         {"level 1: moved to 2 by ours", "level 2: moved to 3 by ours",
          "level 3: moved to 1 by ours", "level 1: changed by theirs",
          "level 2: changed by theirs"}},
        {"more levels than a levelset holds",
         {[](LevelStore& s) { s = reorder(s, std::vector<int>(300, 1)); }},
         {[](LevelStore& s) { s = reorder(s, std::vector<int>(250, 2)); }},
         "both sides added levels at the end, 547 levels together, more than 500 (base 3, ours "
         "300, theirs 250 levels)",
         {"levels 4 to 300: added by ours", "levels 4 to 250: added by theirs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelStore base = baseLevelset();
        LevelStore ours = baseLevelset();
        LevelStore theirs = baseLevelset();
        apply(ours, c.ours);
        apply(theirs, c.theirs);
        const LevelStore before = ours;
        try {
            mergeLevelsets(base, ours, theirs);
            ADD_FAILURE() << "merged";
        } catch (const MergeRefused& refused) {
            EXPECT_EQ(refused.what(), c.message);
            EXPECT_EQ(refused.lines(), c.lines);
        }
        EXPECT_EQ(ours.levelField, before.levelField) << "ours is left as it was";
        EXPECT_EQ(ours.levelNames, before.levelNames);
    }
}

TEST(ConflictMarks, ReadsTheLevelsAndCellsOfAConflictsFile) {
    // No place is set, so the conflict stands for a cell; the value and name conflicts below have
    // to say what they are.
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
    valueConflict.base = 1;
    valueConflict.ours = -2;
    valueConflict.theirs = 3;
    Conflict nameConflict;
    nameConflict.level = 12;
    nameConflict.place = Conflict::Place::Name;
    // Text that looks like a conflict line of its own but sits inside a name: it must come back as
    // the name and leave level 99 unmarked.
    nameConflict.oursName = "level 99, column 1, row 1: not a place";

    // Mixes both kinds of line end, a blank line and notes typed by hand. A line that does not
    // begin with a level and its number is passed over, so level 4 gets no mark, while the line
    // about level 6 names a level but no place and is counted for it.
    const std::string text = conflictLine(cellConflict) + "\n" + conflictLine(valueConflict) +
                             "\r\n\nresolved by hand: level 4\nlevel x, column 1, row 2: ?\n" +
                             "level 6, looked at by hand\n" + conflictLine(nameConflict);
    ConflictMarks expected;
    expected.levels[12].cells[{7, 23}] = {4, 304, 9999};
    expected.levels[12].name =
        NameConflictSides{true, "", "level 99, column 1, row 1: not a place", ""};
    expected.levels[3].values[5] = {1, -2, 3};
    expected.levels[6].otherLines = 1;
    EXPECT_EQ(readConflictMarks(text), expected);
    EXPECT_TRUE(readConflictMarks("").empty());
}

// Every line a merge writes reads back to the three sides it was written from; a name line
// that could be read two ways marks the name with its sides unknown.
TEST(ConflictMarks, EveryConflictLineReadsBackToItsSides) {
    const auto cellOf = [](int32_t base, int32_t ours, int32_t theirs) {
        Conflict c;
        c.level = 2;
        c.column = 99;
        c.row = 0;
        c.base = base;
        c.ours = ours;
        c.theirs = theirs;
        return c;
    };
    // Takes the sides over different ranges at once: v = 8 writes 8, 1000 and -8. Over the whole
    // loop, values written as item names and negative ones both have to read back.
    for (int32_t v = 0; v <= 1008; ++v) {
        const ConflictMarks marks = readConflictMarks(conflictLine(cellOf(v, 1008 - v, -v)));
        // A null pointer means no such cell was marked; the check must come before the pointer is
        // used below.
        ASSERT_NE(marks.cell(2, 99, 0), nullptr) << v;
        EXPECT_EQ(*marks.cell(2, 99, 0), (ConflictSides{v, 1008 - v, -v})) << v;
    }
    const int32_t extremes[] = {std::numeric_limits<int32_t>::min(), -1, 65535,
                                std::numeric_limits<int32_t>::max()};
    for (int32_t v : extremes)
        EXPECT_EQ(*readConflictMarks(conflictLine(cellOf(v, v, 0))).cell(2, 99, 0),
                  (ConflictSides{v, v, 0}));
    // Runs over all value numbers because some lines carry a name, as value 7 (Music) does, and
    // others only the number, as value 2 does.
    for (int k = 1; k <= kValueCount; ++k) {
        Conflict c;
        c.level = 500;
        c.place = Conflict::Place::Value;
        c.value = k;
        c.base = k;
        c.ours = -k;
        c.theirs = std::numeric_limits<int32_t>::max();
        EXPECT_EQ(readConflictMarks(conflictLine(c)).levels.at(500).values.at(k),
                  (ConflictSides{k, -k, std::numeric_limits<int32_t>::max()}))
            << conflictLine(c);
    }

    // known tells whether the line can be split in only one way. The base name x", ours "y puts
    // the separator ", ours " into the line twice, so where the base ends is open and the sides
    // are not given.
    const struct {
        std::string base, ours, theirs;
        bool known;
    } names[] = {
        {"", "Ost", "West", true},
        {"Caf\xe9 \x80", "a\nb\\c", "\x1b[2J\"", true}, // Windows-1252, escapes, a quote
        {"\x81", "\x8d", "\x8f\x90\x9d", true},         // the code page's unassigned bytes
        {"x\", ours \"y", "z", "w", false},             // a separator inside a name
        {"x", "y\", theirs \"z", "w", false},
    };
    for (const auto& n : names) {
        Conflict c;
        c.level = 4;
        c.place = Conflict::Place::Name;
        c.baseName = n.base;
        c.oursName = n.ours;
        c.theirsName = n.theirs;
        const ConflictMarks marks = readConflictMarks(conflictLine(c));
        // Even an ambiguous line must mark the level and its name; only the three sides may be
        // missing.
        ASSERT_TRUE(marks.hasLevel(4)) << conflictLine(c);
        ASSERT_TRUE(marks.levels.at(4).name.has_value());
        const NameConflictSides& read = *marks.levels.at(4).name;
        EXPECT_EQ(read.known, n.known) << conflictLine(c);
        if (n.known) {
            EXPECT_EQ(read, (NameConflictSides{true, n.base, n.ours, n.theirs})) << conflictLine(c);
        }
    }
}

// Fed in pieces as a file is read, at every place a piece can end, the marks are those of the
// whole text; a line of any length keeps only its start.
TEST(ConflictMarks, ReadInPiecesGivesTheMarksOfTheWholeText) {
    Conflict nameConflict;
    nameConflict.level = 4;
    nameConflict.place = Conflict::Place::Name;
    nameConflict.oursName = std::string(100000, 'x') + "\nlevel 9, column 1, row 1: inside";
    // The last line has no line end, so it is complete only once finish() is called.
    const std::string text = "level 2, column 3, row 4: base empty, ours donut, theirs goal\r\n" +
                             conflictLine(nameConflict) +
                             "\nlevel 7, column 99, row 0: base ladder, ours goal, theirs donut";
    const ConflictMarks whole = readConflictMarks(text);
    // 2, 4 and 7: the line feed in the name is written escaped and starts no line of its own.
    ASSERT_EQ(whole.levels.size(), 3u);
    EXPECT_FALSE(whole.levels.at(4).name->known) << "the long name is cut, not read";
    // A size of 1 ends a piece after every byte, and so also between the CR and the LF of the
    // first line. The larger sizes cut the long name at different places.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64},
                                    std::size_t{1024}, std::size_t{1025}, std::size_t{4096}}) {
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
    // Looks the longest name up rather than spelling it out, so a longer item name within these
    // values is covered when names change.
    std::string longestName;
    for (int32_t v : values)
        if (cellName(v).size() > longestName.size())
            longestName = cellName(v);
    Conflict c;
    // The widest numbers: three digits for the level, as a levelset holds at most 500, and two
    // each for column and row.
    c.level = 500;
    c.column = 99;
    c.row = 99;
    // All three sides get the longest name, the worst case for one line.
    for (int32_t v : values)
        if (cellName(v) == longestName)
            c.base = c.ours = c.theirs = v;
    // The 1 is for the line feed that ends the line in a file.
    EXPECT_LE(conflictLine(c).size() + 1, kLongestCellConflictLine) << conflictLine(c);
    EXPECT_EQ(kLargestConflictsFile, 1000000000u);
}
