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
    for (const Conflict& conflict : mergeLevelsets(b.store, o.store, t.store))
        whole.conflicts.push_back(conflictLine(conflict));
    TempFolder folder;
    SaveWorkFile(folder / "merged.LED", o.header, o.store, o.store.maxLevels(), o.version);
    whole.bytes = readBytes(folder / "merged.LED");
    return whole;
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
        {"a name conflict alone", {}, {line(nameLine(1), "o")}, {line(nameLine(1), "t")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = edited(c.base), ours = edited(c.ours), theirs = edited(c.theirs);
        const WholeMerge whole = mergeWhole(base, ours, theirs);
        const std::optional<WorkFileTextMerge> merged = mergeWorkFileTexts(base, ours, theirs);
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->bytes(ours), whole.bytes);
        EXPECT_EQ(lines(merged->conflicts), whole.conflicts);
        EXPECT_EQ(merged->conflicts.size(), c.conflicts);
    }
}

// Most of a merge of well-formed files is ours' own bytes, not written anew.
TEST(WorkFileMerge, TakesTheLinesAlikeInAllThreeFromOurs) {
    const std::string base = fixture("small.LED");
    const std::string ours = edited({line(cellLine(1, 2, 1), "304")});
    const std::string theirs = edited({line(cellLine(2, 1, 0), "77")});
    const std::optional<WorkFileTextMerge> merged = mergeWorkFileTexts(base, ours, theirs);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->made, "77\r\n");
    ASSERT_EQ(merged->pieces.size(), 3u);
    EXPECT_TRUE(merged->pieces[0].fromOurs);
    EXPECT_FALSE(merged->pieces[1].fromOurs);
    EXPECT_TRUE(merged->pieces[2].fromOurs);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(
            mergeWorkFileTexts(edited(c.base), edited(c.ours), edited(c.theirs)).has_value());
    }
}
