/*
 * Turns a block of cells into clipboard text and reads such text back, refusing input that does
 * not fit. Reading runs in a fixed order: total size, name and version, the line with columns and
 * rows, the rows themselves, then whatever follows them. Each step relies on the ones before it,
 * so the first fault found is the one reported. The message builders count lines and columns from
 * one, while the reading code indexes from zero. A refusal is thrown as EditorError, so a caller
 * never receives a half-read block.
 */
#include "editing/BlockText.h"

#include "store/Errors.h"
#include "store/LargestCellValue.h"

#include <charconv>
#include <optional>
#include <vector>

namespace brakkel {

namespace {

// Every message a damaged block gives, in one place.
std::string notABlock() {
    return "The clipboard holds no block of cells";
}
std::string otherVersion(std::string_view version) {
    return "The block of cells on the clipboard has version " + std::string(version) +
           "; this editor reads version " + std::to_string(kBlockTextVersion);
}
std::string badSize() {
    return "Line 2 of the block of cells on the clipboard must give its columns and rows, "
           "1 to " +
           std::to_string(kBlockTextMaxSize) + " each";
}
std::string badRow(std::size_t line, int columns) {
    return "Line " + std::to_string(line) + " of the block of cells on the clipboard must hold " +
           std::to_string(columns) + (columns == 1 ? " whole number" : " whole numbers");
}
std::string tooShort(std::size_t lines, int rows) {
    return "The block of cells on the clipboard ends after line " + std::to_string(lines) +
           "; its " + std::to_string(rows) + " rows need " + std::to_string(rows + 2) + " lines";
}
std::string tooLong(std::size_t line, int rows) {
    return "Line " + std::to_string(line) +
           " of the block of cells on the clipboard lies beyond "
           "its " +
           std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

std::string notHoldable(std::size_t line, std::size_t column, int32_t value) {
    return "Line " + std::to_string(line) + ", column " + std::to_string(column) +
           " of the block of cells on the clipboard holds " + std::to_string(value) +
           ", which no final levelset can hold: its cells go from 0 to " +
           std::to_string(kLargestFinalCellValue);
}

// The views point into text, which must outlive them. A line end at the very end adds no empty
// line, because the loop stops once nothing is left: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The blank-separated integers of a line, or nothing when one of its words is no 32-bit
// decimal integer.
std::optional<std::vector<int32_t>> numbers(std::string_view line) {
    // A line of blanks gives an empty list, not a failure, so callers must check the count as
    // well.
    std::vector<int32_t> values;
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return values;
        // The last word has no blank after it; the search then gives npos, which min turns into
        // the line's length.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        int32_t value = 0;
        const auto [ptr, error] = std::from_chars(line.data() + at, line.data() + end, value);
        // Both tests are needed: a number too large sets the error, while "12x" parses as 12 and
        // shows only in the pointer stopping early.
        if (error != std::errc() || ptr != line.data() + end)
            return std::nullopt;
        values.push_back(value);
        at = end;
    }
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

std::string WriteBlockText(const CellBlock& block) {
    std::string text = std::string(kBlockTextFormat) + ' ' + std::to_string(kBlockTextVersion) +
                       '\n' + std::to_string(block.columns) + ' ' + std::to_string(block.rows) +
                       '\n';
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            if (c > 0)
                text += ' ';
            text += std::to_string(block.at(c, r));
        }
        text += '\n';
    }
    return text;
}

std::string blockTextTooLong(std::size_t size) {
    return "The clipboard holds " + std::to_string(size) +
           " bytes; a block of cells takes at most " + std::to_string(kBlockTextMaxBytes);
}

CellBlock ReadBlockText(std::string_view text) {
    if (text.size() > kBlockTextMaxBytes)
        throw EditorError(blockTextTooLong(text.size()));
    const std::vector<std::string_view> lines = splitLines(text);
    const std::string_view name = kBlockTextFormat;
    // The length test comes before the indexing, so the character after the name exists when it is
    // read. It also leaves at least one character for the version.
    if (lines.empty() || !lines[0].starts_with(name) || lines[0].size() < name.size() + 2 ||
        lines[0][name.size()] != ' ')
        throw EditorError(notABlock());
    const std::string_view version = lines[0].substr(name.size() + 1);
    // Compared as text, so "01" or a version with a blank after it counts as another version.
    if (version != std::to_string(kBlockTextVersion))
        throw EditorError(otherVersion(version));

    const auto size = lines.size() > 1 ? numbers(lines[1]) : std::nullopt;
    // With both numbers held to the limit before anything is reserved, a block takes at most 100 *
    // 100 = 10000 values.
    if (!size || size->size() != 2 || (*size)[0] < 1 || (*size)[0] > kBlockTextMaxSize ||
        (*size)[1] < 1 || (*size)[1] > kBlockTextMaxSize)
        throw EditorError(badSize());
    CellBlock block{(*size)[0], (*size)[1], {}};
    block.values.reserve(static_cast<std::size_t>(block.columns) *
                         static_cast<std::size_t>(block.rows));

    for (int r = 0; r < block.rows; ++r) {
        const std::size_t index = static_cast<std::size_t>(r) + 2;
        if (index >= lines.size())
            throw EditorError(tooShort(lines.size(), block.rows));
        // An empty line among the rows fails here too: it gives no values, and a block has at
        // least one column.
        const auto values = numbers(lines[index]);
        if (!values || values->size() != static_cast<std::size_t>(block.columns))
            throw EditorError(badRow(index + 1, block.columns));
        // Negative numbers parse without error, so the range needs its own check. Here the message
        // can still name the column.
        for (std::size_t column = 0; column < values->size(); ++column)
            if ((*values)[column] < 0 || (*values)[column] > kLargestFinalCellValue)
                throw EditorError(notHoldable(index + 1, column + 1, (*values)[column]));
        block.values.insert(block.values.end(), values->begin(), values->end());
    }
    for (std::size_t index = static_cast<std::size_t>(block.rows) + 2; index < lines.size();
         ++index)
        if (!blank(lines[index]))
            throw EditorError(tooLong(index + 1, block.rows));
    return block;
}

} // namespace brakkel
