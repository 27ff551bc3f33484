#pragma once

#include "editing/DrawingTools.h"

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

std::string WriteBlockText(const CellBlock& block);

// Reads a block back. Text that is no block, of another version, or with a line that does
// not fit throws EditorError with the designer's message, which names the line.
CellBlock ReadBlockText(std::string_view text);

} // namespace brakkel
