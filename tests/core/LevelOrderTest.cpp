/*
 * Checks that moving, inserting, deleting and adding levels carries the cells, name and values of
 * a level along together. numberedLevels gives each level its own contents, so a copy made
 * beforehand tells which original level now stands at a position. One table drives move, insert
 * and delete with a count of 5 on a store of 6 levels; the current level is a plain number that
 * the test passes through the matching currentAfter function beside each operation. The other
 * tests cover refusal by exception and growing the store by a level.
 */
#include "editing/LevelOrder.h"
#include "EditingFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace brakkel;
using brakkel::testing::fillPattern;
using brakkel::testing::levelCells;
using brakkel::testing::smallStore;

namespace {

constexpr int kLevels = 5;      // the level count the operations work on
constexpr int kStoreLevels = 6; // one more level in the store, which nothing may touch
// No numbered level has these values: valuesOf starts level 1 with 101 and level 6 with 601, never
// with 2016. A slot equal to this array was therefore filled from the argument.
const LevelValues kNewValues = {2016, 1008, 12000, 3008, 1524, 712, 0, 507, 2410, 1000, 1301, 1001};

// Value k of a level sits at index k - 1, so level 3 gets 301 at index 0 and 304 at index 3.
LevelValues valuesOf(int level) {
    LevelValues values{};
    for (int k = 1; k <= kValueCount; ++k)
        values[static_cast<std::size_t>(k - 1)] = level * 100 + k;
    return values;
}

// Every level gets its own cells, name and values, so that any mix-up shows.
LevelStore numberedLevels() {
    LevelStore store = smallStore(4, 3, kStoreLevels);
    for (int level = 1; level <= kStoreLevels; ++level) {
        fillPattern(store, level);
        store.levelName(level) = "Level " + std::to_string(level);
        store.extraValues[static_cast<std::size_t>(level - 1)] = valuesOf(level);
    }
    return store;
}

// Clears the cells and name of level 5, the last one within the count, and leaves its values and
// level 6 alone. The Last::Empty inserts succeed from this state, so values left in the last level
// do not block an insert.
void emptyLastLevel(LevelStore& store) {
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.cell(kLevels, c, r) = 0;
    store.levelName(kLevels).clear();
}

} // namespace

TEST(LevelOrder, LevelsMoveWholeAndNothingElseChanges) {
    enum class Op { Move, Insert, Delete };
    enum class Last { AsFilled, Empty, OnlyName, OneCell };
    struct Case {
        const char* what;
        Op op;
        int from; // the level moved, or the position inserted at or deleted
        int to;   // for moves
        Last last;
        bool done;              // false: refused, the store unchanged
        std::vector<int> order; // original level now at positions 1..5; 0 a new empty level
        int current;            // the current level before ...
        int currentAfter;       // ... and after
    };
    // Moving 2 to 4 lets levels 3 and 4 close up, giving 1, 3, 4, 2, 5: a current level 2 becomes
    // 4 and a current level 3 becomes 2. An insert pushes the levels from its position on back by
    // one and uses up the last, so level 5 must be empty. A delete draws the later levels forward
    // and leaves a new empty level at 5.
    const Case cases[] = {
        {"move forward", Op::Move, 2, 4, Last::AsFilled, true, {1, 3, 4, 2, 5}, 2, 4},
        {"move forward past the current",
         Op::Move,
         2,
         4,
         Last::AsFilled,
         true,
         {1, 3, 4, 2, 5},
         3,
         2},
        {"move backward", Op::Move, 4, 2, Last::AsFilled, true, {1, 4, 2, 3, 5}, 4, 2},
        {"move backward past the current",
         Op::Move,
         4,
         2,
         Last::AsFilled,
         true,
         {1, 4, 2, 3, 5},
         2,
         3},
        {"move the first to the end", Op::Move, 1, 5, Last::AsFilled, true, {2, 3, 4, 5, 1}, 5, 4},
        {"move the last to the front", Op::Move, 5, 1, Last::AsFilled, true, {5, 1, 2, 3, 4}, 1, 2},
        {"move onto itself", Op::Move, 3, 3, Last::AsFilled, true, {1, 2, 3, 4, 5}, 3, 3},
        {"insert at the front", Op::Insert, 1, 0, Last::Empty, true, {0, 1, 2, 3, 4}, 1, 2},
        {"insert behind the current", Op::Insert, 4, 0, Last::Empty, true, {1, 2, 3, 0, 4}, 3, 3},
        {"insert at the end", Op::Insert, 5, 0, Last::Empty, true, {1, 2, 3, 4, 0}, 2, 2},
        {"insert, last level has items",
         Op::Insert,
         2,
         0,
         Last::AsFilled,
         false,
         {1, 2, 3, 4, 5},
         3,
         3},
        {"insert, last level has a name",
         Op::Insert,
         1,
         0,
         Last::OnlyName,
         false,
         {1, 2, 3, 4, 5},
         3,
         3},
        {"insert, last level has one cell",
         Op::Insert,
         1,
         0,
         Last::OneCell,
         false,
         {1, 2, 3, 4, 5},
         3,
         3},
        {"delete before the current",
         Op::Delete,
         2,
         0,
         Last::AsFilled,
         true,
         {1, 3, 4, 5, 0},
         4,
         3},
        {"delete the current", Op::Delete, 2, 0, Last::AsFilled, true, {1, 3, 4, 5, 0}, 2, 2},
        {"delete the first", Op::Delete, 1, 0, Last::AsFilled, true, {2, 3, 4, 5, 0}, 1, 1},
        {"delete the last", Op::Delete, 5, 0, Last::AsFilled, true, {1, 2, 3, 4, 0}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStore store = numberedLevels();
        // OnlyName and OneCell start from the emptied level too, so the single name or cell added
        // below is all that can cause the refusal.
        if (c.last != Last::AsFilled)
            emptyLastLevel(store);
        if (c.last == Last::OnlyName)
            store.levelName(kLevels) = "x";
        // Column 3, row 2 is the far corner of the 4 x 3 grid, so a search for items that stops
        // short would miss it.
        if (c.last == Last::OneCell)
            store.cell(kLevels, 3, 2) = 1;
        // Copied after the last level is prepared, because the numbers in order refer to the
        // levels in this state.
        const LevelStore before = store;

        bool done = true;
        int current = c.current;
        switch (c.op) {
        case Op::Move:
            moveLevel(store, kLevels, c.from, c.to);
            current = currentAfterMove(current, c.from, c.to);
            break;
        case Op::Insert:
            done = insertEmptyLevel(store, kLevels, c.from, kNewValues);
            // A refused insert moves nothing, so the current level has to keep its number.
            if (done)
                current = currentAfterInsert(current, kLevels, c.from);
            break;
        case Op::Delete:
            deleteLevel(store, kLevels, c.from, kNewValues);
            current = currentAfterDelete(current, c.from);
            break;
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(current, c.currentAfter);

        for (int position = 1; position <= kLevels; ++position) {
            SCOPED_TRACE("position " + std::to_string(position));
            // In the refused cases order is simply 1 to 5, so this loop also shows that no level
            // was altered.
            const int original = c.order[static_cast<std::size_t>(position - 1)];
            const auto values = store.extraValues[static_cast<std::size_t>(position - 1)];
            if (original == 0) {
                EXPECT_TRUE(levelIsEmpty(store, position));
                EXPECT_EQ(values, kNewValues);
            } else {
                EXPECT_EQ(levelCells(store, position), levelCells(before, original));
                EXPECT_EQ(store.levelName(position), before.levelName(original));
                EXPECT_EQ(values, before.extraValues[static_cast<std::size_t>(original - 1)]);
            }
        }
        // Beyond the level count nothing moves: not the store's spare level, not the names
        // and values the set keeps for up to 500 levels.
        EXPECT_EQ(levelCells(store, kStoreLevels), levelCells(before, kStoreLevels));
        for (int level = kLevels + 1; level <= kLevelLimit; ++level) {
            ASSERT_EQ(store.levelName(level), before.levelName(level)) << level;
            ASSERT_EQ(store.extraValues[static_cast<std::size_t>(level - 1)],
                      before.extraValues[static_cast<std::size_t>(level - 1)])
                << level;
        }
        EXPECT_EQ(store.undoBuffer, before.undoBuffer);
        EXPECT_EQ(store.copyBuffer, before.copyBuffer);
    }
}

TEST(LevelOrder, LevelsOutsideTheCountAreRefusedWithoutAChange) {
    const LevelStore before = numberedLevels();
    LevelStore store = before;
    EXPECT_THROW(moveLevel(store, kLevels, 0, 2), std::out_of_range);
    // Level 6 exists in the store but lies beyond the count of 5: the count passed in is the
    // bound, not the size of the store.
    EXPECT_THROW(moveLevel(store, kLevels, 2, kLevels + 1), std::out_of_range);
    EXPECT_THROW(deleteLevel(store, kLevels, kLevels + 1, kNewValues), std::out_of_range);
    EXPECT_THROW(insertEmptyLevel(store, kLevels, 0, kNewValues), std::out_of_range);
    // The count itself is checked too: 7 is more than the 6 levels the store has.
    EXPECT_THROW(moveLevel(store, kStoreLevels + 1, 1, 2), std::out_of_range);
    EXPECT_EQ(store.levelField, before.levelField);
    EXPECT_EQ(store.levelNames, before.levelNames);
    EXPECT_EQ(store.extraValues, before.extraValues);
}

TEST(LevelOrder, AddingALevelAtTheEndKeepsEveryLevel) {
    const LevelStore before = numberedLevels();
    LevelStore store = before;
    // Names have slots beyond the store's levels, so slot 7 can hold text before level 7 exists.
    store.levelName(kStoreLevels + 1) = "left from an earlier, larger set";
    store.copyBuffer(1, 1) = 42; // the clipboard keeps its level

    EXPECT_EQ(addLevelAtEnd(store, kStoreLevels, kNewValues), kStoreLevels + 1);
    ASSERT_EQ(store.maxLevels(), kStoreLevels + 1);
    for (int level = 1; level <= kStoreLevels; ++level) {
        EXPECT_EQ(levelCells(store, level), levelCells(before, level)) << level;
        EXPECT_EQ(store.levelName(level), before.levelName(level)) << level;
        EXPECT_EQ(store.extraValues[level - 1], before.extraValues[level - 1]) << level;
    }
    EXPECT_TRUE(levelIsEmpty(store, kStoreLevels + 1));
    EXPECT_EQ(store.extraValues[kStoreLevels], kNewValues);
    EXPECT_EQ(store.copyBuffer(1, 1), 42);

    // A count that is not the store's, and the limit, are refused.
    EXPECT_THROW(addLevelAtEnd(store, kStoreLevels, kNewValues), std::out_of_range);
    LevelStore full = smallStore(2, 2, kLevelLimit);
    EXPECT_THROW(addLevelAtEnd(full, kLevelLimit, kNewValues), std::out_of_range);
    EXPECT_EQ(full.maxLevels(), kLevelLimit);
}
