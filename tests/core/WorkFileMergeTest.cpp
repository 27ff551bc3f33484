#include "compare/WorkFileMerge.h"
#include "FileTestSupport.h"
#include "files/WorkFile.h"

#include <functional>
#include <gtest/gtest.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {

// small.LED: 2 levels of 3 x 2 cells. Line numbers of its parts, 1-based.
constexpr int kLevels = 2, kColumns = 3, kRows = 2;
int valueLine(int level, int k) {
    return 52 + (level - 1) * kValueCount + k;
}
int nameLine(int level) {
    return 52 + kValueCount * kLevels + level;
}
int cellLine(int level, int column, int row) {
    return 52 + 13 * kLevels + ((level - 1) * kRows + row) * kColumns + column + 1;
}

using Edit = std::function<void(std::string&)>;

// The byte range of line n (1-based) without its line end: the reading rules of the files,
// a line ends at CR.
std::pair<std::size_t, std::size_t> lineRange(const std::string& text, int n) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        start = text.find('\r', start);
        EXPECT_NE(start, std::string::npos) << "no line " << n;
        ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    const std::size_t cr = text.find('\r', start);
    return {start, (cr == std::string::npos ? text.size() : cr) - start};
}

Edit line(int n, std::string content) {
    return [=](std::string& text) {
        const auto [start, size] = lineRange(text, n);
        text.replace(start, size, content);
    };
}
// Line n ends with a bare CR instead of CR LF.
Edit bareCr(int n) {
    return [=](std::string& text) {
        const auto [start, size] = lineRange(text, n);
        ASSERT_EQ(text.substr(start + size, 2), "\r\n");
        text.erase(start + size + 1, 1);
    };
}
Edit append(std::string bytes) {
    return [=](std::string& text) { text += bytes; };
}
Edit cutAfterLine(int n) {
    return [=](std::string& text) {
        const auto [start, size] = lineRange(text, n);
        text.resize(start + size);
    };
}

// The lines of a level after level 2 inserted, and the level count made 3: its values (12
// lines), its name and its cells. Given last among a side's edits: the lines of levels 1
// and 2 keep their numbers only until then.
Edit addLevel(std::vector<std::string> values, std::string name, std::vector<std::string> cells) {
    return [=](std::string& text) {
        const auto insertAfter = [&](int n, const std::vector<std::string>& lines) {
            const auto [start, size] = lineRange(text, n);
            std::string bytes;
            for (const std::string& each : lines)
                bytes += "\r\n" + each;
            text.insert(start + size, bytes);
        };
        ASSERT_EQ(values.size(), std::size_t{kValueCount});
        ASSERT_EQ(cells.size(), std::size_t{kRows * kColumns});
        insertAfter(cellLine(kLevels, kColumns - 1, kRows - 1), cells);
        insertAfter(nameLine(kLevels), {name});
        insertAfter(valueLine(kLevels, kValueCount), values);
        line(16, std::to_string(kLevels + 1))(text);
    };
}
// With a level added, the names come kAdded lines later (the third level's values before
// them), the cells kAdded + 1 (its name too).
constexpr int kAdded = kValueCount;
// A plain level to add: values 1 to 12, cells 0 to 5.
Edit addLevel(std::string name = "Drei") {
    return addLevel({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, name,
                    {"0", "1", "2", "3", "4", "5"});
}
// Level 2's lines taken out, and the level count made 1. Given last among a side's edits.
Edit deleteLastLevel() {
    return [](std::string& text) {
        const auto erase = [&](int first, int last) {
            const std::size_t start = lineRange(text, first).first;
            const auto [lastStart, lastSize] = lineRange(text, last);
            text.erase(start, lastStart + lastSize + 2 - start);
        };
        erase(cellLine(kLevels, 0, 0), cellLine(kLevels, kColumns - 1, kRows - 1));
        erase(nameLine(kLevels), nameLine(kLevels));
        erase(valueLine(kLevels, 1), valueLine(kLevels, kValueCount));
        line(16, std::to_string(kLevels - 1))(text);
    };
}

// The overview's drag of level 2 before level 1: the two levels' lines change places.
Edit swapLevels() {
    return [](std::string& text) {
        const auto swapLines = [&](int a, int b) {
            const auto [startA, sizeA] = lineRange(text, a);
            const auto [startB, sizeB] = lineRange(text, b);
            const std::string lineA = text.substr(startA, sizeA),
                              lineB = text.substr(startB, sizeB);
            line(b, lineA)(text);
            line(a, lineB)(text);
        };
        for (int k = 1; k <= kValueCount; ++k)
            swapLines(valueLine(1, k), valueLine(2, k));
        swapLines(nameLine(1), nameLine(2));
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                swapLines(cellLine(1, column, row), cellLine(2, column, row));
    };
}

std::string edited(const std::vector<Edit>& edits) {
    std::string text = fixture("small.LED");
    for (const Edit& edit : edits)
        edit(text);
    return text;
}

// What reading the three whole, merging the stores and saving ours gives.
struct WholeMerge {
    std::string bytes;
    std::vector<std::string> conflicts;
    std::vector<std::string> notes;
};
WholeMerge mergeWhole(const std::string& base, const std::string& ours, const std::string& theirs) {
    struct Read {
        LevelStore store;
        std::vector<std::string> header;
        std::string version;
    };
    const auto read = [](const std::string& bytes) {
        const TextFile file = TextFile::fromBytes(bytes);
        Read r;
        LineReader head(file);
        for (int i = 0; i < kWorkFileHeaderLines; ++i)
            r.header.emplace_back(head.next());
        r.version = ReadWorkFileHeaderFields(file).version.text;
        ParsedWorkFile parsed = ParseWorkFileAsRecorded(file, {1, 1, 1});
        EXPECT_TRUE(parsed.gridRecorded);
        ApplyWorkFile(r.store, std::move(parsed.content));
        return r;
    };
    const Read b = read(base), t = read(theirs);
    Read o = read(ours);
    WholeMerge whole;
    const int oursLevels = o.store.maxLevels();
    for (const Conflict& conflict : mergeLevelsets(b.store, o.store, t.store, &whole.notes))
        whole.conflicts.push_back(conflictLine(conflict));
    mergedHeaderLines(o.header, oursLevels, o.store.maxLevels());
    TempFolder folder;
    SaveWorkFile(folder / "merged.LED", o.header, o.store, o.store.maxLevels(), o.version);
    whole.bytes = readBytes(folder / "merged.LED");
    return whole;
}

// The merged file as a sink hears of it in parts of at least partBytes, with the conflicts
// and notes the merge returns; nothing when the text is not merged.
std::optional<std::pair<std::string, WorkFileTextMerge>> mergedInParts(std::string_view base,
                                                                       std::string_view ours,
                                                                       std::string_view theirs,
                                                                       std::size_t partBytes) {
    std::string bytes;
    std::optional<WorkFileTextMerge> merged = mergeWorkFileTexts(
        base, ours, theirs,
        [&](WorkFileTextMerge&& part) {
            EXPECT_TRUE(part.conflicts.empty() && part.notes.empty());
            bytes += part.bytes(ours, theirs);
        },
        partBytes);
    if (!merged)
        return std::nullopt;
    EXPECT_TRUE(merged->pieces.empty());
    return std::pair(std::move(bytes), std::move(*merged));
}

// The same merge whole and handed over in parts, small and large.
void expectTheSameInParts(std::string_view base, std::string_view ours, std::string_view theirs,
                          const WorkFileTextMerge& merged) {
    for (const std::size_t partBytes : {std::size_t{1}, std::size_t{4096}, kMergedPartBytes}) {
        SCOPED_TRACE(partBytes);
        const auto inParts = mergedInParts(base, ours, theirs, partBytes);
        ASSERT_TRUE(inParts.has_value());
        EXPECT_EQ(inParts->first, merged.bytes(ours, theirs));
        EXPECT_EQ(inParts->second.conflicts.size(), merged.conflicts.size());
        EXPECT_EQ(inParts->second.notes, merged.notes);
    }
}

std::vector<std::string> lines(const std::vector<Conflict>& conflicts) {
    std::vector<std::string> result;
    for (const Conflict& conflict : conflicts)
        result.push_back(conflictLine(conflict));
    return result;
}

} // namespace

// Merged from the text, a levelset comes out byte for byte as reading the three whole,
// merging the stores and saving ours' header, levels and version gives, with the same
// conflicts: for changes on either side or both, and for lines not written as the editor
// writes them, which must be written anew rather than copied.
TEST(WorkFileMerge, GivesWhatMergingTheWholeStoresGives) {
    struct Case {
        const char* what;
        std::vector<Edit> base, ours, theirs;
        std::size_t conflicts;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {}, {}, {}, 0},
        {"one side each",
         {},
         {line(cellLine(1, 2, 1), "304"), line(nameLine(2), "Neu")},
         {line(cellLine(2, 2, 1), "12"), line(valueLine(1, 7), "5")},
         0},
        {"the same change on both sides",
         {},
         {line(cellLine(1, 0, 0), "9"), line(nameLine(1), "Beide")},
         {line(cellLine(1, 0, 0), "9"), line(nameLine(1), "Beide")},
         0},
        {"conflicts of a cell, a value and a name",
         {},
         {line(cellLine(2, 1, 1), "7"), line(valueLine(2, 3), "11"), line(nameLine(1), "Ours")},
         {line(cellLine(2, 1, 1), "8"), line(valueLine(2, 3), "12"), line(nameLine(1), "Theirs")},
         3},
        {"every cell changed on one side",
         {},
         {},
         {[](std::string& text) {
             for (int level = 1; level <= kLevels; ++level)
                 for (int row = 0; row < kRows; ++row)
                     for (int column = 0; column < kColumns; ++column)
                         line(cellLine(level, column, row),
                              std::to_string(level * 100 + row))(text);
         }},
         0},
        {"numbers written otherwise are the same number",
         {line(cellLine(1, 1, 1), "5")},
         {line(cellLine(1, 1, 1), "+5"), line(cellLine(1, 2, 1), " 0"),
          line(valueLine(1, 1), "-0")},
         {line(cellLine(1, 1, 1), "05"), line(cellLine(1, 0, 1), "0000000003")},
         0},
        {"numbers at the ends of the range",
         {},
         {line(cellLine(1, 2, 1), "2147483647"), line(valueLine(2, 12), "-2147483648")},
         {line(cellLine(2, 2, 1), "-123456789"), line(valueLine(1, 12), "1000000000")},
         0},
        {"line ends of a bare CR, in the header, the names and the cells",
         {bareCr(3)},
         {bareCr(5), bareCr(nameLine(1)), bareCr(cellLine(1, 0, 1))},
         {bareCr(cellLine(2, 0, 0))},
         0},
        {"a line feed inside a name and a name changed to one",
         {},
         {line(nameLine(1), "A\nB")},
         {line(nameLine(2), "C\n")},
         0},
        {"lines after the version line; the last line is the version",
         {append("x\r\n")},
         {append("junk\r\n1234\r\n")},
         {append("7")},
         0},
        {"a file without line end after its version line", {}, {append("\r\n99")}, {}, 0},
        {"a kept copy's lines after the version line are no part of it",
         {},
         {append("[recovery]\r\n5\r\n")},
         {append("[recovery]\r\n")},
         0},
        {"a marker right after the levels is the version line",
         {},
         {cutAfterLine(cellLine(2, 2, 1)), append("\r\n[recovery]\r\n8\r\n")},
         {},
         0},
        {"a name conflict alone", {}, {line(nameLine(1), "o")}, {line(nameLine(1), "t")}, 1},
        {"both levels edited on one side, one on the other",
         {},
         {line(cellLine(1, 0, 0), "4"), line(cellLine(2, 0, 0), "4")},
         {line(cellLine(1, 2, 1), "5")},
         0},
        {"a level added at the end by theirs, cells and a name edited by ours",
         {},
         {line(cellLine(1, 2, 1), "304"), line(nameLine(2), "Neu")},
         {addLevel()},
         0},
        {"a level added at the end by ours, a value and a cell edited by theirs",
         {},
         {addLevel()},
         {line(valueLine(2, 5), "9"), line(cellLine(2, 0, 0), "7")},
         0},
        {"a level added by theirs, conflicts in the levels both sides hold",
         {},
         {line(cellLine(2, 1, 1), "7"), line(nameLine(1), "Ours")},
         {line(cellLine(2, 1, 1), "8"), line(nameLine(1), "Theirs"), addLevel()},
         2},
        {"an added level written otherwise than the editor writes it",
         {},
         {line(cellLine(1, 0, 0), "3")},
         {addLevel({"+1", " 2", "03", "-0", "5", "6", "7", "8", "9", "10", "11", "2147483647"},
                   "A\nB", {"00", "1", "+2", "3", "-2147483648", "0000000005"}),
          bareCr(nameLine(3) + kAdded), bareCr(valueLine(3, 4)),
          bareCr(cellLine(3, 2, 1) + kAdded + 1)},
         0},
        {"a level added by theirs whose current level stays: line 15 is ours'",
         {line(15, "2")},
         {line(15, "2")},
         {line(15, "3"), addLevel()},
         0},
        {"the last level deleted by ours, level 1 edited by theirs",
         {},
         {line(nameLine(1), "Eins"), deleteLastLevel()},
         {line(cellLine(1, 1, 0), "12"), line(valueLine(1, 3), "4")},
         0},
        {"the last level deleted by theirs while ours stood on it: the current level follows",
         {},
         {line(15, "2"), line(cellLine(1, 0, 0), "6")},
         {deleteLastLevel()},
         0},
        {"the last level deleted by both sides, with a conflict in level 1",
         {},
         {line(cellLine(1, 2, 0), "1"), deleteLastLevel()},
         {line(cellLine(1, 2, 0), "2"), deleteLastLevel()},
         1},
        {"the header's level count written otherwise by ours, theirs added a level",
         {},
         {line(16, "+2"), line(15, " 9")},
         {addLevel()},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = edited(c.base), ours = edited(c.ours), theirs = edited(c.theirs);
        const WholeMerge whole = mergeWhole(base, ours, theirs);
        const std::optional<WorkFileTextMerge> merged = mergeWorkFileTexts(base, ours, theirs);
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->bytes(ours, theirs), whole.bytes);
        EXPECT_EQ(lines(merged->conflicts), whole.conflicts);
        EXPECT_EQ(merged->conflicts.size(), c.conflicts);
        EXPECT_EQ(merged->notes, whole.notes);
        expectTheSameInParts(base, ours, theirs, *merged);
    }
}

// Most of a merge of well-formed files is taken as it stands: lines alike in all three and
// lines only ours changed from ours, a stretch only theirs changed from theirs. Only a line
// that must be written anew (here one ours wrote otherwise) is made.
TEST(WorkFileMerge, TakesLinesAsTheyStandFromTheSideTheyComeFrom) {
    const std::string base = fixture("small.LED");
    const std::string ours =
        edited({line(cellLine(1, 2, 1), "304"), line(cellLine(2, 0, 0), "00")});
    const std::string theirs =
        edited({line(cellLine(2, 1, 0), "77"), line(cellLine(2, 2, 1), "1008")});
    const std::optional<WorkFileTextMerge> merged = mergeWorkFileTexts(base, ours, theirs);
    ASSERT_TRUE(merged.has_value());
    using From = WorkFileTextMerge::Piece::From;
    std::vector<From> from;
    for (const WorkFileTextMerge::Piece& piece : merged->pieces)
        from.push_back(piece.from);
    EXPECT_EQ(from, (std::vector<From>{From::Ours, From::Made, From::Theirs, From::Ours}));
    EXPECT_EQ(merged->made, "0\r\n");
    // Level 2's cells after its first, theirs' five lines, 77 to 1008.
    EXPECT_EQ(merged->piece(merged->pieces[2], ours, theirs), "77\r\n0\r\n-1\r\n5\r\n1008\r\n");
    EXPECT_EQ(merged->bytes(ours, theirs), mergeWhole(base, ours, theirs).bytes);
    EXPECT_TRUE(merged->conflicts.empty());
}

namespace {

// Six levels of 100 x 100 cells, about 180 kB of text: several times the stretch the merge
// compares at a time, so that changes fall on and around its edges.
constexpr int kBigColumns = 100, kBigRows = 100, kBigLevels = 6;

LevelStore bigLevelset() {
    LevelStore store = LevelStore::withGrid(kBigColumns, kBigRows, kBigLevels);
    constexpr int32_t kItems[] = {0, 1, 2, 304, 1008, 0, 5};
    for (int level = 1; level <= kBigLevels; ++level) {
        store.levelName(level) = "Level " + std::to_string(level);
        for (int column = 0; column < kBigColumns; ++column)
            for (int row = 0; row < kBigRows; ++row)
                store.cell(level, column, row) = kItems[(level * 7 + column * 3 + row) % 7];
    }
    return store;
}

// The store as the editor writes it, under the fixture's header with the big grid.
std::string bigText(const LevelStore& store) {
    const TextFile file = TextFile::fromBytes(fixture("small.LED"));
    LineReader head(file);
    std::vector<std::string> header;
    for (int i = 0; i < kWorkFileHeaderLines; ++i)
        header.emplace_back(head.next());
    header[11] = std::to_string(kBigColumns);
    header[12] = std::to_string(kBigRows);
    header[15] = std::to_string(store.maxLevels());
    TempFolder folder;
    SaveWorkFile(folder / "big.LED", header, store, store.maxLevels(), "102");
    return readBytes(folder / "big.LED");
}

// The line that holds the byte at offset becomes content.
Edit lineAtByte(std::size_t offset, std::string content) {
    return [=](std::string& text) {
        const std::size_t start = text.rfind('\n', offset - 1) + 1;
        text.replace(start, text.find('\r', start) - start, content);
    };
}

// Every cell of the levels from first to last (a column range within each row) for which
// pick(level, column, row) holds becomes value(old value).
using Pick = std::function<bool(int, int, int)>;
std::function<void(LevelStore&)> changeCells(int first, int last, Pick pick,
                                             std::function<int32_t(int32_t)> value) {
    return [=](LevelStore& store) {
        for (int level = first; level <= last; ++level)
            for (int column = 0; column < kBigColumns; ++column)
                for (int row = 0; row < kBigRows; ++row)
                    if (pick(level, column, row))
                        store.cell(level, column, row) = value(store.cell(level, column, row));
    };
}

// The levelset with levels added or deleted at the end: the added ones a pattern of their
// own, the others as they were.
std::function<void(LevelStore&)> withLevels(int levels) {
    return [=](LevelStore& store) {
        LevelStore resized = LevelStore::withGrid(kBigColumns, kBigRows, levels);
        for (int level = 1; level <= levels; ++level) {
            const bool kept = level <= store.maxLevels();
            resized.levelName(level) =
                kept ? store.levelName(level) : "Added " + std::to_string(level);
            for (int k = 1; k <= kValueCount; ++k)
                resized.extraValue(level, k) = kept ? store.extraValue(level, k) : level * k;
            for (int column = 0; column < kBigColumns; ++column)
                for (int row = 0; row < kBigRows; ++row)
                    resized.cell(level, column, row) =
                        kept ? store.cell(level, column, row) : (column * row) % 9;
        }
        store = std::move(resized);
    };
}

} // namespace

// Long stretches changed on one side, on both, alternately, and lines changed right at the
// edges of the stretch compared at a time: the merge gives what merging the whole stores
// gives, byte for byte and conflict for conflict.
TEST(WorkFileMerge, GivesWhatMergingTheWholeStoresGivesOverManyLookAheads) {
    const auto all = [](int, int, int) { return true; };
    const auto longer = [](int32_t v) { return v == 0 ? 1008 : v * 10 + 1; };
    const auto shorter = [](int32_t v) { return v > 9 ? 3 : 0; };
    struct Case {
        const char* what;
        std::vector<std::function<void(LevelStore&)>> ours, theirs;
        std::vector<Edit> oursText, theirsText;
        bool conflicts;
    };
    const std::vector<Case> cases = {
        {"theirs changes levels 2 to 5, ours a cell before and one after",
         {changeCells(
              1, 1, [](int, int c, int r) { return c == 4 && r == 4; }, longer),
          changeCells(
              6, 6, [](int, int c, int r) { return c == 99 && r == 99; }, longer)},
         {changeCells(2, 5, all, longer)},
         {},
         {},
         false},
        {"ours changes levels 1 to 3, theirs every other row of levels 3 to 6",
         {changeCells(1, 3, all, shorter)},
         {changeCells(
             3, 6, [](int, int, int r) { return r % 2 == 0; }, longer)},
         {},
         {},
         true}, // in level 3's even rows
        {"each side changes every other cell",
         {changeCells(
             1, 6, [](int, int c, int r) { return (c + r) % 2 == 0; }, longer)},
         {changeCells(
             1, 6, [](int, int c, int r) { return (c + r) % 2 == 1; }, shorter)},
         {},
         {},
         false},
        {"both sides make the same change to levels 2 to 4, theirs more after it",
         {changeCells(2, 4, all, longer)},
         {changeCells(2, 4, all, longer), changeCells(5, 5, all, shorter)},
         {},
         {},
         false},
        {"lines written otherwise inside a stretch only theirs changed",
         {},
         {changeCells(1, 6, all, longer)},
         {},
         {lineAtByte(70000, "+5"), lineAtByte(140000, "05"), lineAtByte(200000, "-0")},
         false},
        {"changes on and around the edges of each 64 KiB",
         {},
         {},
         {lineAtByte(65536, "1234567"), lineAtByte(65540, "9"), lineAtByte(131072, "7"),
          lineAtByte(196600, "33")},
         {lineAtByte(65530, "8"), lineAtByte(65536 * 2 - 3, "123456789"),
          lineAtByte(65536 * 3 + 1, "-5")},
         true}, // the last edit of each side falls on one line
        {"theirs adds two levels, ours changes levels 2 to 5 and a cell of level 6",
         {changeCells(2, 5, all, longer),
          changeCells(
              6, 6, [](int, int c, int r) { return c == 99 && r == 99; }, longer)},
         {withLevels(kBigLevels + 2)},
         {},
         {},
         false},
        {"ours adds a level, both change every other row of level 3",
         {changeCells(
              3, 3, [](int, int, int r) { return r % 2 == 0; }, longer),
          withLevels(kBigLevels + 1)},
         {changeCells(
             3, 3, [](int, int, int r) { return r % 2 == 0; }, shorter)},
         {},
         {},
         true},
        {"theirs deletes two levels, ours changes cells on the edges of each 64 KiB",
         {},
         {withLevels(kBigLevels - 2)},
         {lineAtByte(65536, "1234567"), lineAtByte(131072, "7")},
         {},
         false},
    };
    const LevelStore start = bigLevelset();
    const std::string base = bigText(start);
    ASSERT_GT(base.size(), 3u * 65536);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStore oursStore = start, theirsStore = start;
        for (const auto& change : c.ours)
            change(oursStore);
        for (const auto& change : c.theirs)
            change(theirsStore);
        std::string ours = bigText(oursStore), theirs = bigText(theirsStore);
        for (const Edit& edit : c.oursText)
            edit(ours);
        for (const Edit& edit : c.theirsText)
            edit(theirs);
        const WholeMerge whole = mergeWhole(base, ours, theirs);
        const std::optional<WorkFileTextMerge> merged = mergeWorkFileTexts(base, ours, theirs);
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->bytes(ours, theirs), whole.bytes);
        EXPECT_EQ(lines(merged->conflicts), whole.conflicts);
        EXPECT_EQ(!merged->conflicts.empty(), c.conflicts);
        expectTheSameInParts(base, ours, theirs, *merged);
    }
}

// What the text alone cannot merge is left to the whole reading, which says what is wrong.
TEST(WorkFileMerge, LeavesFilesItCannotMergeToTheWholeReading) {
    struct Case {
        const char* what;
        std::vector<Edit> base, ours, theirs;
    };
    const std::vector<Case> cases = {
        {"a cell that is no number", {}, {line(cellLine(2, 1, 1), "1O")}, {}},
        {"a value that is no number in base only", {line(valueLine(1, 2), "")}, {}, {}},
        {"a number too large", {}, {}, {line(cellLine(1, 0, 0), "2147483648")}},
        {"a header that records no grid", {}, {line(12, "acht")}, {}},
        {"another grid on one side", {}, {}, {line(13, "5")}},
        {"another level count", {line(16, "1")}, {}, {}},
        {"a file that ends within its cells", {}, {cutAfterLine(cellLine(2, 0, 1))}, {}},
        {"a file that ends right after its cells", {}, {cutAfterLine(cellLine(2, 2, 1))}, {}},
        {"nothing after the last cell's line end",
         {},
         {[](std::string& text) {
             const auto [start, size] = lineRange(text, cellLine(2, 2, 1));
             text.resize(start + size + 2);
         }},
         {}},
        {"a file shorter than its header", {cutAfterLine(40)}, {}, {}},
        {"the levels' names swapped on one side, a level edited on the other: maybe a move",
         {},
         {line(nameLine(1), ""), line(nameLine(2), " M\xfcller ")},
         {line(cellLine(1, 2, 1), "5")}},
        // The whole reading follows levels moved on one side with the other side's edits.
        {"levels moved on one side, edited on the other",
         {},
         {swapLevels()},
         {line(cellLine(1, 0, 0), "4")}},
        {"levels moved on one side, written otherwise on the other",
         {},
         {line(cellLine(1, 1, 0), "+0"), line(cellLine(2, 1, 0), "00")},
         {swapLevels(), line(cellLine(1, 0, 1), "1")}},
        {"levels added at the end on both sides", {}, {addLevel("A")}, {addLevel("B")}},
        {"a level added on one side and deleted on the other",
         {},
         {addLevel()},
         {deleteLastLevel()}},
        // Refused by the whole reading, which names the level.
        {"a level deleted by ours and changed by theirs",
         {},
         {deleteLastLevel()},
         {line(cellLine(2, 0, 1), "9")}},
        // Merged by the whole reading, which compares what the lines hold.
        {"a level deleted by ours and written otherwise by theirs",
         {},
         {deleteLastLevel()},
         {line(cellLine(2, 0, 1), "+0")}},
        // Passed over, yet the whole reading reads them and stops there.
        {"a level deleted by ours whose cell holds no number on the other sides",
         {line(cellLine(2, 1, 0), "x")},
         {deleteLastLevel()},
         {}},
        {"an added level that ends within its cells",
         {},
         {},
         {addLevel(), cutAfterLine(cellLine(3, 0, 1) + kAdded + 1)}},
        {"an added level's cell that is no number",
         {},
         {},
         {addLevel(), line(cellLine(3, 1, 1) + kAdded + 1, "x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = edited(c.base), ours = edited(c.ours), theirs = edited(c.theirs);
        EXPECT_FALSE(mergeWorkFileTexts(base, ours, theirs).has_value());
        // Also when parts went out before the merge found it could not go on.
        EXPECT_FALSE(mergedInParts(base, ours, theirs, 1).has_value());
    }
}
