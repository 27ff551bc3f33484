#pragma once

#include "files/LargeBuffer.h"
#include "files/SafeSave.h"
#include "files/TextLines.h"
#include "files/WorkFileHeader.h"
#include "store/LevelStore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// The levelset work file (.LED): the whole levelset plus a snapshot of the editor's
// settings, one value per line, CR LF after every line. Layout:
//   1–2    background and foreground setup names
//   3–9    window bounds: canvas width, height, top, left; editor top, left, height
//   10–13  cell width, cell height, column count, row count
//   14     "1"
//   15–16  current level, number of levels (M)
//   17     "1"
//   18     transparency factor (the foreground unit is ten times it)
//   19–39  the states of check boxes 1 to 21, "TRUE" or "FALSE"
//   40     name length of the final levelset
//   41–52  the captions of the twelve extra values
//   then   12·M extra values (level by level), M level names, M·R·C cells (level by
//          level, row by row, column by column), and the version text of the final
//          levelset.
// The file has no marker or count of its own: its layout follows from the column count,
// row count and number of levels, which the snapshot records on lines 12, 13 and 16.
// WorkFileHeader.h reads the header and decides the grid: the editor believes those three
// lines when they hold a grid it can have and reads a file whose header records none
// (empty or damaged lines) in its current grid, as files always were; the command-line
// tool names the line at fault instead. Nothing else of the snapshot is looked at when
// loading.

inline constexpr int kWorkFileCheckBoxes = 21;

// Lines 1–52, filled by the editor window from its windows and controls. Texts are
// Windows-1252 bytes.
struct WorkFileHeader {
    std::string backgroundSetupName;
    std::string foregroundSetupName;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int32_t canvasTop = 0;
    int32_t canvasLeft = 0;
    int32_t editorTop = 0;
    int32_t editorLeft = 0;
    int32_t editorHeight = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int32_t currentLevel = 0;
    int32_t maxLevels = 0;
    int32_t transparency = 0;
    std::array<bool, kWorkFileCheckBoxes> checkBoxes{}; // CheckBox1 … CheckBox21
    int32_t nameLength = 0;
    std::array<std::string, kValueCount> valueCaptions; // value 1 … 12
};

// Number of lines of a work file of maxLevels levels of columns × rows cells.
constexpr int64_t workFileLineCount(int columns, int rows, int maxLevels) {
    const int64_t m = maxLevels;
    return 53 + 13 * m + m * rows * columns;
}

// Writes the header, then levels 1..maxLevels of the store at its column and row count,
// then versionText (Windows-1252). Goes through SafeSave: a failure throws InOutError
// and leaves any earlier file at path as it was. seam is SafeSave's test seam.
void SaveWorkFile(const std::string& path, const WorkFileHeader& header, const LevelStore& store,
                  int maxLevels, std::string_view versionText, SafeSave::Seam seam = {},
                  SafeSave::Links links = SafeSave::Links::Follow);

// The same with the 52 header lines as they stand (Windows-1252, without line ends): a file
// made from another one's header, such as a merge's, keeps that header byte for byte.
// links as SafeSave takes it: a file made from other files refuses a symbolic link.
void SaveWorkFile(const std::string& path, std::span<const std::string> headerLines,
                  const LevelStore& store, int maxLevels, std::string_view versionText,
                  SafeSave::Seam seam = {}, SafeSave::Links links = SafeSave::Links::Follow);

// The cells of levels 1..M in the level field's layout, [column][(level - 1) * rows + row],
// kept apart from the store until a load has parsed the whole file.
class LevelCells {
public:
    LevelCells() = default;
    // The cells are unset until written.
    LevelCells(int columns, int height);

    int columns() const { return columns_; }
    int height() const { return height_; }
    int32_t& operator()(int column, int index) { return data()[offset(column, index)]; }
    int32_t operator()(int column, int index) const { return data()[offset(column, index)]; }
    const int32_t* data() const { return reinterpret_cast<const int32_t*>(memory_.data()); }
    int32_t* data() { return reinterpret_cast<int32_t*>(memory_.data()); }

    // Copies the cells into a level field, re-creating it only when its size differs.
    void copyTo(CellArray& field) const;
    friend bool operator==(const LevelCells& cells, const CellArray& field);

private:
    std::size_t offset(int column, int index) const {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(height_) +
               static_cast<std::size_t>(index);
    }

    int columns_ = 0;
    int height_ = 0;
    LargeBuffer memory_;
};

// What a load takes from a work file, parsed in full before the editor is touched.
struct WorkFileContent {
    // The grid the file was read in.
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int32_t maxLevels = 0;
    std::vector<std::array<int32_t, kValueCount>> extraValues; // levels 1..M
    std::vector<std::string> levelNames;                       // levels 1..M, Windows-1252
    LevelCells levelField;
    // The line after the cells, which the editor reads and discards.
    std::string versionText;
};

// Parses a work file in the given columns, rows and number of levels, whatever its header
// records.
// Throws LineConvertError at the first integer line that holds no integer; nothing else
// in the file can fail. A level field of at least twoThreadsFrom cells is read by several
// threads at once (partsFor), each a part of its lines.
WorkFileContent ParseWorkFile(const TextFile& file, int columns, int rows, int maxLevels,
                              int64_t twoThreadsFrom = kTwoThreadCells);
// Reads the file at path in one go and parses it; InOutError when it cannot be read.
WorkFileContent ReadWorkFile(const std::string& path, int columns, int rows, int maxLevels);

// Puts a parsed work file into the store: the level field holding the file's cells and
// nothing else (written over in place when it has the size already), empty copy and
// undo buffers, the values and names of levels 1..M (later levels
// keep theirs) and the weak platform (item 1) as the active item. The editor's own part
// of a load (palette selection, labels, menu items, windows) stays with the editor.
void ApplyWorkFile(LevelStore& store, WorkFileContent&& content);

// What the editor's load reads: the header lines and the levelset in one pass over the file,
// in the grid the header records, or in editorGrid when it records none
// (WorkFileGridPolicy::fallBackTo).
struct ParsedWorkFile {
    WorkFileHeaderFields header; // lines 1–52; version and lineCount stay unset
    bool gridRecorded = false;   // false: read in editorGrid
    WorkFileContent content;
};
ParsedWorkFile ParseWorkFileAsRecorded(const TextFile& file, WorkFileGrid editorGrid,
                                       int64_t twoThreadsFrom = kTwoThreadCells);

// The longest line of a file that the reader takes as a value: "-2147483648" and CR LF.
inline constexpr uint64_t kLongestIntegerLine = 13;
// The longest text line (level name, setup name, caption, version) a file is read with,
// with its CR LF. Names of any length are kept, up to this one.
inline constexpr uint64_t kLongestTextLine = 4096 + 2;
// The most bytes a work file of the grid may hold: every integer line and every text line
// as long as it may be, and a final byte 26. A longer file is no work file.
uint64_t workFileSizeLimit(WorkFileGrid grid);
// The limit when the header records no grid: 500 levels of 100 x 100 cells.
inline constexpr WorkFileGrid kLargestWorkFileGrid{kMaxColumns, kMaxRows, kLevelLimit};

// The size a work file's header allows: lines 12, 13 and 16 give the grid (each raised to
// atLeast's, for a reader that reads the file in a larger one), and a header that records
// no grid allows the largest work file. Reads only the first lines of the file.
uint64_t WorkFileSizeLimit(const ReadableFile& file, WorkFileGrid atLeast = {});
// Reads a work file whole, up to the size its header allows. A larger file is refused
// before it is read with InOutError::tooLarge; otherwise the errors of TextFile::read.
TextFile ReadWorkFileText(const std::string& path, WorkFileGrid atLeast = {},
                          FileReading how = FileReading::Copied);

// A run of cell lines whose cells are in the level field: the lines first .. first + count - 1
// of the cells (0-based, in the file's order: a level row by row, a row column by column), in
// a field of columns x height indexes stored column by column, rows indexes a level.
struct CellRun {
    const int32_t* field;
    int columns;
    int rows;
    int height;
    int64_t first;
    int64_t count;
};
// Told of each run on the thread that read it, right after; the runs of a reading cover its
// cells once.
using CellLinesRead = std::function<void(const CellRun&)>;
// Parses the values, names and cells of levels 1..maxLevels and the version line from in,
// which stands after the header, straight into store: its grid becomes columns x rows and
// its level field is re-created for exactly those levels. For a store nobody uses yet (a
// tool's own): a failure leaves it half filled. Returns the version line. cellsRead, when
// given, hears of the cells as they are read, while they are in the reading thread's cache.
std::string_view ParseWorkFileInto(LineReader& in, int columns, int rows, int maxLevels,
                                   LevelStore& store, int64_t twoThreadsFrom = kTwoThreadCells,
                                   const CellLinesRead& cellsRead = {});
// The same for a reader that needs only the first levels: the values and names of all
// maxLevels levels, and the cells of levels 1..cellLevels, whose level field the store
// gets; nothing after them is read.
void ParseWorkFileLevelsInto(LineReader& in, int columns, int rows, int maxLevels, int cellLevels,
                             LevelStore& store);

} // namespace brakkel
