#include "files/SingleLevelFile.h"
#include "FileTestSupport.h"
#include "store/Ansi.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {
// Levels and values count from 1, the array from 0. The texts are passed to the save on their own,
// apart from the store.
std::array<std::string, kValueCount> valueTextsOf(const LevelStore& store, int level) {
    std::array<std::string, kValueCount> texts;
    for (int k = 1; k <= kValueCount; ++k)
        texts[k - 1] = std::to_string(store.extraValue(level, k));
    return texts;
}

// Gives each cell its own number for up to 100 columns, so a cell that lands in the wrong place is
// noticed: column 29 of row 23 is 1000 + 2300 + 29 = 3329.
int32_t storedCell(int c, int r) {
    return 1000 + r * 100 + c;
}

// A single level file of columns × rows cells numbered by storedCell.
std::string singleLevelFile(int columns, int rows) {
    // Value k is written as k * 11, which makes value 12 the 132 expected later.
    std::string bytes = crlfLines({std::to_string(columns), std::to_string(rows)});
    for (int k = 1; k <= kValueCount; ++k)
        bytes += std::to_string(k * 11) + "\r\n";
    bytes += "Stored\r\n";
    // Rows form the outer loop because the file stores a whole row before the next one.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            bytes += std::to_string(storedCell(c, r)) + "\r\n";
    return bytes;
}

void loadInto(LevelStore& store, int level, const std::string& path) {
    // The read is an argument of the apply call, so it finishes or throws before the store is
    // touched.
    ApplySingleLevel(store, level, ReadSingleLevelFile(path, store.columnCount, store.rowCount));
}
} // namespace

TEST(SingleLevelFile, SavesTheGoldenFileAndReadsItBack) {
    LevelStore store = patternedStore(3, 2, 4, 1);
    // Written as rows of columns, whereas the store and the read content are addressed by column
    // first.
    const int32_t cells[2][3] = {{0, 4, 304}, {1008, 100, 8}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            store.cell(2, c, r) = cells[r][c];
    const std::array<std::string, kValueCount> texts = {"5", "0", "12", "-3", "0", "1",
                                                        "0", "0", "0",  "0",  "0", "2147483647"};
    TempFolder folder;
    // The name ends in a space and has accented letters, so trimming it or writing it as UTF-8
    // would break the byte comparison.
    SaveSingleLevelFile(folder / "small.SLV", store, 2, texts, utf8ToAnsi("Ébène "));
    EXPECT_EQ(readBytes(folder / "small.SLV"), fixture("small.SLV"));

    const SingleLevelContent content =
        ReadSingleLevelFile(std::string(BRAKKEL_FIXTURES) + "/small.SLV", 3, 2);
    EXPECT_EQ(content.storedColumns, 3);
    EXPECT_EQ(content.storedRows, 2);
    EXPECT_EQ(content.valueTexts, texts);
    EXPECT_EQ(content.values[3], -3);
    EXPECT_EQ(content.values[11], 2147483647);
    EXPECT_EQ(ansiToUtf8(content.name), "Ébène ");
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(content.cells(c, r), cells[r][c]);
}

TEST(SingleLevelFile, CarriesALevelToAnotherLevel) {
    LevelStore store = patternedStore(30, 24, 50, 1);
    // The spaces at both ends and the length beyond 20 characters must survive the trip through
    // the file.
    store.levelName(7) = utf8ToAnsi("  Müllers langer Levelname über 20 Zeichen ");
    TempFolder folder;
    SaveSingleLevelFile(folder / "LEVEL_7.SLV", store, 7, valueTextsOf(store, 7),
                        store.levelName(7));

    const std::string bytes = readBytes(folder / "LEVEL_7.SLV");
    // 15 lines before the cells plus 30 * 24 = 720 cells make 735. Equal counts of CR and LF below
    // rule out extra bare line ends.
    EXPECT_EQ(singleLevelLineCount(30, 24), 735);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 735);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 735);
    EXPECT_TRUE(bytes.starts_with("30\r\n24\r\n"));
    // The last line must be the cell in the last column of the last row, and it is closed by a
    // line end too.
    EXPECT_TRUE(bytes.ends_with("\r\n" + std::to_string(store.cell(7, 29, 23)) + "\r\n"));

    LevelStore expected = store;
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 24; ++r)
            expected.cell(3, c, r) = store.cell(7, c, r);
    // Index 2 is level 3 and index 6 is level 7.
    expected.extraValues[2] = store.extraValues[6];
    expected.levelName(3) = store.levelName(7);
    // Applying a level is expected to set the active item to 1 besides changing the level itself.
    expected.activeItem = 1;

    loadInto(store, 3, folder / "LEVEL_7.SLV");
    // Only level 3 changed; the other levels and the copy and undo buffers are as they were.
    expectSameStore(store, expected);
}

TEST(SingleLevelFile, AdaptsALevelOfAnotherGrid) {
    TempFolder folder;
    struct Case {
        int columns, rows;
    } cases[] = {
        {30, 24},            // same size
        {20, 24}, {30, 10},  // smaller: filled with empty cells
        {40, 30}, {100, 24}, // larger: cut
        {40, 20}, {20, 30},  // larger one way, smaller the other
        {1, 1},   {100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        writeBytes(folder / "x.SLV", singleLevelFile(c.columns, c.rows));
        LevelStore store = patternedStore(30, 24, 50, 1);
        const LevelStore before = store;
        loadInto(store, 5, folder / "x.SLV");
        for (int col = 0; col < 30; ++col)
            for (int row = 0; row < 24; ++row) {
                // A cell keeps its stored number only if it lies within both sizes. From a 40 x 20
                // file, column 29 of row 19 holds 2929, while row 20 is filled with 0.
                const bool stored = col < c.columns && row < c.rows;
                ASSERT_EQ(store.cell(5, col, row), stored ? storedCell(col, row) : 0)
                    << col << "," << row;
                // The levels on either side would show a write that ran past level 5.
                ASSERT_EQ(store.cell(4, col, row), before.cell(4, col, row));
                ASSERT_EQ(store.cell(6, col, row), before.cell(6, col, row));
            }
        EXPECT_EQ(store.extraValue(5, 12), 132);
        EXPECT_EQ(store.levelName(5), "Stored");
    }
}

TEST(SingleLevelFile, MalformedFilesFailAndChangeNothing) {
    TempFolder folder;
    std::string good = singleLevelFile(30, 24);
    // Replaces the text of one line, counted from 1, and keeps its CRLF, so the numbers of the
    // later lines stay the same. The line must exist.
    auto withLine = [&](const std::string& bytes, int line, const std::string& text) {
        std::size_t start = 0;
        for (int i = 1; i < line; ++i)
            start = bytes.find("\r\n", start) + 2;
        const std::size_t end = bytes.find("\r\n", start);
        return bytes.substr(0, start) + text + bytes.substr(end);
    };
    // Keeps the first count lines with their line ends, so the first missing line is count + 1.
    auto firstLines = [&](const std::string& bytes, int count) {
        std::size_t end = 0;
        for (int i = 0; i < count; ++i)
            end = bytes.find("\r\n", end) + 2;
        return bytes.substr(0, end);
    };
    std::string lfOnly = good;
    std::erase(lfOnly, '\r');
    // Claims 2e9 × 2e9 cells and holds one row of 30.
    std::string absurd = withLine(withLine(firstLines(good, 45), 1, "2000000000"), 2, "2000000000");

    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
        int64_t line;
    } cases[] = {
        {"column count", withLine(good, 1, "30.0"), "'30.0' ist kein gültiger Integerwert", 1},
        {"row count", withLine(good, 2, ""), "'' ist kein gültiger Integerwert", 2},
        {"a value text", withLine(good, 9, "sieben"), "'sieben' ist kein gültiger Integerwert", 9},
        {"the last value text", withLine(good, 14, "1 "), "'1 ' ist kein gültiger Integerwert", 14},
        {"a cell", withLine(good, 500, "x"), "'x' ist kein gültiger Integerwert", 500},
        {"cut inside the cells", firstLines(good, 700), "'' ist kein gültiger Integerwert", 701},
        {"cut inside the values", firstLines(good, 6), "'' ist kein gültiger Integerwert", 7},
        {"byte 26 in the cells", firstLines(good, 100) + "\x1A" + good,
         "'' ist kein gültiger Integerwert", 101},
        {"LF-only line ends: one single line", lfOnly,
         "'" + lfOnly + "' ist kein gültiger Integerwert", 1},
        // A cell that lands in the grid but lies past the end of a file whose size is
        // absurd: found without walking the missing lines.
        {"absurd size", absurd, "'' ist kein gültiger Integerwert", 15 + 2000000000LL + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "bad.SLV", c.bytes);
        LevelStore store = patternedStore(30, 24, 50, 2);
        const LevelStore before = store;
        try {
            loadInto(store, 3, folder / "bad.SLV");
            // Without this, a load that wrongly succeeds would only be noticed if it changed the
            // store.
            ADD_FAILURE() << "loaded";
        } catch (const LineConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.line(), c.line);
        }
        expectSameStore(store, before);
    }
    LevelStore store = patternedStore(30, 24, 50, 2);
    // A missing file is reported as a file error without a line number, unlike the conversion
    // errors above.
    EXPECT_EQ(messageOf<InOutError>([&] { loadInto(store, 3, folder / "missing.SLV"); }),
              "Datei nicht gefunden");
}

TEST(SingleLevelFile, LinesOutsideTheGridAreNeverConverted) {
    TempFolder folder;
    // 40 × 30: column 35 of row 0 and every line of row 29 lie outside a 30 × 24 grid.
    std::string bytes = singleLevelFile(40, 30);
    const std::string row0col35 = "\r\n" + std::to_string(storedCell(35, 0)) + "\r\n";
    bytes.replace(bytes.find(row0col35), row0col35.size(), "\r\nkein Wert\r\n");
    const std::string lastRow = std::to_string(storedCell(0, 29)) + "\r\n";
    // Cuts the file just before row 29 and puts one unreadable line in its place; the other 39
    // cells of that row are missing.
    bytes = bytes.substr(0, bytes.find(lastRow)) + "junk\r\n"; // and the file ends early
    writeBytes(folder / "x.SLV", bytes);
    LevelStore store = patternedStore(30, 24, 50, 2);
    loadInto(store, 1, folder / "x.SLV");
    EXPECT_EQ(store.cell(1, 29, 23), storedCell(29, 23));

    // A stored size of 0 or less reads no cell: the level is emptied.
    writeBytes(folder / "y.SLV", crlfLines({"-3", "24", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                            "10", "11", "12", "Leer", "abc"}));
    loadInto(store, 1, folder / "y.SLV");
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 24; ++r)
            ASSERT_EQ(store.cell(1, c, r), 0);
    EXPECT_EQ(store.levelName(1), "Leer");
}

TEST(SingleLevelFile, FailedSavesKeepTheEarlierFile) {
    TempFolder folder;
    const LevelStore store = patternedStore(30, 24, 50, 1);
    const auto texts = valueTextsOf(store, 2);
    // Level 1 is saved first and level 2 is tried afterwards, so a save that got through would
    // change the bytes.
    SaveSingleLevelFile(folder / "keep.SLV", store, 1, texts, "earlier");
    const std::string earlier = readBytes(folder / "keep.SLV");

    EXPECT_EQ(messageOf<InOutError>(
                  [&] { SaveSingleLevelFile(folder / "no/x.SLV", store, 2, texts, "x"); }),
              "Ungültiger Dateiname");
    // The file has 735 lines of at least 3 bytes, over 2200 in all, so the disk fills up before
    // the save is complete.
    std::size_t budget = 1000;
    EXPECT_EQ(messageOf<InOutError>([&] {
                  SaveSingleLevelFile(folder / "keep.SLV", store, 2, texts, "x",
                                      fillingDisk(budget));
              }),
              "Zu wenig Speicherplatz");
    EXPECT_EQ(readBytes(folder / "keep.SLV"), earlier);
    // On POSIX systems, replacing a file by renaming needs rights on the folder only, so the
    // refusal must come from looking at the target's own permissions.
    fs::permissions(folder.path / "keep.SLV", fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(messageOf<InOutError>(
                  [&] { SaveSingleLevelFile(folder / "keep.SLV", store, 2, texts, "x"); }),
              "Dateizugriff verweigert");
    EXPECT_EQ(readBytes(folder / "keep.SLV"), earlier);
    // None of the three failed saves may leave a temporary file beside the kept one.
    EXPECT_EQ(folder.entries(), 1u);
}
