#include "compare/WorkFileLevels.h"
#include "FileTestSupport.h"
#include "files/WorkFile.h"

#include <gtest/gtest.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {

// small.LED: 2 levels of 3 x 2 cells; its levels' lines after the 52 header lines.
constexpr int kColumns = 3, kRows = 2, kLevels = 2;
constexpr int kFirstName = 52 + kValueCount * kLevels + 1;
constexpr int kFirstCell = kFirstName + kLevels;

// The fixture with line n (1-based) holding text instead.
std::string withLine(std::string bytes, int n, const std::string& text) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i)
        start = bytes.find("\r\n", start) + 2;
    bytes.replace(start, bytes.find('\r', start) - start, text);
    return bytes;
}

// What follows the header, as a reader sees it.
std::string_view levelsOf(const TextFile& file) {
    LineReader lines(file);
    for (int i = 0; i < kWorkFileHeaderLines; ++i)
        lines.next();
    return lines.rest();
}

LevelStore wholeReading(const std::string& bytes) {
    LevelStore store;
    ApplyWorkFile(store, ParseWorkFileAsRecorded(TextFile::fromBytes(bytes), {1, 1, 1}).content);
    return store;
}

void expectSameLevel(const LevelStore& part, int k, const LevelStore& whole, int level) {
    EXPECT_EQ(part.levelName(k), whole.levelName(level));
    for (int v = 1; v <= kValueCount; ++v)
        EXPECT_EQ(part.extraValue(k, v), whole.extraValue(level, v)) << "value " << v;
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            EXPECT_EQ(part.cell(k, column, row), whole.cell(level, column, row))
                << "column " << column << ", row " << row;
}

} // namespace

// The levels whose lines differ, each read as the whole reading reads it; a level written
// otherwise is listed, holding the same on both sides.
TEST(WorkFileLevels, ReadsTheLevelsWhoseLinesDifferAsTheWholeReadingDoes) {
    const std::string base = fixture("small.LED");
    struct Case {
        const char* what;
        std::string before, after;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        {"the same file", base, base, {}},
        {"a cell of level 2", base, withLine(base, kFirstCell + kColumns * kRows + 4, "1008"), {2}},
        {"a value of level 1 and the name of level 2",
         withLine(base, 53 + 6, "77"),
         withLine(base, kFirstName + 1, "Neu"),
         {1, 2}},
        {"a cell written otherwise, the same number",
         base,
         withLine(base, kFirstCell + 1, "+4"),
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextFile before = TextFile::fromBytes(c.before), after = TextFile::fromBytes(c.after);
        const std::optional<ChangedLevels> changed =
            readChangedLevels(levelsOf(before), levelsOf(after), kColumns, kRows, kLevels);
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(changed->levels, c.levels);
        const LevelStore wholeBefore = wholeReading(c.before), wholeAfter = wholeReading(c.after);
        ASSERT_EQ(changed->before.maxLevels(), static_cast<int>(c.levels.size()));
        for (std::size_t k = 0; k < c.levels.size(); ++k) {
            expectSameLevel(changed->before, static_cast<int>(k) + 1, wholeBefore, c.levels[k]);
            expectSameLevel(changed->after, static_cast<int>(k) + 1, wholeAfter, c.levels[k]);
        }
    }
}

// What the whole reading would refuse is left to it, also in a level alike on both sides.
TEST(WorkFileLevels, LeavesDamagedFilesToTheWholeReading) {
    const std::string base = fixture("small.LED");
    const std::string noNumber = withLine(base, kFirstCell + 2, "x");
    const std::string cut = base.substr(0, base.find("\r\n", base.find("1008")) + 2);
    const struct {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"a cell that is no number, alike in both", noNumber, noNumber},
        {"a value that is no number on one side", base, withLine(base, 53 + 14, "")},
        {"a file that ends within its cells", base, cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextFile before = TextFile::fromBytes(c.before), after = TextFile::fromBytes(c.after);
        EXPECT_FALSE(readChangedLevels(levelsOf(before), levelsOf(after), kColumns, kRows, kLevels)
                         .has_value());
    }
}
