#pragma once

#include "files/LargeBuffer.h"
#include "files/TextLines.h"
#include "store/LevelStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// A levelset as readable text, for line-by-line tools such as git's diff (UTF-8, LF):
//   grid: 30 x 24, 50 levels
//
//   level 1 "Grüner Anfang"
//     value 1: 2016
//     Opponent steals donuts: yes
//     ...
//      0 ..............................
//      1 ....o.....H...................
//     ...
//     ? column 4, row 2: 1234
// Every level has a header line with its number and name (escaped, store/Escape.h), then its
// named values
// (ValueNames.h), then one text row per grid row with the row number and one character per
// cell (cellCharacter, ItemNames.h), then the unknown values the rows show as "?".
std::string levelsetText(const LevelStore& store);

// Text in memory of its own: the first size bytes of memory.
struct TextBlock {
    LargeBuffer memory;
    std::size_t size = 0;

    std::string_view text() const { return {memory.data(), size}; }
};

// The text form in pieces, to be written one after the other.
struct LevelsetTextPieces {
    std::string gridLine;
    std::vector<TextBlock> levels;

    std::vector<std::string_view> pieces() const;
    std::string joined() const;
};

// The text form of a work file's levels straight from its lines, without a level store:
// the same text levelsetText gives for the store ParseWorkFileInto fills from those lines.
// in stands after the header of a file of columns x rows cells and maxLevels levels (each
// at least 1 and within what the readers allow, which the caller has checked); the
// lines are read as ParseWorkFileInto reads them, and the first line that fails throws its
// LineConvertError before any text is handed out. Levels of at least splitFrom cells in
// all are read and formatted on several threads, a run of levels each. Afterwards in
// stands after the cells.
LevelsetTextPieces levelsetTextFromLines(LineReader& in, int columns, int rows, int maxLevels,
                                         int64_t splitFrom = kTwoThreadCells);

} // namespace brakkel
