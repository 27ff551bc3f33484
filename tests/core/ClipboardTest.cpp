/*
 * Checks how one level travels through the clipboard that LevelStore carries. CopyLevel puts the
 * level's cells into copyBuffer and the value texts, still unconverted, into copiedValues; the
 * other operations work from there, so a copy has to come first. Pasting replaces cells, merging
 * fills just the empty ones, and inserting to all levels also turns the texts into numbers. The
 * tests build a small store, copy one level, apply one operation and compare what was written with
 * what had to stay.
 */
#include "editing/Clipboard.h"
#include "EditingFixture.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

using namespace brakkel;
using brakkel::testing::fillPattern;
using brakkel::testing::levelCells;
using brakkel::testing::smallStore;

namespace {

// The last text has a leading zero and the tenth a sign: they stay as typed in copiedValues and
// become 712 and -7 in InsertToAllLevels.
const std::array<std::string, kValueCount> kTexts = {"0", "1", "8", "4",  "2", "2",
                                                     "3", "0", "0", "-7", "1", "0712"};

} // namespace

TEST(Clipboard, CopyThenPasteGivesTheSameCells) {
    LevelStore store = smallStore(6, 4, 5);
    fillPattern(store, 2);
    fillPattern(store, 5);
    store.cell(5, 0, 0) = 1008; // the copy's empty cells overwrite too
    CopyLevel(store, 2, kTexts);
    EXPECT_EQ(store.copyBuffer, levelCells(store, 2));
    EXPECT_EQ(store.copiedValues, kTexts);

    PasteLevelCells(store, 5);
    EXPECT_EQ(levelCells(store, 5), levelCells(store, 2));
    EXPECT_EQ(levelCells(store, 4), CellArray(6, 4));
}

TEST(Clipboard, MergeFillsOnlyEmptyCellsWithTheWholeCopiedCell) {
    LevelStore store = smallStore(3, 2, 2);
    store.cell(1, 0, 0) = 300; // donut in the copy
    store.cell(1, 1, 0) = 304;
    store.cell(1, 2, 1) = 5;
    CopyLevel(store, 1, kTexts);

    // Ladder and donut are not combined into 304: a target cell that holds anything keeps its
    // value. Cell (1, 0) is empty here and takes 304 whole.
    store.cell(2, 0, 0) = 4; // ladder where the copy has a donut
    store.cell(2, 2, 1) = 400;
    MergeLevel(store, 2);
    CellArray expected(3, 2);
    expected(0, 0) = 4;
    expected(1, 0) = 304;
    expected(2, 1) = 400;
    EXPECT_EQ(levelCells(store, 2), expected);
}

TEST(Clipboard, InsertToAllGivesEveryLevelTheCellsAndValues) {
    LevelStore store = smallStore(4, 3, 50);
    for (int level = 1; level <= 50; ++level) {
        fillPattern(store, level);
        store.levelName(level) = "L" + std::to_string(level);
    }
    CopyLevel(store, 7, kTexts);
    const CellArray copy = store.copyBuffer;
    // Value row 51 lies just behind the store's 50 levels, so the 99 reveals a loop that runs one
    // level too far.
    store.extraValue(51, 1) = 99;

    InsertToAllLevels(store);
    const std::array<int32_t, kValueCount> numbers = {0, 1, 8, 4, 2, 2, 3, 0, 0, -7, 1, 712};
    for (int level = 1; level <= 50; ++level) {
        EXPECT_EQ(levelCells(store, level), copy) << level;
        // extraValues counts levels from 0, levelName and extraValue from 1.
        EXPECT_EQ(store.extraValues[level - 1], numbers) << level;
        EXPECT_EQ(store.levelName(level), "L" + std::to_string(level));
    }
    EXPECT_EQ(store.extraValue(51, 1), 99);
}

TEST(Clipboard, InsertToAllStopsAtTheFirstInvalidText) {
    LevelStore store = smallStore(2, 2, 3);
    store.cell(2, 1, 1) = 8;
    auto texts = kTexts;
    texts[4] = "2x"; // value 5
    CopyLevel(store, 2, texts);
    // No copied text is -1, so a value that still holds it afterwards was not written.
    for (int level = 1; level <= 3; ++level)
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = -1;

    try {
        InsertToAllLevels(store);
        FAIL() << "no ConvertError";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'2x' ist kein gültiger Integerwert");
    }
    // Every level's cells are written first, then level 1's values up to the bad one.
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(store.cell(level, 1, 1), 8) << level;
    const std::array<int32_t, kValueCount> level1 = {0, 1, 8, 4, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(store.extraValues[0], level1);
    for (int k = 1; k <= kValueCount; ++k)
        EXPECT_EQ(store.extraValue(2, k), -1);
}

TEST(Clipboard, MergeWithAllFillsEmptyCellsOfEveryLevelOnly) {
    LevelStore store = smallStore(3, 2, 4);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            store.cell(1, c, r) = 1;
    CopyLevel(store, 1, kTexts);
    store.cell(1, 0, 0) = 1000; // changed after the copy: stays
    store.cell(3, 2, 1) = 304;
    // The copied text for value 6 is "2", so a surviving 55 shows that merging leaves the values
    // alone.
    store.extraValue(3, 6) = 55;
    store.levelName(3) = "Drei";

    MergeWithAllLevels(store);
    EXPECT_EQ(store.cell(1, 0, 0), 1000);
    for (int level = 2; level <= 4; ++level)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(store.cell(level, c, r), level == 3 && c == 2 && r == 1 ? 304 : 1);
    EXPECT_EQ(store.extraValue(3, 6), 55);
    EXPECT_EQ(store.levelName(3), "Drei");
}
