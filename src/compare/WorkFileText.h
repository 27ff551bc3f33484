#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// What the comparisons read straight from a work file's text, without a level store: the
// lines of its levels. A line ends at CR; an LF right after it belongs to the line end.
namespace brakkel::worktext {

// The bytes and number of the integer lines at the start of text that are written exactly
// as the editor writes them (the shortest decimal, then CR LF), at most maxLines of them;
// they end at the first line that is not, or that does not end within text.
struct WrittenLines {
    std::size_t bytes = 0;
    int64_t lines = 0;
};
WrittenLines asWrittenIntegers(const char* text, std::size_t size, int64_t maxLines);

// Whether every line of lines, a run of whole lines, holds an integer as the reader reads
// it (store/Convert.h's parseInt).
bool allIntegers(std::string_view lines);

// The start of the line n lines after the one p starts with; nullptr when the text ends
// before.
const char* skipLines(const char* p, const char* end, int64_t n);

// Where each level's lines lie in the levels of a work file's text: its twelve value
// lines, its name line and its cell lines.
struct LevelPlaces {
    std::vector<const char*> values, names, cells; // level L from [L-1] to [L]; M + 1 each
    std::string_view valuesOf(int level) const { return span(values, level); }
    std::string_view nameOf(int level) const { return span(names, level); }
    std::string_view cellsOf(int level) const { return span(cells, level); }

private:
    static std::string_view span(const std::vector<const char*>& at, int level) {
        const auto i = static_cast<std::size_t>(level);
        return {at[i - 1], static_cast<std::size_t>(at[i] - at[i - 1])};
    }
};

// The places of levels 1..levels of cellsPerLevel cells in text, which starts after the
// header; nothing when it ends before the last level does.
std::optional<LevelPlaces> findLevels(const char* text, const char* end, int levels,
                                      int64_t cellsPerLevel);

} // namespace brakkel::worktext
