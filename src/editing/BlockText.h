#pragma once

#include "editing/DrawingTools.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace brakkel {

// A block of cells as plain text, the form in which it travels through the system clipboard
// between two running editors:
//
//     Brakkel cell block 1        the format's name and its version
//     3 2                         columns and rows, 1 to 100 each (the largest grid)
//     1 0 4                       one line per row, top to bottom: the cells' values, left
//     300 301 0                   to right, as decimal integers separated by blanks
//
// Lines end in LF when written; CR LF and a missing last line end are read as well.
inline constexpr std::string_view kBlockTextFormat = "Brakkel cell block";
inline constexpr int kBlockTextVersion = 1;
inline constexpr int kBlockTextMaxSize = 100;

// The longest text of a block: 100 rows of 100 values of the longest value a final levelset
// holds ("65535"), each row ending in CR LF. Longer text is refused by its size alone.
inline constexpr std::size_t kBlockTextMaxBytes =
    (kBlockTextFormat.size() + 1 + 1 + 2) + (3 + 1 + 3 + 2) +
    static_cast<std::size_t>(kBlockTextMaxSize) *
        (static_cast<std::size_t>(kBlockTextMaxSize) * 5 + (kBlockTextMaxSize - 1) + 2);

std::string WriteBlockText(const CellBlock& block);

// Reads a block back. Text that is no block, of another version, or with a line that does
// not fit throws EditorError with the designer's message, which names the line; a value no
// final levelset can hold (below 0 or above kLargestFinalCellValue) is refused naming its line
// and column, and text longer than kBlockTextMaxBytes before anything of it is read.
CellBlock ReadBlockText(std::string_view text);
// The refusal of a text of size bytes that is longer than any block.
std::string blockTextTooLong(std::size_t size);

} // namespace brakkel
