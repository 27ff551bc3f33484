/*
 * Checks the readable side of comparing levelsets: names and characters for cell values, a whole
 * levelset as text, and the differences between two levelsets. Text and diff follow the same idea:
 * a value that fits a known form gets its name, and one that doesn't appears as a raw number. The
 * text can come from a filled LevelStore or straight from the lines of a work file, and the
 * longest test holds these two routes against each other, failures included. Reports are compared
 * as whole strings, so wording, order and spacing all count.
 */
#include "EditingFixture.h"
#include "FileTestSupport.h"
#include "compare/ItemNames.h"
#include "compare/LevelsetDiff.h"
#include "compare/LevelsetText.h"
#include "files/WorkFile.h"
#include "store/Ansi.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <variant>

using namespace brakkel;
using brakkel::testing::smallStore;

// A cell is foreground * 100 + background: 304 is 3 (donut) on 4 (ladder), 1006 is 10 (Nubo) on 6
// (I - pole). Backgrounds run from 0 to 8 and foregrounds from 0 to 10, so 9, 1100 and -1 fall
// outside; they get their number as name and "?" as character.
TEST(ItemNames, NamesCellsByThePalettesItems) {
    const struct {
        int32_t value;
        const char* name;
        const char* character;
    } cases[] = {
        {0, "empty", "."},
        {1, "weak platform", "-"},
        {4, "ladder", "H"},
        {8, "+ - pole", "+"},
        {300, "donut", "o"},
        {304, "donut in front of a ladder", "ö"},
        {1006, "Nubo in front of an I - pole", "Í"},
        {101, "unarmed bomb in front of a weak platform", "ā"},
        {908, "opponent 9 in front of a + - pole", "Ę"},
        {9, "value 9", "?"},
        {1100, "value 1100", "?"},
        {-1, "value -1", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cellName(c.value), c.name) << c.value;
        EXPECT_EQ(cellCharacter(c.value), c.character) << c.value;
    }
}

TEST(ItemNames, EveryKnownCellHasACharacterOfItsOwn) {
    // The set holds views, not copies, so the characters must outlive the loop.
    std::set<std::string_view> seen;
    for (int32_t value = 0; value <= kLargestKnownCell; ++value) {
        if (!isKnownCell(value))
            continue;
        const std::string_view c = cellCharacter(value);
        // One character: a lead byte and its continuation bytes only.
        const auto continuation = [](char b) { return (b & 0xC0) == 0x80; };
        ASSERT_FALSE(c.empty());
        EXPECT_FALSE(continuation(c[0])) << value;
        for (std::size_t i = 1; i < c.size(); ++i)
            EXPECT_TRUE(continuation(c[i])) << value;
        EXPECT_LE(c.size(), 3u) << value; // the text form keeps three bytes a cell
        // The text form draws unknown cells as "?", so a known cell with that character could not
        // be told from them.
        EXPECT_NE(c, "?") << value;
        EXPECT_NE(c, " ") << value;
        EXPECT_TRUE(seen.insert(c).second) << value << " shares " << c;
    }
    // Backgrounds 0 to 8 times foregrounds 0 to 10 make 99. The count also catches an isKnownCell
    // that has become too strict, since the loop just skips what it rejects.
    EXPECT_EQ(seen.size(), 9u * 11u); // no item or nothing, in front and behind
}

TEST(LevelsetText, HeaderNamedValuesRowsAndUnknownValues) {
    LevelStore store = smallStore(3, 2, 2);
    store.levelName(1) = "M\xFCller"; // Windows-1252
    // Values that can be read as settings: 21333 alone gives three lines, 2024 and 1012 together
    // give one speed, and 1012 as value 10 means 12 random donuts (1012 - 1000). Each line stands
    // where its value stands in the order.
    store.extraValues[0] = {2016, 1008, 21333, 3008, 2024, 1012, 4, 507, 2410, 1012, 1302, 5001};
    // Near misses that must stay raw numbers: 1524 makes no speed pair with 5, 999 lies below the
    // 1000 that means no random donuts, and 5002 names no stoneset. Just 1301, as value 11, is
    // readable.
    store.extraValues[1] = {1, 2, 3, 4, 1524, 5, 11, 8, 9, 999, 1301, 5002};
    store.cell(1, 0, 0) = 304;
    store.cell(1, 2, 1) = 1000;
    // The row shows this cell and the -3 below as "?", so their numbers are listed after the rows
    // with column and row.
    store.cell(2, 1, 0) = 9;
    store.cell(2, 2, 1) = -3;
    EXPECT_EQ(levelsetText(store), "grid: 3 x 2, 2 levels\n"
                                   "\n"
                                   "level 1 \"Müller\"\n"
                                   "  value 1: 2016\n"
                                   "  value 2: 1008\n"
                                   "  Opponent steals donuts: no\n"
                                   "  Show '?': yes\n"
                                   "  Field of view: 3\n"
                                   "  value 4: 3008\n"
                                   "  Speed Opponents: 3\n"
                                   "  Music: 4\n"
                                   "  value 8: 507\n"
                                   "  value 9: 2410\n"
                                   "  Random donuts: 12\n"
                                   "  preview level: no\n"
                                   "  Stoneset: 5\n"
                                   "  0 ö..\n"
                                   "  1 ..I\n"
                                   "\n"
                                   "level 2 \"\"\n"
                                   "  value 1: 1\n"
                                   "  value 2: 2\n"
                                   "  value 3: 3\n"
                                   "  value 4: 4\n"
                                   "  value 5: 1524\n"
                                   "  value 6: 5\n"
                                   "  value 7: 11\n"
                                   "  value 8: 8\n"
                                   "  value 9: 9\n"
                                   "  value 10: 999\n"
                                   "  preview level: yes\n"
                                   "  value 12: 5002\n"
                                   "  0 .?.\n"
                                   "  1 ..?\n"
                                   "  ? column 1, row 0: 9\n"
                                   "  ? column 2, row 1: -3\n");
}

TEST(LevelsetText, StraightFromTheLinesAsFromTheStoreTheLinesFill) {
    // Seven levels of 6 x 5 whose cells run through every known value and some unknown
    // ones, saved as a work file. Read straight from its lines, with the levels split in two
    // halves (levels 1-3 and 4-7) and from the top, each variant of the file gives the text
    // of the store ParseWorkFileInto fills from it, or the same failure at the same line.
    constexpr int kColumns = 6, kRows = 5, kLevels = 7;
    LevelStore store = smallStore(kColumns, kRows, kLevels);
    int i = 0; // the first 99 cells hold every foreground (or none) on every background
    for (int level = 1; level <= kLevels; ++level) {
        // The remainder picks the foreground, the quotient the background: i = 10 gives 1000, i =
        // 11 gives 1, i = 98 gives 1008. From 99 on the values repeat, and 210 cells hold two full
        // rounds.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column, ++i)
                store.cell(level, column, row) = (i % 11) * 100 + (i / 11) % 9;
        store.extraValues[static_cast<std::size_t>(level - 1)] = {
            2016, 1008, 21333, 3008, 2024, 1012, level, 507, 2410, 1012, 1302, 5001};
    }
    // The known values replaced here and in the next two lines, at i = 30, 119 and 195, occur
    // again at 129, 20 and 96, so the file still holds every known cell.
    store.cell(2, 0, 0) = -1;
    store.cell(4, 5, 4) = std::numeric_limits<int32_t>::min();
    store.cell(7, 3, 2) = std::numeric_limits<int32_t>::max();
    // The outer spaces belong to the name and must survive saving and reading.
    store.levelName(1) = utf8ToAnsi(" Müller ");
    store.levelName(4) = utf8ToAnsi("Straße – Ölfass");
    WorkFileHeader header;
    header.columnCount = kColumns;
    header.rowCount = kRows;
    header.currentLevel = 1;
    header.maxLevels = kLevels;
    filetest::TempFolder folder;
    SaveWorkFile(folder / "set.LED", header, store, kLevels, "102");
    const std::string saved = filetest::readBytes(folder / "set.LED");

    std::vector<std::string> good;
    // Relies on every line ending in CR LF, the last one too: the search must find an end for
    // start to move on.
    for (std::size_t start = 0; start < saved.size();) {
        const std::size_t end = saved.find("\r\n", start);
        good.push_back(saved.substr(start, end - start));
        start = end + 2;
    }
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        return bytes;
    };
    // Lines are numbered from 1 here, as in firstCell and middle, hence the - 1 for the index.
    const auto withLines = [&](std::initializer_list<std::pair<int, const char*>> changes) {
        std::vector<std::string> lines = good;
        for (const auto& [line, text] : changes)
            lines[static_cast<std::size_t>(line - 1)] = text;
        return joined(lines);
    };
    const auto firstLines = [&](int count) {
        return joined(std::vector<std::string>(good.begin(), good.begin() + count));
    };
    const int firstCell = 53 + 13 * kLevels;
    const int middle = firstCell + 3 * kRows * kColumns; // level 4's first cell
    std::string crOnly = joined(good);
    std::erase(crOnly, '\n');

    // With bad lines in both halves, 149 and 304, a reader going from the top meets 149 first, so
    // the second half's failure must not win, whichever half is done first. 9999999999 consists of
    // digits alone but does not fit into 32 bits.
    const std::pair<const char*, std::string> files[] = {
        {"CR LF", joined(good)},
        {"CR only", crOnly},
        {"a value bad", withLines({{53 + 12 * 2 + 4, "4x"}})},
        {"first half's last cell bad", withLines({{middle - 1, "x"}})},
        {"second half's first cell bad", withLines({{middle, "x"}})},
        {"bad in both halves", withLines({{firstCell + 5, "-"}, {middle + 70, "9999999999"}})},
        {"bad in the second half only", withLines({{middle + 100, "1 "}})},
        {"ends in the names", firstLines(firstCell - 3)},
        {"ends in the first half", firstLines(middle - 10)},
        {"ends right at the middle", firstLines(middle - 1)},
        {"ends in the second half", firstLines(middle + 40)},
        {"ends inside a line", firstLines(middle + 40) + "12"},
        {"byte 26 in the second half", firstLines(middle + 7) + "\x1A" + joined(good)},
    };
    using Outcome = std::variant<std::string, std::string>; // the text, or the failure
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const TextFile file = TextFile::fromBytes(bytes);
        LineReader storeLines(file);
        storeLines.skip(kWorkFileHeaderLines);
        // Both alternatives are strings, so they can be set by index only: 0 for a text, 1 for a
        // failure. Comparing two outcomes compares the index too, so a text never equals a failure
        // with the same wording.
        Outcome expected;
        try {
            LevelStore read;
            ParseWorkFileInto(storeLines, kColumns, kRows, kLevels, read);
            expected.emplace<0>(levelsetText(read));
        } catch (const LineConvertError& e) {
            expected.emplace<1>(std::to_string(e.line()) + ": " + e.what());
        }
        // From 1 on, seven levels are enough for the split; the largest int64_t is out of reach,
        // so that run reads from the top. The outcome must not depend on the choice.
        for (int64_t twoThreadsFrom : {int64_t{1}, std::numeric_limits<int64_t>::max()}) {
            SCOPED_TRACE(twoThreadsFrom);
            // Reading moves a LineReader on, so each run gets a fresh one placed behind the
            // header.
            LineReader lines(file);
            lines.skip(kWorkFileHeaderLines);
            Outcome text;
            try {
                text.emplace<0>(
                    levelsetTextFromLines(lines, kColumns, kRows, kLevels, twoThreadsFrom)
                        .joined());
                // The reader stands after the cells, where the version line follows.
                if (what == std::string("CR LF")) {
                    EXPECT_EQ(lines.next(), "102");
                }
            } catch (const LineConvertError& e) {
                text.emplace<1>(std::to_string(e.line()) + ": " + e.what());
            }
            EXPECT_EQ(text, expected);
        }
    }
    // The file as saved holds the store's own levelset.
    const TextFile file = TextFile::fromBytes(saved);
    LineReader lines(file);
    lines.skip(kWorkFileHeaderLines);
    const std::string text = levelsetTextFromLines(lines, kColumns, kRows, kLevels, 1).joined();
    // Agreement with ParseWorkFileInto would not show a mistake that both routes share, so the
    // text is also held against the store that was saved.
    EXPECT_EQ(text, levelsetText(store));
    EXPECT_NE(text.find("  ? column 3, row 2: 2147483647\n"), std::string::npos);
}

TEST(LevelsetDiff, ReportsNamesSettingsAndCellsLevelByLevel) {
    LevelStore before = smallStore(4, 3, 3);
    for (int level = 1; level <= 3; ++level)
        before.extraValues[static_cast<std::size_t>(level - 1)] = {
            2016, 1008, 12000, 3008, 1524, 712, 0, 507, 2410, 1000, 1301, 1001};
    before.cell(2, 3, 1) = 4;
    LevelStore after = before;
    after.levelName(1) = "Neu";
    // 12000 and 22333 have the same second digit, which is why the report has no line for Show
    // '?'.
    after.extraValue(1, 3) = 22333; // steals off, field of view 3
    after.extraValue(1, 9) = 2411;
    after.extraValue(2, 5) = 1224; // speed pair broken: the raw numbers
    after.cell(2, 3, 1) = 304;
    after.cell(2, 0, 2) = 1;
    after.cell(2, 2, 0) = 1100;

    const LevelsetDiff diff = diffLevelsets(before, after);
    // Cells are reported row by row, whatever order they were set in: (2, 0), then (3, 1), then
    // (0, 2). Level 3 is unchanged and does not appear.
    EXPECT_EQ(diffReport(diff), "level 1, name: \"\" → \"Neu\"\n"
                                "level 1, Opponent steals donuts: yes → no\n"
                                "level 1, Field of view: 8 → 3\n"
                                "level 1, value 9: 2410 → 2411\n"
                                "level 2, value 5: 1524 → 1224\n"
                                "level 2, column 2, row 0: empty → value 1100\n"
                                "level 2, column 3, row 1: ladder → donut in front of a ladder\n"
                                "level 2, column 0, row 2: empty → weak platform\n");
    // The statistics count raw values, not report lines: value 3 changed two settings but counts
    // once, so level 1 has two values where the report has three lines.
    EXPECT_EQ(diffStat(diff), "level 1: 1 name, 2 values\n"
                              "level 2: 1 value, 3 cells\n"
                              "2 levels changed: 1 name, 3 values, 3 cells\n");
    EXPECT_FALSE(diff.identical());
    EXPECT_TRUE(diffLevelsets(before, before).identical());
}

TEST(LevelsetDiff, ComparesDifferentSizesWhereTheyOverlap) {
    LevelStore before = smallStore(4, 3, 3);
    LevelStore after = smallStore(3, 5, 2);
    before.cell(2, 3, 0) = 300; // outside the overlap
    after.cell(2, 0, 4) = 300;  // outside too
    after.cell(2, 2, 2) = 400;
    // The overlap takes the smaller of each size: columns 0 to 2, rows 0 to 2, levels 1 and 2. The
    // donuts in column 3 and row 4 have no counterpart on the other side and give no line; the
    // goal at (2, 2) lies in the last shared column and row and is reported.
    const LevelsetDiff diff = diffLevelsets(before, after);
    EXPECT_EQ(diffReport(diff), "grid: 4 x 3 → 3 x 5; compared where they overlap (3 x 3)\n"
                                "levels: 3 → 2; compared where they overlap (levels 1..2)\n"
                                "level 2, column 2, row 2: empty → goal\n");
    EXPECT_FALSE(diff.identical());
    EXPECT_FALSE(diffLevelsets(before, smallStore(4, 3, 4)).identical())
        << "another level count is a difference even when the levels alike are equal";
}
