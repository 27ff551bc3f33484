#include "final/CheckPlaces.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brakkel;

namespace {

// A 6 x 5 levelset of three levels; level 2 is valid: a donut, a goal, a phoenix, an
// opponent and one Nubo in its top row, no random donuts. Levels 1 and 3 stay empty.
LevelStore validStore() {
    LevelStore store = LevelStore::withGrid(6, 5, 3);
    for (int level = 1; level <= 3; ++level)
        store.extraValue(level, 10) = 1000;
    store.cell(2, 0, 0) = 304; // a donut on a ladder
    store.cell(2, 1, 0) = 400;
    store.cell(2, 2, 0) = 500;
    store.cell(2, 3, 0) = 701;
    store.cell(2, 5, 4) = 1000;
    return store;
}

// Puts count items into level 2 from row 1 on, row by row, skipping cells that hold one.
void place(LevelStore& store, int32_t value, int count) {
    for (int i = 0, placed = 0; placed < count; ++i) {
        int32_t& cell = store.cell(2, i % 6, 1 + i / 6);
        if (cell / 100 != 0)
            continue;
        cell = value;
        ++placed;
    }
}

std::vector<CellPlace> cellsOf(const LevelCheckPlaces& places, LevelRule rule) {
    for (const FailedRule& failed : places.failed)
        if (failed.rule == rule)
            return failed.cells;
    ADD_FAILURE() << "rule " << static_cast<int>(rule) << " did not fail";
    return {};
}

// The cells of the first count free cells of place(), in reading order.
std::vector<CellPlace> placed(int count, std::vector<CellPlace> before = {}) {
    for (int i = 0; i < count; ++i)
        before.push_back({i % 6, 1 + i / 6});
    return before;
}

} // namespace

// For each rule that counts items: the level fails it and the rule marks exactly the cells of
// the items it counts, in reading order, and no others (other kinds and other levels stay
// unmarked).
TEST(CheckPlaces, EachCountingRuleMarksItsItems) {
    struct Case {
        const char* what;
        std::function<void(LevelStore&)> change;
        LevelRule rule;
        std::vector<CellPlace> cells;
    } cases[] = {
        {"11 goals", [](LevelStore& s) { place(s, 402, 10); }, LevelRule::TooManyGoals,
         placed(10, {{1, 0}})},
        {"11 phoenix fields", [](LevelStore& s) { place(s, 500, 10); }, LevelRule::TooManyPhoenixes,
         placed(10, {{2, 0}})},
        {"16 opponents", [](LevelStore& s) { place(s, 700, 15); }, LevelRule::TooManyOpponents,
         // The first three of row 0 are a donut, a goal and a phoenix.
         [] {
             std::vector<CellPlace> cells{{3, 0}};
             return placed(15, cells);
         }()},
        {"three Nubo cells",
         [](LevelStore& s) {
             s.cell(2, 4, 0) = 1000;
             s.cell(2, 0, 2) = 1003;
         },
         LevelRule::NotOneNubo,
         {{4, 0}, {0, 2}, {5, 4}}},
        {"2 \"?\" places, 3 random donuts",
         [](LevelStore& s) {
             s.cell(2, 3, 3) = 600;
             s.cell(2, 1, 1) = 605;
             s.extraValue(2, 10) = 1003;
         },
         LevelRule::FewerPlacesThanRandomDonuts,
         {{1, 1}, {3, 3}}},
    };
    for (const Case& c : cases) {
        LevelStore store = validStore();
        // Items of the same kinds in the neighbouring levels stay out of the marks.
        store.cell(1, 0, 0) = 400;
        store.cell(3, 5, 4) = 1000;
        c.change(store);
        const LevelCheckPlaces places = checkLevelPlaces(store, 2);
        ASSERT_EQ(places.failed.size(), 1u) << c.what;
        EXPECT_EQ(places.failed[0].rule, c.rule) << c.what;
        EXPECT_TRUE(ruleCountsItems(c.rule)) << c.what;
        EXPECT_EQ(cellsOf(places, c.rule), c.cells) << c.what;
        EXPECT_EQ(places.markedCells(), c.cells.size()) << c.what;
        EXPECT_EQ(places.result.failed, CheckLevel(store, 2).failed) << c.what;
    }
}

TEST(CheckPlaces, NothingMarkedForAPassingLevelOrMissingItems) {
    LevelStore store = validStore();
    // Ten goals, ten phoenix fields, fifteen opponents, three "?" for three random donuts:
    // at the limits, so nothing fails and nothing is marked.
    LevelStore full = LevelStore::withGrid(10, 6, 2);
    full.extraValue(2, 10) = 1003;
    for (int column = 0; column < 10; ++column) {
        full.cell(2, column, 0) = 400;
        full.cell(2, column, 1) = 500;
        full.cell(2, column, 2) = 700;
    }
    for (int column = 0; column < 5; ++column)
        full.cell(2, column, 3) = 700;
    full.cell(2, 0, 4) = 300;
    full.cell(2, 1, 4) = 1000;
    for (int column = 2; column < 5; ++column)
        full.cell(2, column, 4) = 600;
    for (const auto& [what, s] : {std::pair{"valid", &store}, std::pair{"at the limits", &full}}) {
        const LevelCheckPlaces places = checkLevelPlaces(*s, 2);
        EXPECT_TRUE(places.passes()) << what;
        EXPECT_TRUE(places.failed.empty()) << what;
        EXPECT_EQ(places.markedCells(), 0u) << what;
        EXPECT_EQ(levelCheckSummary(places), "This level is ok!") << what;
    }

    // An empty level misses five items: five rules fail and none of them lies anywhere, even
    // the Nubo rule, which marks cells only when there are too many. Random donuts without a
    // single "?" place point nowhere either.
    store.extraValue(1, 10) = 1002;
    const LevelCheckPlaces empty = checkLevelPlaces(store, 1);
    ASSERT_EQ(empty.failed.size(), 6u);
    for (const FailedRule& failed : empty.failed)
        EXPECT_TRUE(failed.cells.empty()) << static_cast<int>(failed.rule);
    EXPECT_EQ(empty.failed[4].rule, LevelRule::FewerPlacesThanRandomDonuts);
    EXPECT_FALSE(ruleCountsItems(LevelRule::NoDonut));
    EXPECT_FALSE(ruleCountsItems(LevelRule::NoOpponent));
    EXPECT_THROW(checkLevelPlaces(store, 4), std::out_of_range);
}

TEST(CheckPlaces, SummaryAndPlaceTexts) {
    LevelStore store = validStore();
    store.cell(2, 0, 0) = 4; // the donut goes, its ladder stays
    place(store, 700, 15);
    store.cell(2, 4, 4) = 1000;
    const LevelCheckPlaces places = checkLevelPlaces(store, 2);
    EXPECT_EQ(levelCheckSummary(places), "You need at least one donut!; No more than 15 "
                                         "opponents! (16 marked); You need exactly one Nubo! "
                                         "(2 marked)");
    EXPECT_EQ(cellsOf(places, LevelRule::NotOneNubo), (std::vector<CellPlace>{{4, 4}, {5, 4}}));
    EXPECT_EQ(cellPlaceText({12, 0}), "column 12, row 0");
    EXPECT_EQ(levelRuleText(LevelRule::FewerPlacesThanRandomDonuts),
              "More random donuts than `?`!");
}
