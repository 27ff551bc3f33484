#pragma once

#include "files/SafeSave.h"
#include "files/TextLines.h"
#include "store/LevelStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brakkel {

// The single level file (.SLV): one level with the grid it was drawn in, so that it can
// be carried into another levelset. One value per line, CR LF after every line:
//   1      column count C'
//   2      row count R'
//   3–14   the texts of the twelve value edits
//   15     the level name
//   then   R'·C' cells, row by row, column by column.
// There is no marker or version line: the file ends with its last cell.

// Number of lines of a single level file of columns × rows cells.
int64_t singleLevelLineCount(int columns, int rows);

// The largest single level file: 100 x 100 cells, the twelve value texts and the name as
// long as a text line may be (kLongestTextLine, WorkFile.h), the rest as long as an integer
// line, and a final byte 26. Readers refuse a larger file unread.
inline constexpr uint64_t kLargestSingleLevelFile = 13 * 4098 + (2 + 100 * 100) * 13 + 1;

// Writes the given level of the store at its column and row count. valueTexts are the
// value edits' texts and name the level name edit's text, all Windows-1252 bytes, written
// as they stand. Goes through SafeSave: a failure throws InOutError and leaves any
// earlier file at path as it was. seam is SafeSave's test seam.
void SaveSingleLevelFile(const std::string& path, const LevelStore& store, int level,
                         const std::array<std::string, kValueCount>& valueTexts,
                         std::string_view name, SafeSave::Seam seam = {});

// A single level file parsed in full for the editor's current grid.
struct SingleLevelContent {
    int32_t storedColumns = 0; // C' and R' as the file gives them
    int32_t storedRows = 0;
    std::array<std::string, kValueCount> valueTexts; // as in the file, Windows-1252
    std::array<int32_t, kValueCount> values{};       // the same texts as integers
    std::string name;                                // Windows-1252
    // The level in the editor's grid, [column][row]: the stored level in the top-left
    // corner, cut where it is larger than the grid, 0 where it is smaller, each
    // direction on its own.
    CellArray cells;
};

// Parses a single level file for a grid of columns × rows. Only a complete parse
// returns: C', R', a value text, or a cell that lands in the grid that is no integer
// throws LineConvertError (a cell outside the grid is skipped unread). A file that ends
// early reads empty lines, so a missing cell is "''".
SingleLevelContent ParseSingleLevelFile(const TextFile& file, int columns, int rows);
// Reads the file at path in one go and parses it; InOutError when it cannot be read.
SingleLevelContent ReadSingleLevelFile(const std::string& path, int columns, int rows);

// Copies the parsed cells into the given level. The values and the name reach the
// store through the editor's value and name edits, whose change handlers store them.
void ApplySingleLevelCells(LevelStore& store, int level, const CellArray& cells);

// Everything a load changes in the store when the edits store into the current level
// only: the level's twelve values, name and cells, and the weak platform (item 1) as
// the active item.
void ApplySingleLevel(LevelStore& store, int level, const SingleLevelContent& content);

} // namespace brakkel
