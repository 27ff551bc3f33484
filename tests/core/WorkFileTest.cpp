#include "files/WorkFile.h"
#include "FileTestSupport.h"
#include "files/WorkFileLoad.h"
#include "store/Ansi.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <variant>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {
constexpr int kColumns = 30;
constexpr int kRows = 24;
constexpr int kLevels = 50;

WorkFileHeader headerFor(const LevelStore& store, int maxLevels) {
    WorkFileHeader header;
    header.backgroundSetupName = "C:\\Setups\\back.stp";
    header.canvasWidth = 465;
    header.canvasHeight = 400;
    header.editorTop = 420;
    header.editorLeft = -4;
    header.editorHeight = 200;
    header.cellWidth = 15;
    header.cellHeight = 15;
    header.columnCount = store.columnCount;
    header.rowCount = store.rowCount;
    header.currentLevel = 7;
    header.maxLevels = maxLevels;
    header.transparency = 10;
    header.checkBoxes[0] = header.checkBoxes[2] = header.checkBoxes[5] = true;
    header.nameLength = 20;
    for (int k = 0; k < kValueCount; ++k)
        header.valueCaptions[k] = "Wert " + std::to_string(k + 1);
    return header;
}

// A store whose names hold blanks at either end and letters outside ASCII.
LevelStore defaultLevelset() {
    // The changes below put awkward data on top of the pattern: blanks that must not be trimmed,
    // an empty name that still takes a line of its own, and names stored as ANSI bytes although
    // this source holds them as UTF-8.
    LevelStore store = patternedStore(kColumns, kRows, kLevels, 1);
    store.levelName(1) = utf8ToAnsi(" Müller ");
    store.levelName(2) = "";
    store.levelName(3) = utf8ToAnsi("  Straße – Ölfass  ");
    // The smallest 32-bit value is spelled as a difference because 2147483648 does not fit in an
    // int before the minus sign is applied. With the next line, both ends of the range go through
    // a save and a load.
    store.extraValue(4, 1) = -2147483647 - 1;
    store.extraValue(4, 2) = 2147483647;
    // Level 50, column 29, row 23 is the last cell written, so the saved file must end in -1
    // followed by the version line.
    store.cell(50, 29, 23) = -1;
    return store;
}

// Returns the bytes on disk and leaves the file in the folder, so a caller can edit the bytes and
// also load the file by path.
std::string savedDefaultLevelset(const TempFolder& folder, const std::string& name = "set.LED") {
    const LevelStore store = defaultLevelset();
    SaveWorkFile(folder / name, headerFor(store, kLevels), store, kLevels, "102");
    return readBytes(folder / name);
}

// The CR LF after the last line yields no extra empty entry, so the result has as many entries as
// the input has line ends. Input must end with CR LF, as a saved file does. Entry n of the result
// is line n + 1 of the file.
std::vector<std::string> splitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Reverses splitCrLf: splitting a saved file and joining it again gives the same bytes, so an
// altered copy differs from a good file in the altered lines alone.
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// What the editor does with a work file: parse it all, then put it into the store.
void loadInto(LevelStore& store, const std::string& path, int maxLevels) {
    // The parse gets the store's own columns and rows, and it finishes before the store is handed
    // over for changing. An exception from ReadWorkFile therefore leaves the store as it was.
    ApplyWorkFile(store, ReadWorkFile(path, store.columnCount, store.rowCount, maxLevels));
}
} // namespace

// Small enough to keep as a fixture: 52 header lines, 24 values, 2 names, 12 cells and the version
// make 91 lines. The grid is wider than it is high, so rows and columns mixed up would show.
TEST(WorkFile, SavesTheGoldenFileByteForByte) {
    LevelStore store;
    store.columnCount = 3;
    store.rowCount = 2;
    // The arrays reach at least one level further than the two asked for. The test fills level 3
    // as well, to see that the save stops at the level count it is given.
    store.resizeLevelArrays(2);
    const int32_t values2[] = {-5, 0, 2147483647, -2147483647 - 1, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int k = 1; k <= 12; ++k) {
        store.extraValue(1, k) = k;
        store.extraValue(2, k) = values2[k - 1];
        store.extraValue(3, k) = 99; // beyond the number of levels: not written
    }
    store.levelName(1) = utf8ToAnsi(" Müller ");
    store.levelName(3) = "not written";
    // Indexed by level, row and column, whereas store.cell takes level, column and row; the loops
    // below swap the last two. Levels count from 1, rows and columns from 0.
    const int32_t cells[2][2][3] = {{{0, 4, 304}, {1008, 100, 8}}, {{0, 0, 0}, {-1, 5, 300}}};
    for (int level = 1; level <= 2; ++level)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                store.cell(level, c, r) = cells[level - 1][r][c];

    WorkFileHeader header;
    header.backgroundSetupName = "back.stp";
    header.canvasWidth = 465;
    header.canvasHeight = 400;
    header.canvasLeft = -8;
    header.editorTop = 420;
    header.editorLeft = 10;
    header.editorHeight = 200;
    header.cellWidth = header.cellHeight = 15;
    header.columnCount = 3;
    header.rowCount = 2;
    header.currentLevel = 2;
    header.maxLevels = 2;
    header.transparency = 10;
    header.checkBoxes[0] = header.checkBoxes[2] = header.checkBoxes[5] = true;
    header.checkBoxes[20] = true;
    header.nameLength = 20;
    for (int k = 0; k < 11; ++k)
        header.valueCaptions[k] = "Wert " + std::to_string(k + 1);
    // The last caption holds letters outside ASCII, so the byte comparison covers ANSI text in the
    // header as well as in the names.
    header.valueCaptions[11] = utf8ToAnsi("Größe");

    TempFolder folder;
    SaveWorkFile(folder / "small.LED", header, store, 2, "102");
    EXPECT_EQ(readBytes(folder / "small.LED"), fixture("small.LED"));

    // And the golden file reads back to what was saved.
    LevelStore loaded = patternedStore(3, 2, 2, 9);
    // The target starts from another pattern, so data that matches afterwards must have come from
    // the file and not from what the store held before.
    loadInto(loaded, std::string(BRAKKEL_FIXTURES) + "/small.LED", 2);
    EXPECT_TRUE(loaded.levelField == store.levelField);
    EXPECT_EQ(loaded.extraValues[0], store.extraValues[0]);
    EXPECT_EQ(loaded.extraValues[1], store.extraValues[1]);
    // One byte per letter: ü is FC in the ANSI code page. The blanks at both ends must survive the
    // load too.
    EXPECT_EQ(loaded.levelName(1), "\x20M\xFCller\x20");
    EXPECT_EQ(loaded.levelName(2), "");
    // Level 3 lies past the two levels of the file, so the load must leave it the name that
    // patternedStore gave it, not the one that the save skipped.
    EXPECT_EQ(loaded.levelName(3), "L9-3");
}

TEST(WorkFile, RoundTripAtTheDefaults) {
    TempFolder folder;
    const std::string bytes = savedDefaultLevelset(folder);

    // 53 + 13·50 + 50·24·30 lines, CR LF after every one, the last "102".
    const int64_t lines = workFileLineCount(kColumns, kRows, kLevels);
    EXPECT_EQ(lines, 36703);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), lines);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), lines);
    // Equal counts of CR and LF do not prove that they stand in pairs; splitting at CR LF and
    // getting the same number does.
    EXPECT_EQ(splitCrLf(bytes).size(), static_cast<std::size_t>(lines));
    EXPECT_TRUE(bytes.ends_with("\r\n-1\r\n102\r\n"));
    EXPECT_EQ(splitCrLf(bytes)[52], std::to_string(defaultLevelset().extraValue(1, 1)));

    const LevelStore saved = defaultLevelset();
    LevelStore loaded = patternedStore(kColumns, kRows, kLevels, 2);
    // Index 50 is level 51, the first one past the file's 50. Both copies are taken before the
    // load so that the checks below can tell whether it touched that level.
    const auto laterValues = loaded.extraValues[50];
    const std::string laterName = loaded.levelName(51);
    loadInto(loaded, folder / "set.LED", kLevels);

    EXPECT_TRUE(loaded.levelField == saved.levelField);
    for (int level = 1; level <= kLevels; ++level) {
        EXPECT_EQ(loaded.extraValues[level - 1], saved.extraValues[level - 1]) << level;
        EXPECT_EQ(loaded.levelName(level), saved.levelName(level)) << level;
    }
    EXPECT_EQ(ansiToUtf8(loaded.levelName(1)), " Müller ");
    EXPECT_EQ(ansiToUtf8(loaded.levelName(3)), "  Straße – Ölfass  ");
    // Levels beyond the file's keep what they had.
    EXPECT_EQ(loaded.extraValues[50], laterValues);
    EXPECT_EQ(loaded.levelName(51), laterName);
    // The buffers are re-created empty and the weak platform is the active item.
    EXPECT_TRUE(loaded.copyBuffer == CellArray(kColumns, kRows));
    EXPECT_TRUE(loaded.undoBuffer == CellArray(kColumns, kRows));
    EXPECT_EQ(loaded.activeItem, 1);
    EXPECT_EQ(loaded.copiedValues[0], "42");

    // A store whose level field has another size gets one of the file's.
    LevelStore other = patternedStore(7, 3, 2, 3);
    // loadInto would parse with this store's 7 x 3 grid and run into the wrong lines. The file's
    // grid is passed instead, and applying the content must then resize the store.
    ApplyWorkFile(other, ReadWorkFile(folder / "set.LED", kColumns, kRows, kLevels));
    EXPECT_EQ(other.columnCount, kColumns);
    EXPECT_EQ(other.rowCount, kRows);
    EXPECT_TRUE(other.levelField == saved.levelField);
    EXPECT_TRUE(other.undoBuffer == CellArray(kColumns, kRows));
}

TEST(WorkFile, MalformedFilesFailAndChangeNothing) {
    TempFolder folder;
    const std::vector<std::string> good = splitCrLf(savedDefaultLevelset(folder));
    const int firstCell = 53 + 13 * kLevels; // line number of the first cell

    // Line numbers count from 1, as in the error messages, and the vector from 0. Each call alters
    // a fresh copy of the good lines, so the cases do not build on one another.
    auto withLine = [&](int line, const std::string& text) {
        auto lines = good;
        lines[line - 1] = text;
        return joinCrLf(lines);
    };
    // Keeps the first count lines whole. Line count + 1 is then the first missing one; a missing
    // line reads as empty, and an empty line is no integer.
    auto firstLines = [&](int count) {
        return joinCrLf(std::vector<std::string>(good.begin(), good.begin() + count));
    };
    // A levelset of other size, with names that are no integers.
    auto writtenWith = [&](int maxLevels) {
        LevelStore other = patternedStore(kColumns, kRows, maxLevels, 3);
        // A name like "Level 27" cannot be read as a number, so the error message itself shows
        // which name the load ran into.
        for (int level = 1; level <= maxLevels; ++level)
            other.levelName(level) = "Level " + std::to_string(level);
        SaveWorkFile(folder / "other.LED", headerFor(other, maxLevels), other, maxLevels, "102");
        return readBytes(folder / "other.LED");
    };
    std::string lfOnly = joinCrLf(good);
    std::erase(lfOnly, '\r');

    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
        int64_t line;
    } cases[] = {
        {"value line no integer", withLine(60, "abc"), "'abc' ist kein gültiger Integerwert", 60},
        {"value line out of range", withLine(53, "2147483648"),
         "'2147483648' ist kein gültiger Integerwert", 53},
        {"value line with trailing blank", withLine(650, "12 "),
         "'12 ' ist kein gültiger Integerwert", 650},
        {"cell no integer", withLine(firstCell + 500, "3x"), "'3x' ist kein gültiger Integerwert",
         firstCell + 500},
        {"cut inside the cells", firstLines(firstCell + 99), "'' ist kein gültiger Integerwert",
         firstCell + 100},
        {"cut inside a line", firstLines(firstCell + 99) + "1", "'' ist kein gültiger Integerwert",
         firstCell + 101},
        {"byte 26 inside the cells", firstLines(firstCell + 9) + "\x1A" + joinCrLf(good),
         "'' ist kein gültiger Integerwert", firstCell + 10},
        // Names come from the surplus values, cells from the rest and from the names: name
        // 27 of the file is where the load meets its first non-integer.
        {"written with more levels", writtenWith(52), "'Level 27' ist kein gültiger Integerwert",
         firstCell},
        // The missing levels' values are read from the names.
        {"written with fewer levels", writtenWith(48), "'Level 1' ist kein gültiger Integerwert",
         53 + 12 * 48},
        {"LF-only line ends: one single line", lfOnly, "'' ist kein gültiger Integerwert", 53},
        {"empty file", "", "'' ist kein gültiger Integerwert", 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "bad.LED", c.bytes);
        LevelStore store = patternedStore(kColumns, kRows, kLevels, 4);
        // Compared after the load has failed, so that a change made before the exception would
        // show, even one in a single field.
        const LevelStore before = store;
        try {
            loadInto(store, folder / "bad.LED", kLevels);
            ADD_FAILURE() << "loaded";
        } catch (const LineConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.line(), c.line);
        }
        expectSameStore(store, before);
    }
}

TEST(WorkFile, TwoThreadsReadWhatOneReads) {
    // Every file read with the field split in two halves (from one cell on) and read from
    // the top: the same content, or the same failure at the same line.
    TempFolder folder;
    const std::vector<std::string> good = splitCrLf(savedDefaultLevelset(folder));
    const int firstCell = 53 + 13 * kLevels;
    // The field splits at half of its 1200 rows: 703 + 600·30 = 18 703. The cases place damage and
    // file ends just before, at and after this line, where two readers could disagree.
    const int middle = firstCell + kLevels * kRows / 2 * kColumns; // the second half's first line

    auto withLines = [&](std::initializer_list<std::pair<int, const char*>> changes) {
        auto lines = good;
        for (const auto& [line, text] : changes)
            lines[static_cast<std::size_t>(line - 1)] = text;
        return joinCrLf(lines);
    };
    auto firstLines = [&](int count) {
        return joinCrLf(std::vector<std::string>(good.begin(), good.begin() + count));
    };
    std::string crOnly = joinCrLf(good);
    std::erase(crOnly, '\n');

    const std::pair<const char*, std::string> files[] = {
        {"CR LF", joinCrLf(good)},
        {"CR only", crOnly},
        {"no line end after the version", joinCrLf(good).substr(0, joinCrLf(good).size() - 2)},
        {"first half's last line bad", withLines({{middle - 1, "x"}})},
        {"second half's first line bad", withLines({{middle, "x"}})},
        {"bad in both halves", withLines({{firstCell + 5, "-"}, {middle + 70, "9999999999"}})},
        {"bad in the second half only", withLines({{middle + 3000, "1 "}})},
        {"lone LF at the middle", withLines({{middle, "4\n5"}})},
        {"ends in the first half", firstLines(middle - 10)},
        {"ends right at the middle", firstLines(middle - 1)},
        {"ends in the second half", firstLines(middle + 100)},
        {"ends inside a line", firstLines(middle + 100) + "12"},
        {"byte 26 in the second half", firstLines(middle + 7) + "\x1A" + joinCrLf(good)},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const TextFile file = TextFile::fromBytes(bytes);
        // Turns either result into a value that can be compared. Line and message are joined into
        // one string, so a split reading that finds the right fault but reports another line still
        // counts as different.
        auto read = [&](int64_t twoThreadsFrom) -> std::variant<WorkFileContent, std::string> {
            try {
                return ParseWorkFile(file, kColumns, kRows, kLevels, twoThreadsFrom);
            } catch (const LineConvertError& e) {
                return std::to_string(e.line()) + ": " + e.what();
            }
        };
        // A threshold of 1 cell makes this file read in two halves; the largest int64_t can never
        // be reached, so the second call reads from the top.
        auto split = read(1);
        auto whole = read(std::numeric_limits<int64_t>::max());
        // Must hold before the code below takes the same alternative out of both results: std::get
        // throws when the other one is held.
        ASSERT_EQ(split.index(), whole.index());
        if (const auto* failure = std::get_if<std::string>(&whole)) {
            EXPECT_EQ(std::get<std::string>(split), *failure);
            continue;
        }
        auto& a = std::get<WorkFileContent>(split);
        auto& b = std::get<WorkFileContent>(whole);
        // Compared before the contents are moved into the stores below.
        EXPECT_EQ(a.versionText, b.versionText);
        LevelStore fromSplit = LevelStore::withGrid(kColumns, kRows, kLevels);
        // Both stores start out equal, so a difference after applying comes from the parsed
        // contents.
        LevelStore fromWhole = fromSplit;
        ApplyWorkFile(fromSplit, std::move(a));
        ApplyWorkFile(fromWhole, std::move(b));
        expectSameStore(fromSplit, fromWhole);
    }
    // The reader that the tool uses stands after the version line either way.
    for (int64_t twoThreadsFrom : {int64_t{1}, std::numeric_limits<int64_t>::max()}) {
        const TextFile file = TextFile::fromBytes(joinCrLf(good) + "after\r\n");
        LineReader in(file);
        // ParseWorkFileInto reads on from where the reader stands, so the header has to be skipped
        // first; otherwise header lines would be taken for values.
        in.skip(kWorkFileHeaderLines);
        LevelStore store;
        EXPECT_EQ(ParseWorkFileInto(in, kColumns, kRows, kLevels, store, twoThreadsFrom), "102");
        // The line number counts lines already read, here 36 703. A split reading must move the
        // caller's reader past the second half too, or the next call would return a cell instead
        // of the added line.
        EXPECT_EQ(in.lineNumber(), static_cast<int64_t>(good.size()));
        EXPECT_EQ(in.next(), "after");
        const LevelStore expected = defaultLevelset();
        EXPECT_TRUE(store.levelField == expected.levelField);
        // Compares the first 50 entries, since the arrays may hold more than the file has levels.
        EXPECT_TRUE(std::equal(expected.levelNames.begin(), expected.levelNames.begin() + kLevels,
                               store.levelNames.begin()));
        EXPECT_TRUE(std::equal(expected.extraValues.begin(), expected.extraValues.begin() + kLevels,
                               store.extraValues.begin()));
    }
}

TEST(WorkFile, UnreadableFilesFailAndChangeNothing) {
    TempFolder folder;
    LevelStore store = patternedStore(kColumns, kRows, kLevels, 4);
    const LevelStore before = store;
    // A missing file in an existing folder and a missing folder give different messages; both must
    // come before the store is touched.
    EXPECT_EQ(messageOf<InOutError>([&] { loadInto(store, folder / "missing.LED", kLevels); }),
              "Datei nicht gefunden");
    EXPECT_EQ(messageOf<InOutError>([&] { loadInto(store, folder / "none/x.LED", kLevels); }),
              "Ungültiger Dateiname");
    expectSameStore(store, before);
}

TEST(WorkFile, LoadsWhatTheEditorLoadsAlike) {
    TempFolder folder;
    const std::vector<std::string> good = splitCrLf(savedDefaultLevelset(folder));
    const WorkFileContent reference = ReadWorkFile(folder / "set.LED", kColumns, kRows, kLevels);
    EXPECT_EQ(reference.versionText, "102");

    // Replaces the text of all 52 header lines but keeps their number. The load gets its grid as
    // arguments, so the header's text has no effect on it. The LF in one of the texts does not
    // split the line and so does not shift the body.
    auto withHeader = [&](const std::string& line) {
        auto lines = good;
        for (int i = 0; i < kWorkFileHeaderLines; ++i)
            lines[i] = line;
        return joinCrLf(lines);
    };
    const std::string full = joinCrLf(good);
    // The last line with its CR LF takes 5 bytes, "102" and two more, hence the 5 and 2 cut off
    // below. Byte 26 ends the text, so what follows it is not read. The literals are split after
    // \x1A because a hex escape takes in all hex digits that follow, and the "a" of "anything" is
    // one.
    struct Case {
        const char* what;
        std::string bytes;
        std::string version;
    } cases[] = {
        {"a header of empty lines", withHeader(""), "102"},
        {"a header of anything", withHeader("\xFF not a header \n"), "102"},
        {"cut before its last line", full.substr(0, full.size() - 5), ""},
        {"last line without its CR LF", full.substr(0, full.size() - 2), "102"},
        {"byte 26 after the last line",
         full + "\x1A"
                "anything\r\nabc\r\n",
         "102"},
        {"byte 26 in place of the last line",
         full.substr(0, full.size() - 5) + "\x1A"
                                           "102\r\n",
         ""},
        {"lines after the last one", full + "more\r\nlines\r\n", "102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "variant.LED", c.bytes);
        LevelStore store = patternedStore(kColumns, kRows, kLevels, 5);
        loadInto(store, folder / "variant.LED", kLevels);
        EXPECT_TRUE(store.levelField == reference.levelField);
        for (int level = 1; level <= kLevels; ++level) {
            EXPECT_EQ(store.extraValues[level - 1], reference.extraValues[level - 1]);
            EXPECT_EQ(store.levelName(level), reference.levelNames[level - 1]);
        }
        // Applying the content to a store does not hand back the version text, so the file is read
        // a second time for it.
        EXPECT_EQ(ReadWorkFile(folder / "variant.LED", kColumns, kRows, kLevels).versionText,
                  c.version);
    }
}

TEST(WorkFile, FailedSavesKeepTheEarlierFile) {
    TempFolder folder;
    const std::string earlier = savedDefaultLevelset(folder, "keep.LED");
    LevelStore store = patternedStore(kColumns, kRows, kLevels, 6);
    const WorkFileHeader header = headerFor(store, kLevels);

    EXPECT_EQ(messageOf<InOutError>(
                  [&] { SaveWorkFile(folder / "missing/x.LED", header, store, kLevels, "102"); }),
              "Ungültiger Dateiname");
    // The failed save must not create the missing folder on its way.
    EXPECT_FALSE(fs::exists(folder.path / "missing"));

    // A disk that fills after 100 kB, and one that accepts no more bytes without saying why.
    std::size_t budget = 0;
    for (const SafeSave::WriteFn& seam :
         {fillingDisk(budget, WhenFull::NoSpace), fillingDisk(budget, WhenFull::WritesNone)}) {
        // Set again for each round, because the round before has used it up. The 36 000 cells
        // alone take at least 3 bytes each, 108 000 in all, so no save can finish within the
        // budget.
        budget = 100'000;
        EXPECT_EQ(messageOf<InOutError>([&] {
                      SaveWorkFile(folder / "keep.LED", header, store, kLevels, "102", seam);
                  }),
                  "Zu wenig Speicherplatz");
        EXPECT_EQ(budget, 0u); // it did fail part-way
        EXPECT_TRUE(readBytes(folder / "keep.LED") == earlier);
        EXPECT_EQ(folder.entries(), 1u); // no temporary file left behind
    }

    // The folder stays writable and the file loses its write permission, so the refusal has to
    // come from the file's own mode.
    fs::permissions(folder.path / "keep.LED", fs::perms::owner_read | fs::perms::group_read,
                    fs::perm_options::replace);
    EXPECT_EQ(messageOf<InOutError>(
                  [&] { SaveWorkFile(folder / "keep.LED", header, store, kLevels, "102"); }),
              "Dateizugriff verweigert");
    EXPECT_TRUE(readBytes(folder / "keep.LED") == earlier);
    EXPECT_EQ(folder.entries(), 1u);
}

TEST(WorkFile, HeaderFieldsByLineNumber) {
    TempFolder folder;
    const TextFile file = TextFile::fromBytes(savedDefaultLevelset(folder));
    const WorkFileHeaderFields fields = ReadWorkFileHeaderFields(file);
    struct Case {
        const WorkFileHeaderLine& field;
        int64_t line;
        int32_t value;
    } cases[] = {{fields.cellWidth, 10, 15},   {fields.cellHeight, 11, 15},
                 {fields.columnCount, 12, 30}, {fields.rowCount, 13, 24},
                 {fields.currentLevel, 15, 7}, {fields.maxLevels, 16, 50},
                 {fields.nameLength, 40, 20},  {fields.version, 36703, 102}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.field.line, c.line);
        EXPECT_EQ(c.field.text, std::to_string(c.value));
        EXPECT_EQ(c.field.value, c.value);
    }
    EXPECT_EQ(fields.lineCount, 36703);

    // A level named like the first line of a kept copy's own lines is a name: the version
    // is still the line after the levels, and a kept copy's lines after it are no part.
    std::string named(file.bytes());
    const std::size_t nameLine =
        static_cast<std::size_t>(afterLines(named, 52 + 13 * 50 - 1) - named.data());
    named.replace(nameLine, named.find('\r', nameLine) - nameLine, "[recovery]");
    named += "[recovery]\r\nold.LED\r\n3\r\n";
    const WorkFileHeaderFields namedFields = ReadWorkFileHeaderFields(TextFile::fromBytes(named));
    EXPECT_EQ(namedFields.version.line, 36703);
    EXPECT_EQ(namedFields.version.text, "102");
    // The three added lines are not counted: the count ends at the version line.
    EXPECT_EQ(namedFields.lineCount, 36703);

    // A short file with a header line that is no integer: the raw text, no value, and
    // the lines it lacks read empty.
    const WorkFileHeaderFields shortFile = ReadWorkFileHeaderFields(TextFile::fromBytes(crlfLines(
        {"", "", "1", "2", "3", "4", "5", "6", "7", "15", " +9", "abc", "24", "1", "3"})));
    // A blank and a plus sign in front are accepted: " +9" reads as 9.
    EXPECT_EQ(shortFile.cellHeight.value, 9);
    EXPECT_EQ(shortFile.columnCount.text, "abc");
    EXPECT_EQ(shortFile.columnCount.value, std::nullopt);
    EXPECT_EQ(shortFile.currentLevel.value, 3);
    EXPECT_EQ(shortFile.maxLevels.line, 16);
    EXPECT_EQ(shortFile.maxLevels.text, "");
    EXPECT_EQ(shortFile.maxLevels.value, std::nullopt);
    // The column count is unreadable, so the grid cannot tell where the version stands. It falls
    // on the last line, 15, the same one that gives the current level.
    EXPECT_EQ(shortFile.version.line, 15);
    EXPECT_EQ(shortFile.version.text, "3");
    EXPECT_EQ(shortFile.lineCount, 15);
}

// Lines 12, 13 and 16 choose the grid a load reads in when all three hold a grid the editor
// can have; anything else reads the whole file in the editor's own grid.
TEST(WorkFile, ReadInTheGridItsHeaderRecords) {
    TempFolder folder;
    // Cases that are not recorded are written in this grid, so falling back to it reads them
    // whole. A mix, such as 7 x 5 from the header with 2 levels from here, would not fit the file.
    const WorkFileGrid editorGrid{4, 3, 2};
    // The limits are 100 columns, 100 rows and 500 levels, each at least 1; the cases sit on both
    // sides of them. 4294967299 is 2^32 + 3 and would turn into a plausible 3 if cut to 32 bits,
    // so it must be refused as a number.
    struct Case {
        const char* what;
        WorkFileGrid written; // the grid of the levelset in the file
        std::string columns, rows, levels;
        bool recorded;
    } cases[] = {
        {"as written", {7, 5, 3}, "7", "5", "3", true},
        {"with the blanks and sign an integer line may have", {7, 5, 3}, " 7", "+5", "3", true},
        {"the largest grid", {100, 100, 1}, "100", "100", "1", true},
        {"more levels than the editor's default", {1, 1, 500}, "1", "1", "500", true},
        {"no columns", {4, 3, 2}, "0", "3", "2", false},
        {"too many columns", {4, 3, 2}, "101", "3", "2", false},
        {"too many rows", {4, 3, 2}, "4", "101", "2", false},
        {"negative rows", {4, 3, 2}, "4", "-3", "2", false},
        {"no levels", {4, 3, 2}, "4", "3", "0", false},
        {"too many levels", {4, 3, 2}, "4", "3", "501", false},
        {"empty lines", {4, 3, 2}, "", "", "", false},
        {"only the levels missing", {4, 3, 2}, "7", "5", "", false},
        {"garbage", {4, 3, 2}, "abc", "5", "3", false},
        {"a number with a tail", {4, 3, 2}, "7", "5x", "3", false},
        {"beyond 32 bits", {4, 3, 2}, "7", "5", "4294967299", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkFileGrid w = c.written;
        const LevelStore source = patternedStore(w.columns, w.rows, w.maxLevels, 2);
        SaveWorkFile(folder / "grid.LED", headerFor(source, w.maxLevels), source, w.maxLevels,
                     "102");
        std::vector<std::string> lines = splitCrLf(readBytes(folder / "grid.LED"));
        lines[11] = c.columns;
        lines[12] = c.rows;
        lines[15] = c.levels;

        ParsedWorkFile parsed =
            ParseWorkFileAsRecorded(TextFile::fromBytes(joinCrLf(lines)), editorGrid);
        EXPECT_EQ(parsed.gridRecorded, c.recorded);
        EXPECT_EQ(parsed.header.columnCount.text, c.columns);
        EXPECT_EQ(parsed.content.versionText, "102");
        // Starts in the editor's grid, so for a recorded grid applying the content has to resize
        // the store first.
        LevelStore loaded = patternedStore(4, 3, 2, 5);
        ApplyWorkFile(loaded, std::move(parsed.content));
        EXPECT_EQ(loaded.columnCount, w.columns);
        EXPECT_EQ(loaded.rowCount, w.rows);
        EXPECT_EQ(loaded.maxLevels(), w.maxLevels);
        EXPECT_EQ(loaded.levelField, source.levelField);
        for (int level = 1; level <= w.maxLevels; ++level) {
            EXPECT_EQ(loaded.levelName(level), source.levelName(level));
            EXPECT_EQ(loaded.extraValues[level - 1], source.extraValues[level - 1]);
        }
    }

    // A header that records a grid the levelset does not have is believed all the same: the
    // load fails where the body stops matching, as one in a wrong grid always did.
    const LevelStore source = patternedStore(4, 3, 2, 2);
    SaveWorkFile(folder / "lying.LED", headerFor(source, 2), source, 2, "102");
    std::vector<std::string> lines = splitCrLf(readBytes(folder / "lying.LED"));
    lines[15] = "3";
    EXPECT_THROW(ParseWorkFileAsRecorded(TextFile::fromBytes(joinCrLf(lines)), editorGrid),
                 LineConvertError);
}

// The tool's policy decides from the same three lines, value by value: a value given takes
// its line's place, and the first line at fault that none replaces is named. The editor's
// policy takes the header's grid exactly when the tool's would without values given.
TEST(WorkFile, ToolPolicyNamesTheLineAtFault) {
    const std::optional<int> none;
    struct Case {
        const char* what;
        std::vector<std::string> lines; // lines 12, 13 and 16
        WorkFileGridOverrides given;
        std::variant<WorkFileGrid, std::string> outcome; // grid read in, or "line: fault"
        int levelsChosen = 0;
    } cases[] = {
        {"as recorded", {"7", "5", "3"}, {}, WorkFileGrid{7, 5, 3}, 3},
        {"blanks and a sign", {" 7", "+5", "500"}, {}, WorkFileGrid{7, 5, 500}, 500},
        {"no integer", {"abc", "5", "3"}, {}, "12: 'abc' ist kein gültiger Integerwert"},
        {"an empty line", {"7", "", "3"}, {}, "13: '' ist kein gültiger Integerwert"},
        {"no columns", {"0", "5", "3"}, {}, "12: column count 0 is outside 1..100"},
        {"too many rows", {"7", "101", "3"}, {}, "13: row count 101 is outside 1..100"},
        {"too many levels", {"7", "5", "501"}, {}, "16: number of levels 501 is outside 1..500"},
        {"the first line at fault", {"0", "x", "0"}, {}, "12: column count 0 is outside 1..100"},
        {"columns given",
         {"0", "x", "3"},
         {9, none, none},
         "13: 'x' ist kein gültiger Integerwert"},
        {"every line given", {"0", "x", "y"}, {9, 8, 2}, WorkFileGrid{9, 8, 2}, 2},
        {"fewer levels given", {"7", "5", "3"}, {none, none, 2}, WorkFileGrid{7, 5, 3}, 2},
        {"more levels given", {"7", "5", "3"}, {none, none, 4}, WorkFileGrid{7, 5, 4}, 4},
        {"levels for a bad line", {"7", "5", "501"}, {none, none, 4}, WorkFileGrid{7, 5, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sixteen lines reach as far as the last of the three that matter here; the other thirteen
        // hold a harmless number.
        std::vector<std::string> lines(16, "1");
        lines[11] = c.lines[0];
        lines[12] = c.lines[1];
        lines[15] = c.lines[2];
        const WorkFileHeaderFields header =
            ReadWorkFileHeaderFields(TextFile::fromBytes(joinCrLf(lines)));
        const WorkFileGridPolicy policy = WorkFileGridPolicy::nameFailingLine(c.given);
        if (const WorkFileGrid* grid = std::get_if<WorkFileGrid>(&c.outcome)) {
            const ChosenWorkFileGrid chosen = ChooseWorkFileGrid(header, policy);
            EXPECT_EQ(chosen.grid, *grid);
            EXPECT_EQ(chosen.levelsChosen, c.levelsChosen);
            // One given value is enough to make the grid count as not recorded, even where the
            // result equals the header's grid.
            EXPECT_EQ(chosen.recorded, !c.given.columns && !c.given.rows && !c.given.levels);
        } else {
            try {
                ChooseWorkFileGrid(header, policy);
                ADD_FAILURE() << "no error";
            } catch (const WorkFileHeaderError& error) {
                EXPECT_EQ(std::to_string(error.line()) + ": " + error.what(),
                          std::get<std::string>(c.outcome));
            }
        }

        // From here on the case's given values play no part: both policies decide from the header
        // alone, and they must accept the same headers.
        const WorkFileGrid editorGrid{4, 3, 2};
        const ChosenWorkFileGrid editors =
            ChooseWorkFileGrid(header, WorkFileGridPolicy::fallBackTo(editorGrid));
        const std::optional<WorkFileGrid> recorded = RecordedGrid(header);
        EXPECT_EQ(editors.recorded, recorded.has_value());
        EXPECT_EQ(editors.grid, recorded.value_or(editorGrid));
        bool toolReads = true;
        try {
            // An exception is the tool's way to refuse a header; the editor's policy answers the
            // same header with its own grid and recorded set to false.
            toolReads = ChooseWorkFileGrid(header, WorkFileGridPolicy::nameFailingLine()).grid ==
                        editors.grid;
        } catch (const WorkFileHeaderError&) {
            toolReads = false;
        }
        EXPECT_EQ(toolReads, editors.recorded);
    }
}

// A reader of the first levels (a thumbnail of level 1) reads the file through the last cell
// of the last level it needs and not further: what follows may be cut or damaged. It gets
// every level's values and names and those levels' cells, exactly as the whole reading does.
TEST(WorkFile, ReadingTheFirstLevelsReadsNothingAfterThem) {
    TempFolder folder;
    const std::string small = fixture("small.LED"); // 3 x 2 cells, 2 levels
    writeBytes(folder / "small.LED", small);
    const LoadedWorkFile whole = loadWorkFile(folder / "small.LED", "small.LED", {});

    // Level 2's cells and the version line cut off, after a damaged first cell of level 2.
    const std::size_t level2 = static_cast<std::size_t>(
        afterLines(small, kWorkFileHeaderLines + 13 * 2 + 6) - small.data());
    writeBytes(folder / "cut.LED", small.substr(0, level2) + "garbage\r\n");
    // Shows that the damage is real: a full load of this file fails, so the load below can succeed
    // by stopping early and in no other way.
    EXPECT_THROW(loadWorkFile(folder / "cut.LED", "cut.LED", {}), FileLoadError);

    const LoadedWorkFile first = loadWorkFile(folder / "cut.LED", "cut.LED", {}, 1);
    // levelsRead counts the levels whose values and names were read, while the store's maxLevels
    // counts those with cells. Values and names of all levels come before the first cell, so they
    // are there for level 2 as well.
    EXPECT_EQ(first.levelsRead, 2);
    EXPECT_EQ(first.store->maxLevels(), 1);
    EXPECT_EQ(first.headerLines, whole.headerLines);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(first.store->cell(1, column, row), whole.store->cell(1, column, row));
    for (int level = 1; level <= 2; ++level) {
        EXPECT_EQ(first.store->levelName(level), whole.store->levelName(level));
        EXPECT_EQ(first.store->extraValues[static_cast<std::size_t>(level - 1)],
                  whole.store->extraValues[static_cast<std::size_t>(level - 1)]);
    }
    // Through a level past the last: every level, still without the version line.
    EXPECT_EQ(loadWorkFile(folder / "small.LED", "small.LED", {}, 500).store->levelField,
              whole.store->levelField);
    // A level whose cells are damaged still says where.
    EXPECT_EQ(messageOf<FileLoadError>([&] { loadWorkFile(folder / "cut.LED", "cut.LED", {}, 2); }),
              "cut.LED:85: 'garbage' ist kein gültiger Integerwert");
}
