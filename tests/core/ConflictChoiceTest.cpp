/*
 * Checks how a merge's conflicts are settled on a small level store. Text is parsed into marks, a
 * selection of marks and a side become item changes, and the editor writes those changes as one
 * undo step. The marks live outside the editor: after an edit the caller removes the resolved
 * marks, and after an undo it puts the same ones back, using the step number to recognise which
 * step was undone. Other tests cover undo and redo across levels, marks that follow renumbered
 * levels, the order in which conflicts are visited, and the wording of the lines that describe
 * them.
 */
#include "compare/ConflictChoice.h"
#include "EditingFixture.h"
#include "editing/LevelOrder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace brakkel;
using brakkel::testing::smallStore;

namespace {

// A merged levelset with its conflicts file: the store holds ours in every conflicting place.
const char* const kConflicts =
    "level 1, column 1, row 0: base empty, ours donut, theirs goal\n"
    "level 1, column 2, row 2: base ladder, ours empty, theirs weak platform\n"
    "level 2, name: base \"Anfang\", ours \"Start\", theirs \"Beginn\"\n"
    "level 2, value 7 (Music): base 0, ours 3, theirs 5\n"
    "level 2, column 0, row 1: base empty, ours phoenix, theirs opponent\n"
    "level 3, name: base \"x\", ours \"y\", theirs \"z\", ours \"q\"\n"
    "level 3, looked at by hand\n";

// The editor is built from the store, the changes and the undo flag, and members are initialised
// in declaration order, so those three must stay declared above it. The marks hold seven
// conflicts: two on level 1, three on level 2 and two on level 3.
struct Merged {
    LevelStore store = smallStore(4, 3, 3);
    LevelsetChanges changes;
    OneStepUndoFlag item;
    LevelsetEditor editor{store, changes, item};
    ConflictMarks marks = readConflictMarks(kConflicts);

    Merged() {
        for (int level = 1; level <= 3; ++level) {
            store.levelName(level) = "Level " + std::to_string(level);
            store.cell(level, 3, 2) = 2; // no conflict here
        }
        // Cell arguments run level, column, row. The other conflicting cell of level 1, column 2,
        // row 2, needs no line here because ours is empty there.
        store.cell(1, 1, 0) = 300;
        store.levelName(2) = "Start";
        store.extraValue(2, 7) = 3;
        store.cell(2, 0, 1) = 500;
        store.levelName(3) = "y";
    }
};

// What the test reads of a store: the places the conflicts are about, and one that has none.
struct Places {
    int32_t cell110, cell122, cell201, cell232, value27;
    std::string name2, name3;
    bool operator==(const Places&) const = default;
};
Places placesOf(const LevelStore& s) {
    // The initialisers go by position and the five number fields share one type, so swapping two
    // of them would still compile and compare the wrong places.
    return {s.cell(1, 1, 0),    s.cell(1, 2, 2), s.cell(2, 0, 1), s.cell(2, 3, 2),
            s.extraValue(2, 7), s.levelName(2),  s.levelName(3)};
}
std::ostream& operator<<(std::ostream& out, const Places& p) {
    return out << p.cell110 << " " << p.cell122 << " " << p.cell201 << " " << p.cell232 << " "
               << p.value27 << " " << p.name2 << " " << p.name3;
}

} // namespace

// Taking a side for a cell, a level or everything: what is written, which marks go, and that
// one undo puts back the cells, the name, the value and the marks, with either undo.
TEST(ConflictChoice, TakingASideWritesItAndUndoTakesItBack) {
    using Chosen = std::function<ConflictMarks(const ConflictMarks&)>;
    const Chosen cell110 = [](const ConflictMarks& m) { return conflictsOfCell(m, 1, 1, 0); };
    const Chosen level2 = [](const ConflictMarks& m) { return conflictsOfLevel(m, 2); };
    const Chosen level3 = [](const ConflictMarks& m) { return conflictsOfLevel(m, 3); };
    const Chosen all = [](const ConflictMarks& m) { return m; };
    const Places ours{300, 0, 500, 2, 3, "Start", "y"};
    const struct {
        const char* what;
        Chosen chosen;
        ConflictSide side;
        Places after;
        std::size_t marksLeft; // of the seven
        std::vector<int> levelsLeft;
    } cases[] = {
        {"cell, theirs",
         cell110,
         ConflictSide::Theirs,
         {400, 0, 500, 2, 3, "Start", "y"},
         6,
         {1, 2, 3}},
        {"cell, base", cell110, ConflictSide::Base, {0, 0, 500, 2, 3, "Start", "y"}, 6, {1, 2, 3}},
        {"cell, ours", cell110, ConflictSide::Ours, ours, 6, {1, 2, 3}},
        {"level, theirs",
         level2,
         ConflictSide::Theirs,
         {300, 0, 700, 2, 5, "Beginn", "y"},
         4,
         {1, 3}},
        {"level, base", level2, ConflictSide::Base, {300, 0, 0, 2, 0, "Anfang", "y"}, 4, {1, 3}},
        // Level 3's name cannot be read back and its other line names no place: only ours,
        // which the file holds, resolves them.
        {"unreadable level, theirs", level3, ConflictSide::Theirs, ours, 7, {1, 2, 3}},
        {"unreadable level, ours", level3, ConflictSide::Ours, ours, 5, {1, 2}},
        {"all, theirs", all, ConflictSide::Theirs, {400, 1, 700, 2, 5, "Beginn", "y"}, 2, {3}},
        {"all, ours", all, ConflictSide::Ours, ours, 0, {}},
    };
    for (const bool historyOn : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (historyOn ? ", history" : ", one-step"));
            Merged m;
            m.editor.setHistoryOn(historyOn);
            ASSERT_EQ(placesOf(m.store), ours);
            // removeMarks changes the marks in place, so this copy is what later gives the level
            // to undo from and proves that the marks came back.
            const ConflictMarks before = m.marks;
            ASSERT_EQ(before.count(), 7u);

            // Choosing only computes, as it is given no store: the changes still have to go to the
            // editor and the resolved marks to removeMarks.
            const ConflictChoice choice = chooseSide(c.chosen(m.marks), c.side);
            // Even where ours is kept and the places read the same as before, this must yield a
            // step that can be undone, because the removed marks have to come back with it.
            const uint64_t step = m.editor.editItems(choice.changes);
            removeMarks(m.marks, choice.resolved);
            EXPECT_EQ(placesOf(m.store), c.after);
            EXPECT_EQ(m.marks.count(), c.marksLeft);
            // A level whose last mark is resolved must leave the map rather than stay with nothing
            // in it: once level 2 is settled, the levels are 1 and 3.
            std::vector<int> levels;
            for (const auto& [level, conflicts] : m.marks.levels)
                levels.push_back(level);
            EXPECT_EQ(levels, c.levelsLeft);

            // One undo, from the first level the choice touched, takes back all of it.
            const int shown = c.chosen(before).levels.begin()->first;
            ASSERT_TRUE(m.editor.canUndo(shown));
            ASSERT_TRUE(m.editor.undo(shown));
            // The step number ties the undo to this choice; a match tells the caller that
            // choice.resolved holds the marks to restore.
            ASSERT_EQ(m.editor.lastUndoneItems(), step);
            restoreMarks(m.marks, choice.resolved);
            EXPECT_EQ(placesOf(m.store), ours);
            EXPECT_EQ(m.marks, before);
            EXPECT_FALSE(m.editor.canUndo(shown)) << "one step, taken back once";
        }
    }
}

// A step of items is taken back only while it is the newest change: after a stroke, undo takes
// the stroke; the one-step item never falls back to a snapshot of another level.
TEST(ConflictChoice, AnItemsStepIsUndoneOnlyWhileItIsTheNewestChange) {
    // The fields go by position: level, kind of place, value number, column, row, number to write,
    // text to write. This one puts 400 at column 1, row 0 of level 1; the next two touch level 2
    // only.
    const ItemChange theirs{1, ItemChange::Place::Cell, 0, 1, 0, 400, {}};
    const ItemChange name{2, ItemChange::Place::Name, 0, 0, 0, 0, "Beginn"};
    const ItemChange value{2, ItemChange::Place::Value, 7, 0, 0, 5, {}};
    {
        SCOPED_TRACE("history: a stroke after the step is undone first, then the step");
        Merged m;
        m.editor.setHistoryOn(true);
        m.editor.editItems(std::vector{theirs});
        const CellChange paint{{3, 0}, 1};
        m.editor.editCells(1, EditKind::Tool, std::span(&paint, 1));
        ASSERT_TRUE(m.editor.undo(1));
        // An undone stroke reports no step number, so a caller knows there are no marks to
        // restore.
        EXPECT_FALSE(m.editor.lastUndoneItems());
        EXPECT_EQ(m.store.cell(1, 3, 0), 0);
        EXPECT_EQ(m.store.cell(1, 1, 0), 400) << "the items step is no longer the newest change";
    }
    {
        SCOPED_TRACE("history: steps one after another are undone in turn; one of a single "
                     "level only from that level");
        Merged m;
        m.editor.setHistoryOn(true);
        const uint64_t first = m.editor.editItems(std::vector{theirs});
        const uint64_t second = m.editor.editItems(std::vector{name, value});
        // The newest step touches level 2 alone, so level 1 has nothing to undo yet, although the
        // older step is its own. Undo does not reach past a newer step.
        EXPECT_FALSE(m.editor.canUndo(1));
        ASSERT_TRUE(m.editor.undo(2));
        EXPECT_EQ(m.editor.lastUndoneItems(), second);
        EXPECT_EQ(m.store.levelName(2), "Start");
        EXPECT_EQ(m.store.extraValue(2, 7), 3);
        EXPECT_FALSE(m.editor.canUndo(2));
        ASSERT_TRUE(m.editor.undo(1));
        EXPECT_EQ(m.editor.lastUndoneItems(), first);
        EXPECT_EQ(m.store.cell(1, 1, 0), 300);

        // Redo takes them again, the first first; the second one only from its level.
        EXPECT_FALSE(m.editor.canRedo(2));
        ASSERT_TRUE(m.editor.redo(1));
        EXPECT_EQ(m.editor.lastRedoneItems(), first);
        EXPECT_EQ(m.store.cell(1, 1, 0), 400);
        EXPECT_FALSE(m.editor.canRedo(1));
        ASSERT_TRUE(m.editor.redo(2));
        EXPECT_EQ(m.editor.lastRedoneItems(), second);
        EXPECT_EQ(m.store.levelName(2), "Beginn");
        EXPECT_EQ(m.store.extraValue(2, 7), 5);
        // And undo again from there.
        ASSERT_TRUE(m.editor.undo(2));
        EXPECT_EQ(m.editor.lastUndoneItems(), second);
        EXPECT_EQ(m.store.levelName(2), "Start");
    }
    {
        SCOPED_TRACE("history: a change after an undo ends the way forward, and a step of "
                     "items ends the history's");
        Merged m;
        m.editor.setHistoryOn(true);
        m.editor.editItems(std::vector{theirs});
        ASSERT_TRUE(m.editor.undo(1));
        const CellChange paint{{3, 0}, 1};
        m.editor.editCells(1, EditKind::Tool, std::span(&paint, 1));
        EXPECT_FALSE(m.editor.canRedo(1));
        EXPECT_FALSE(m.editor.redo(1));
        EXPECT_EQ(m.store.cell(1, 1, 0), 300);

        ASSERT_TRUE(m.editor.undo(1)); // the paint, which the history can redo
        ASSERT_TRUE(m.editor.canRedo(1));
        // The undone paint is waiting to be redone when this step arrives. It must be dropped, so
        // column 3, row 0 stays 0.
        m.editor.editItems(std::vector{theirs});
        EXPECT_FALSE(m.editor.canRedo(1));
        EXPECT_EQ(m.store.cell(1, 3, 0), 0);
    }
    {
        SCOPED_TRACE("one-step: a value typed after the step leaves nothing to undo");
        Merged m;
        m.editor.levelLeft();
        m.store.undoBuffer = CellArray(4, 3); // a snapshot of another level, all empty
        m.editor.editItems(std::vector{theirs});
        EXPECT_TRUE(m.item.enabled());
        // With this edit the items step is no longer the newest change, so the flag goes off and
        // undo must refuse. Putting the buffer back would blank the 400 at column 1, row 0 and the
        // 2 at column 3, row 2.
        m.editor.setValue(1, 1, 3, 99);
        EXPECT_FALSE(m.editor.undo(1));
        EXPECT_FALSE(m.item.enabled());
        EXPECT_EQ(m.store.cell(1, 1, 0), 400);
        EXPECT_EQ(m.store.cell(1, 3, 2), 2) << "no snapshot was put back";
    }
    {
        SCOPED_TRACE("a level outside the set writes nothing");
        Merged m;
        // The store has three levels, so 4 is out of range. The valid change stands first in the
        // list, and the 300 found after the throw shows that not even an entry ahead of the bad
        // one stays written.
        const ItemChange outside{4, ItemChange::Place::Cell, 0, 0, 0, 1, {}};
        EXPECT_THROW(m.editor.editItems(std::vector{theirs, outside}), std::out_of_range);
        EXPECT_EQ(m.store.cell(1, 1, 0), 300);
    }
}

// The marks follow the levels the overview moves; a deleted level's go with it.
TEST(ConflictChoice, MarksFollowMovedLevels) {
    const ConflictMarks marks = readConflictMarks(kConflicts); // levels 1, 2 and 3
    const struct {
        const char* what;
        // Maps an old level number to its new one; for a result of 0 the marks are dropped.
        std::function<int(int)> newLevel;
        std::vector<int> levels; // where levels 1, 2, 3 went; 0: gone
    } cases[] = {
        {"level 1 dragged to 3", [](int l) { return currentAfterMove(l, 1, 3); }, {3, 1, 2}},
        {"an empty level inserted at 2 of 5",
         [](int l) { return currentAfterInsert(l, 5, 2); },
         {1, 3, 4}},
        {"level 2 deleted", [](int l) { return l == 2 ? 0 : currentAfterDelete(l, 2); }, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        ConflictMarks moved = marks;
        // Dragging level 1 to 3 renumbers all three levels: 1 to 3, 2 to 1 and 3 to 2. Moving the
        // marks one level at a time within the same map would overwrite level 3's before they had
        // moved.
        moveMarks(moved, c.newLevel);
        ConflictMarks expected;
        for (int level = 1; level <= 3; ++level)
            if (const int to = c.levels[static_cast<std::size_t>(level - 1)])
                expected.levels[to] = marks.levels.at(level);
        EXPECT_EQ(moved, expected) << c.what;
    }
}

// Within a level the name or value comes before the cells, and cells go row by row whatever their
// order in the text: column 0 and column 3 of row 1, then column 1 of row 2. Without a previous
// place the search starts at the given level, so 3 leads on to level 5, while 9 lies past the last
// conflict and wraps round to level 2.
TEST(ConflictChoice, NextConflictGoesInTheMergesOrderAndStartsAgainAfterTheLast) {
    const ConflictMarks marks =
        readConflictMarks("level 2, column 3, row 1: base empty, ours donut, theirs goal\n"
                          "level 2, column 1, row 2: base empty, ours donut, theirs goal\n"
                          "level 2, column 0, row 1: base empty, ours donut, theirs goal\n"
                          "level 2, value 4: base 0, ours 3, theirs 5\n"
                          "level 5, name: base \"a\", ours \"b\", theirs \"c\"\n"
                          "level 5, column 0, row 0: base empty, ours donut, theirs goal\n");
    using Kind = ConflictPlace::Kind;
    const ConflictPlace value24{2, Kind::Value, 4, 0, 0};
    const ConflictPlace cell201{2, Kind::Cell, 0, 0, 1};
    const ConflictPlace cell231{2, Kind::Cell, 0, 3, 1};
    const ConflictPlace cell212{2, Kind::Cell, 0, 1, 2};
    const ConflictPlace name5{5, Kind::Level, 0, 0, 0};
    const ConflictPlace cell500{5, Kind::Cell, 0, 0, 0};
    const struct {
        int level;
        std::optional<ConflictPlace> after;
        ConflictPlace next;
    } cases[] = {
        {1, std::nullopt, value24}, {2, std::nullopt, value24}, {3, std::nullopt, name5},
        {9, std::nullopt, value24}, {2, value24, cell201},      {2, cell201, cell231},
        {2, cell231, cell212},      {2, cell212, name5},        {5, name5, cell500},
        {5, cell500, value24},
    };
    for (const auto& c : cases) {
        const auto next = nextConflict(marks, c.level, c.after);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(*next, c.next) << c.level << " " << (c.after ? c.after->level : 0) << " "
                                 << (c.after ? c.after->column : 0) << " "
                                 << (c.after ? c.after->row : 0);
    }
    // With no marks there is nothing to wrap round to, so the result is empty.
    EXPECT_FALSE(nextConflict({}, 1, std::nullopt));
}

// The tooltips' lines: the merge's words, the cells in reading order, and what did not fit.
TEST(ConflictChoice, ConflictLinesNameTheSidesInTheMergesWords) {
    const ConflictMarks marks = readConflictMarks(kConflicts);
    EXPECT_EQ(
        conflictLines(marks.levels.at(2), 10),
        (std::vector<std::string>{"name: base \"Anfang\", ours \"Start\", theirs \"Beginn\"",
                                  "value 7 (Music): base 0, ours 3, theirs 5",
                                  "column 0, row 1: base empty, ours phoenix, theirs opponent"}));
    // The limit counts lines, the closing one included: three conflicts with a limit of 2 give one
    // conflict and a count of the other two.
    EXPECT_EQ(conflictLines(marks.levels.at(2), 2),
              (std::vector<std::string>{"name: base \"Anfang\", ours \"Start\", theirs \"Beginn\"",
                                        "and 2 more"}));
    // The name line gives ours twice and cannot be read back, so it only points to the file. The
    // line looked at by hand names no place and is merely counted.
    EXPECT_EQ(
        conflictLines(marks.levels.at(3), 10),
        (std::vector<std::string>{"name: see the conflicts file", "1 more in the conflicts file"}));
    ConflictMarks many;
    // Rows go in from 9 down to 0, so lines that start at row 0 cannot owe their order to
    // insertion. A hundred conflicts with a limit of 3 leave two cells and a count of 98.
    for (int row = 9; row >= 0; --row)
        for (int column = 0; column < 10; ++column)
            many.levels[1].cells[{column, row}] = {0, 300, 400};
    const std::vector<std::string> lines = conflictLines(many.levels.at(1), 3);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "column 0, row 0: base empty, ours donut, theirs goal",
                         "column 1, row 0: base empty, ours donut, theirs goal", "and 98 more"}));
    // Column comes before row, and the triple is base, ours, theirs: 0 reads as empty, 700 as
    // opponent and 500 as phoenix.
    EXPECT_EQ(cellConflictLine(15, 5, {0, 700, 500}),
              "column 15, row 5: base empty, ours opponent, theirs phoenix");
}
