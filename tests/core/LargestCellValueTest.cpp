/*
 * Checks that the search for the largest cell value covers the whole grid of the levels asked for,
 * never answers below zero and refuses more levels than the store holds.
 */
#include "store/LargestCellValue.h"

#include <gtest/gtest.h>

using namespace brakkel;

namespace {
LevelStore storeOf(int columns, int rows, int levels) {
    LevelStore store;
    store.columnCount = columns;
    store.rowCount = rows;
    store.resizeLevelArrays(levels);
    return store;
}
} // namespace

TEST(LargestCellValue, EmptyOrNegativeCellsGiveZero) {
    LevelStore store = storeOf(30, 24, 50);
    EXPECT_EQ(LargestCellValue(store, 50), 0);
    store.cell(7, 3, 3) = -5;
    EXPECT_EQ(LargestCellValue(store, 50), 0);
}

TEST(LargestCellValue, FindsTheLargestCellAnywhereInTheLevelset) {
    struct Case {
        int level, column, row;
    } cases[] = {{1, 0, 0}, {50, 29, 23}, {17, 12, 5}, {50, 0, 23}, {1, 29, 0}};
    // A fresh store per case keeps earlier hits out; the 304 must lose to the 1007 wherever that
    // lies, also in the last level's corner cells.
    for (const Case& c : cases) {
        LevelStore store = storeOf(30, 24, 50);
        store.cell(3, 1, 1) = 304;
        store.cell(c.level, c.column, c.row) = 1007;
        EXPECT_EQ(LargestCellValue(store, 50), 1007) << c.level << "/" << c.column << "/" << c.row;
    }
}

TEST(LargestCellValue, LooksOnlyAtTheFirstMaxLevels) {
    LevelStore store = storeOf(4, 3, 10);
    // Level 6 lies just past a limit of 5, so its 900 may count only once the limit is 6.
    store.cell(6, 2, 2) = 900;
    store.cell(5, 3, 2) = 8;
    EXPECT_EQ(LargestCellValue(store, 5), 8);
    EXPECT_EQ(LargestCellValue(store, 6), 900);
    EXPECT_THROW(LargestCellValue(store, 11), std::out_of_range);
}
