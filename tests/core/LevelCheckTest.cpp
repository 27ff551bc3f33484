#include "final/LevelCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace brakkel;

namespace {
LevelStore smallStore() {
    LevelStore store = LevelStore::withGrid(30, 24, 3);
    for (int level = 1; level <= 3; ++level)
        store.extraValue(level, 10) = 1000; // no random donuts
    return store;
}

// One of every item the rules ask for, in level 2 (its neighbours stay empty).
void makeValid(LevelStore& store, int level) {
    // Only rows 0 and 23 are used, so items that place() adds later do not overwrite these. The
    // counts start at one each, which the limit cases below rely on.
    store.cell(level, 0, 0) = 304; // a donut on a ladder
    store.cell(level, 1, 0) = 400;
    store.cell(level, 2, 0) = 500;
    store.cell(level, 3, 0) = 701;
    store.cell(level, 29, 23) = 1000;
}

// Puts count items of a kind into free cells of the level, from the bottom row up.
void place(LevelStore& store, int level, int32_t value, int count) {
    // Filling starts in row 22 and moves up a row after 30 items: 35 items take all of row 22 and
    // columns 0 to 4 of row 21. Row 23 stays free for the Nubo, and row 0 is reached only beyond
    // 660 items. A second call for the same level starts at the same cell and overwrites the
    // first.
    for (int i = 0; i < count; ++i)
        store.cell(level, i % 30, 22 - i / 30) = value;
}

const std::string kHeading = "The following errors occured:";
} // namespace

TEST(LevelCheck, EmptyLevelBreaksFiveRulesInOrder) {
    LevelStore store = smallStore();
    const LevelCheckResult result = CheckLevel(store, 2);
    // The order matters as well as the content, because the report prints its lines in this order.
    EXPECT_EQ(result.failed,
              (std::vector<LevelRule>{LevelRule::NoDonut, LevelRule::NoGoal, LevelRule::NoPhoenix,
                                      LevelRule::NoOpponent, LevelRule::NotOneNubo}));
    EXPECT_EQ(levelCheckReport(store, 2, "Name"), "The following errors occured:\r\n"
                                                  " - You need at least one donut!\r\n"
                                                  " - You need at least one goal!\r\n"
                                                  " - You need at least one phoenix!\r\n"
                                                  " - You need at least one opponent!\r\n"
                                                  " - You need exactly one Nubo!");

    // Backgrounds alone never make a level.
    for (int column = 0; column < 30; ++column)
        store.cell(2, column, 23) = 1 + column % 8;
    EXPECT_EQ(CheckLevel(store, 2).failed.size(), 5u);
}

TEST(LevelCheck, ValidLevelAndTheNameWarning) {
    LevelStore store = smallStore();
    makeValid(store, 2);
    const LevelCheckResult result = CheckLevel(store, 2);
    EXPECT_TRUE(result.passes());
    EXPECT_EQ(result.donuts, 1);
    EXPECT_EQ(result.goals, 1);
    EXPECT_EQ(result.phoenixes, 1);
    EXPECT_EQ(result.opponents, 1);
    EXPECT_EQ(result.heroes, 1);
    EXPECT_EQ(result.questionPlaces, 0);

    EXPECT_EQ(levelCheckReport(store, 2, "Castle"), "This level is ok!");
    EXPECT_EQ(levelCheckReport(store, 2, ""),
              "This level is ok!\r\n... but you should enter a levelname!");
    // A single space counts as a name; only the empty text brings the warning.
    EXPECT_EQ(levelCheckReport(store, 2, " "), "This level is ok!");

    // The name warning never comes with errors.
    store.cell(2, 29, 23) = 0;
    EXPECT_EQ(levelCheckReport(store, 2, ""), kHeading + "\r\n - You need exactly one Nubo!");
}

// Each case starts from a valid level and changes one thing; the report must list exactly
// the lines given.
TEST(LevelCheck, SingleRuleLimits) {
    // The counts in these cases add to the one item makeValid() has already set: placing 9 goals
    // gives 10, which is still allowed, and placing 10 gives 11, which is not.
    struct Case {
        const char* what;
        std::function<void(LevelStore&)> change;
        std::vector<std::string> lines; // empty: the level passes
    } cases[] = {
        {"10 goals", [](LevelStore& s) { place(s, 2, 400, 9); }, {}},
        {"11 goals", [](LevelStore& s) { place(s, 2, 400, 10); }, {" - No more than 10 goals!"}},
        {"10 phoenixes", [](LevelStore& s) { place(s, 2, 502, 9); }, {}},
        {"11 phoenixes",
         [](LevelStore& s) { place(s, 2, 500, 10); },
         {" - No more than 10 phoenix!"}},
        {"15 opponents", [](LevelStore& s) { place(s, 2, 700, 14); }, {}},
        {"16 opponents",
         [](LevelStore& s) { place(s, 2, 704, 15); },
         {" - No more than 15 opponents!"}},
        {"no Nubo",
         [](LevelStore& s) { s.cell(2, 29, 23) = 0; },
         {" - You need exactly one Nubo!"}},
        {"two Nubos",
         [](LevelStore& s) { s.cell(2, 28, 23) = 1004; },
         {" - You need exactly one Nubo!"}},
        {"3 places, 4 random donuts",
         [](LevelStore& s) {
             place(s, 2, 600, 3);
             // Slot 10 holds the number of random donuts plus 1000, so 1004 asks for 4 where only
             // 3 places exist. 1003 in the next case just fits.
             s.extraValue(2, 10) = 1004;
         },
         {" - More random donuts than `?`!"}},
        {"3 places, 3 random donuts",
         [](LevelStore& s) {
             place(s, 2, 600, 3);
             s.extraValue(2, 10) = 1003;
         },
         {}},
        {"negative random donuts", [](LevelStore& s) { s.extraValue(2, 10) = -1035; }, {}},
        {"only codes 8 and 9 for opponents",
         [](LevelStore& s) {
             // This overwrites the level's only opponent, the 701 in column 3, so neither 800 nor
             // 901 may count as one.
             s.cell(2, 3, 0) = 800;
             s.cell(2, 4, 0) = 901;
         },
         {" - You need at least one opponent!"}},
        {"bombs and unknown kinds",
         [](LevelStore& s) {
             s.cell(2, 5, 0) = 100;
             s.cell(2, 6, 0) = 200;
             s.cell(2, 7, 0) = 1100;
             s.cell(2, 8, 0) = 1700;
         },
         {}},
        {"several at once",
         [](LevelStore& s) {
             // The level's only donut gives way to a background, 15 opponents join the existing
             // one to make 16, and a second Nubo appears. The three lines must come in rule order.
             s.cell(2, 0, 0) = 4;
             place(s, 2, 700, 15);
             s.cell(2, 28, 23) = 1000;
         },
         {" - You need at least one donut!", " - No more than 15 opponents!",
          " - You need exactly one Nubo!"}},
    };
    for (const Case& c : cases) {
        LevelStore store = smallStore();
        makeValid(store, 2);
        c.change(store);
        std::string expected = "This level is ok!";
        // Each line brings its own line break in front, so the report ends without one.
        if (!c.lines.empty()) {
            expected = kHeading;
            for (const std::string& line : c.lines)
                expected += "\r\n" + line;
        }
        EXPECT_EQ(levelCheckReport(store, 2, "x"), expected) << c.what;
    }
}

TEST(LevelCheck, CountsOnlyTheGivenLevel) {
    LevelStore store = smallStore();
    makeValid(store, 2);
    // Levels 1 and 3 would fail by themselves, with 20 goals and two Nubos; none of that may leak
    // into level 2.
    place(store, 1, 400, 20);
    place(store, 3, 1000, 2);
    store.extraValue(2, 10) = 1035;
    store.extraValue(1, 10) = 1000;
    place(store, 2, 600, 35);
    const LevelCheckResult result = CheckLevel(store, 2);
    EXPECT_TRUE(result.passes());
    EXPECT_EQ(result.goals, 1);
    EXPECT_EQ(result.heroes, 1);
    EXPECT_EQ(result.questionPlaces, 35);
    EXPECT_EQ(result.randomDonuts, 35);
    // Levels count from 1 to 3 in this store, so both neighbours of that range must throw.
    EXPECT_THROW(CheckLevel(store, 0), std::out_of_range);
    EXPECT_THROW(CheckLevel(store, 4), std::out_of_range);
}

TEST(LevelCheck, LevelsCheckedOnTwoThreadsInOrder) {
    LevelStore store = LevelStore::withGrid(30, 24, 7);
    for (int level = 1; level <= 7; ++level) {
        if (level % 2 == 1)
            makeValid(store, level);
        place(store, level, 400, level * 3); // too many goals from level 4 on
        // These Nubos overwrite the first goals just placed. Level 4 keeps 12 - 1 = 11 goals and
        // fails, while level 3 gets no extra Nubo and has 9 + 1 = 10 goals, still within the
        // limit.
        place(store, level, 1000 + level, level % 3);
        store.extraValue(level, 10) = 1000 + level;
    }
    // Joining the counts and the failed rules into one text compares them in a single step,
    // including the order of the rules, and a mismatch prints readably.
    auto shown = [](const LevelCheckResult& r) {
        std::string text = std::to_string(r.donuts) + " " + std::to_string(r.goals) + " " +
                           std::to_string(r.phoenixes) + " " + std::to_string(r.opponents) + " " +
                           std::to_string(r.heroes) + " " + std::to_string(r.randomDonuts) + ":";
        for (LevelRule rule : r.failed)
            text += " " + std::to_string(static_cast<int>(rule));
        return text;
    };
    for (int levels : {0, 1, 2, 7}) {
        // The results must be the same whatever the threshold for using two threads, and must stay
        // in level order, with level 1 at index 0. Asking for 0 levels gives an empty list.
        for (int64_t twoThreadsFrom : {int64_t{1}, kTwoThreadCells}) {
            const std::vector<LevelCheckResult> results =
                CheckLevels(store, levels, twoThreadsFrom);
            ASSERT_EQ(results.size(), static_cast<std::size_t>(levels));
            for (int level = 1; level <= levels; ++level)
                EXPECT_EQ(shown(results[level - 1]), shown(CheckLevel(store, level)))
                    << levels << " levels, level " << level;
        }
    }
    // The store has 7 levels, so asking for 8 must throw to the caller also with the lowest
    // threshold.
    EXPECT_THROW(CheckLevels(store, 8, 1), std::out_of_range);
}

// Cells are counted eight at a time as 16-bit numbers and the rest of a column one by one:
// the edges of every counted range, and values far outside them (also those whose low 16
// bits fall in a range), count the same in each row of a column of eleven.
TEST(LevelCheck, CountsEachKindToTheEdgesOfItsRange) {
    struct Row {
        int32_t value;
        int LevelCheckResult::*counted; // nullptr: counted as nothing
    };
    const Row rows[] = {
        {299, nullptr},
        {300, &LevelCheckResult::donuts},
        {399, &LevelCheckResult::donuts},
        {400, &LevelCheckResult::goals},
        {499, &LevelCheckResult::goals},
        {500, &LevelCheckResult::phoenixes},
        {599, &LevelCheckResult::phoenixes},
        {600, &LevelCheckResult::questionPlaces},
        {699, &LevelCheckResult::questionPlaces},
        {700, &LevelCheckResult::opponents},
        {799, &LevelCheckResult::opponents},
        {800, nullptr},
        {999, nullptr},
        {1000, &LevelCheckResult::heroes},
        {1099, &LevelCheckResult::heroes},
        {1100, nullptr},
        {-1, nullptr},
        {-700, nullptr},
        {INT32_MIN, nullptr},
        {INT32_MAX, nullptr},
        {32767, nullptr},
        {32768, nullptr},
        {65536 + 300, nullptr},
        {-65536 + 1000, nullptr},
    };
    int LevelCheckResult::*const kinds[] = {
        &LevelCheckResult::donuts,    &LevelCheckResult::goals,
        &LevelCheckResult::phoenixes, &LevelCheckResult::questionPlaces,
        &LevelCheckResult::opponents, &LevelCheckResult::heroes};
    for (const Row& row : rows) {
        for (int at = 0; at < 11; ++at) {
            LevelStore store = LevelStore::withGrid(2, 11, 1);
            store.cell(1, 1, at) = row.value;
            store.cell(1, 0, at) = row.value;
            const LevelCheckResult result = CheckLevel(store, 1);
            for (int LevelCheckResult::*kind : kinds)
                EXPECT_EQ(result.*kind, kind == row.counted ? 2 : 0)
                    << row.value << " in row " << at;
        }
    }
}

// The counts taken while a file is read come in runs of cell lines that start and end
// anywhere: inside a row, on a level's edge, across several levels, on threads at once. Each
// way of cutting the lines gives what CheckLevel gives.
TEST(LevelCheck, CountsWhileReadingEqualTheCheckOfTheStore) {
    constexpr int kColumns = 30, kRows = 24, kLevels = 7;
    LevelStore store = LevelStore::withGrid(kColumns, kRows, kLevels);
    for (int level = 1; level <= kLevels; ++level) {
        if (level % 2 == 1)
            makeValid(store, level);
        place(store, level, 400, level * 3);
        place(store, level, 1000 + level, level % 3);
        store.cell(level, level, kRows - 1) = 703; // in the last row
        store.extraValue(level, 10) = 1000 + level;
    }
    auto shown = [](const LevelCheckResult& r) {
        std::string text = std::to_string(r.donuts) + " " + std::to_string(r.goals) + " " +
                           std::to_string(r.phoenixes) + " " + std::to_string(r.opponents) + " " +
                           std::to_string(r.heroes) + " " + std::to_string(r.questionPlaces) + " " +
                           std::to_string(r.randomDonuts) + ":";
        for (LevelRule rule : r.failed)
            text += " " + std::to_string(static_cast<int>(rule));
        return text;
    };
    const int32_t* field = store.levelField.raw().data();
    const int height = store.levelField.height();
    const int64_t lines = int64_t{kLevels} * kRows * kColumns;
    for (int64_t run : {int64_t{1}, int64_t{7}, int64_t{29}, int64_t{30}, int64_t{31},
                        int64_t{kRows * kColumns - 1}, int64_t{kRows * kColumns},
                        int64_t{2 * kRows * kColumns + 13}, lines}) {
        for (bool threads : {false, true}) {
            if (threads && run < kColumns)
                continue; // a thread a run: not thousands of them
            SCOPED_TRACE(testing::Message() << "runs of " << run << (threads ? ", threads" : ""));
            LevelCountsWhileReading counts;
            std::vector<std::thread> readers;
            for (int64_t first = 0; first < lines; first += run) {
                const CellRun cells{field,  kColumns, kRows,
                                    height, first,    std::min(run, lines - first)};
                if (threads)
                    readers.emplace_back([&counts, cells] { counts.add(cells); });
                else
                    counts.add(cells);
            }
            for (std::thread& reader : readers)
                reader.join();
            const std::vector<LevelCheckResult> results = counts.results(store, kLevels);
            ASSERT_EQ(results.size(), std::size_t{kLevels});
            for (int level = 1; level <= kLevels; ++level)
                EXPECT_EQ(shown(results[level - 1]), shown(CheckLevel(store, level)))
                    << "level " << level;
        }
    }
    LevelCountsWhileReading counts;
    EXPECT_THROW(counts.results(store, kLevels + 1), std::out_of_range);
    EXPECT_THROW(counts.add({field, kColumns, kRows, height, lines - 1, 2}), std::out_of_range);
}
