#include "files/WorkFile.h"

#include "files/BoundedRead.h"
#include "files/LinesInParts.h"
#include "store/Parallel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace brakkel {

namespace {
// The test without an exception, because WorkFileSizeLimit has to carry on when a header holds an
// unusable grid. checkGeometry is the throwing form.
bool inRange(int columns, int rows, int maxLevels) {
    return columns >= 1 && columns <= kMaxColumns && rows >= 1 && rows <= kMaxRows &&
           maxLevels >= 1 && maxLevels <= kLevelLimit;
}

// Callers run this before they multiply or allocate. Within the limits maxLevels * rows is at most
// 500 * 100 = 50,000, so the int products for field heights cannot overflow.
void checkGeometry(int columns, int rows, int maxLevels) {
    if (!inRange(columns, rows, maxLevels))
        throw std::invalid_argument("work file geometry out of range");
}
} // namespace

// Each factor is widened before the multiplication, so the byte count is computed in size_t and
// not in int.
LevelCells::LevelCells(int columns, int height)
    : columns_(columns), height_(height),
      memory_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(height) *
              sizeof(int32_t)) {}

// The old array is emptied before the new one is made, so a large field need not exist twice at
// once. After the size check both sides hold columns_ * height_ values, which the single memcpy
// relies on.
void LevelCells::copyTo(CellArray& field) const {
    if (field.columns() != columns_ || field.height() != height_) {
        field = CellArray();
        field = CellArray(columns_, height_);
    }
    // Both lie column by column: one block.
    std::memcpy(field.raw().data(), data(), field.raw().size() * sizeof(int32_t));
}

// The sizes are compared first and && stops there when they differ, so memcmp does not run past
// the shorter block.
bool operator==(const LevelCells& cells, const CellArray& field) {
    return cells.columns() == field.columns() && cells.height() == field.height() &&
           std::memcmp(cells.data(), field.raw().data(), field.raw().size() * sizeof(int32_t)) == 0;
}

namespace {
// Runs before a SafeSave exists, so a store that cannot be written starts no save. The field may
// be taller than needed: 30 levels of 20 rows need a height of 600, and rows beyond that are left
// out of the file.
void checkSavable(const LevelStore& store, int maxLevels) {
    checkGeometry(store.columnCount, store.rowCount, maxLevels);
    if (store.levelField.columns() != store.columnCount ||
        store.levelField.height() < maxLevels * store.rowCount)
        throw std::logic_error("level field smaller than the levels to save");
}

// Everything after the header: values, names, cells and the version line.
void writeLevels(LineWriter& out, const LevelStore& store, int maxLevels,
                 std::string_view versionText) {
    for (int level = 0; level < maxLevels; ++level)
        for (int32_t value : store.extraValues[level])
            out.integer(value);
    for (int level = 0; level < maxLevels; ++level)
        out.text(store.levelNames[level]);
    const CellArray& field = store.levelField;
    // index counts rows through all levels: with 20 rows, index 45 is row 5 of level 2, both from
    // 0. Columns run innermost because the file goes row by row, although the field lies column by
    // column in memory.
    for (int index = 0; index < maxLevels * store.rowCount; ++index)
        for (int column = 0; column < store.columnCount; ++column)
            out.integer(field(column, index));
    out.text(versionText);
}
} // namespace

// The header's columnCount, rowCount and maxLevels are written as given, while the body follows
// the store's grid and the maxLevels argument. The caller must make them agree, since a later load
// lays the body out from the header.
void SaveWorkFile(const std::string& path, const WorkFileHeader& header, const LevelStore& store,
                  int maxLevels, std::string_view versionText, SafeSave::Seam seam,
                  SafeSave::Links links) {
    checkSavable(store, maxLevels);
    SafeSave save(path, std::move(seam), links);
    LineWriter out(save);

    // Each call from here to the captions writes one line, and the order is the format: 2 + 7 + 4
    // + 1 + 2 + 1 + 1 + 21 + 1 + 12 = 52 lines.
    out.text(header.backgroundSetupName);
    out.text(header.foregroundSetupName);
    out.integer(header.canvasWidth);
    out.integer(header.canvasHeight);
    out.integer(header.canvasTop);
    out.integer(header.canvasLeft);
    out.integer(header.editorTop);
    out.integer(header.editorLeft);
    out.integer(header.editorHeight);
    out.integer(header.cellWidth);
    out.integer(header.cellHeight);
    out.integer(header.columnCount);
    out.integer(header.rowCount);
    out.text("1");
    out.integer(header.currentLevel);
    out.integer(header.maxLevels);
    out.text("1");
    out.integer(header.transparency);
    for (bool checked : header.checkBoxes)
        out.boolean(checked);
    out.integer(header.nameLength);
    for (const std::string& caption : header.valueCaptions)
        out.text(caption);

    writeLevels(out, store, maxLevels, versionText);
    // The writer is finished before the commit, so the file is complete when it takes its place.
    // An exception earlier skips the commit.
    out.finish();
    save.commit();
}

void SaveWorkFile(const std::string& path, std::span<const std::string> headerLines,
                  const LevelStore& store, int maxLevels, std::string_view versionText,
                  SafeSave::Seam seam, SafeSave::Links links) {
    checkSavable(store, maxLevels);
    // One header line too many or too few would shift every line after it, and a reader would take
    // names for numbers.
    if (headerLines.size() != kWorkFileHeaderLines)
        throw std::logic_error("a work file header has 52 lines");
    SafeSave save(path, std::move(seam), links);
    LineWriter out(save);
    for (const std::string& line : headerLines)
        out.text(line);
    writeLevels(out, store, maxLevels, versionText);
    out.finish();
    save.commit();
}

namespace {
// Where the cells go: a level field of height indexes, column by column.
struct FieldCells {
    int32_t* cells;
    int height;
};

// The cell lines first .. first + count - 1 of the field (0-based, in the file's order). The
// file holds a level row by row and a row column by column; the field keeps a column whole,
// so the cells of a row lie a field's height apart.
void parseCells(LineReader& in, int columns, int64_t first, int64_t count, FieldCells field) {
    int64_t index = first / columns;
    int column = static_cast<int>(first % columns);
    while (count > 0) {
        const int inRow = static_cast<int>(std::min<int64_t>(columns - column, count));
        in.nextInts(field.cells + int64_t{column} * field.height + index, field.height, inRow);
        count -= inRow;
        column = 0;
        ++index;
    }
}

// The cell lines of indexes 0..height-1, a large field in parts read at once.
void parseAllCells(LineReader& in, int columns, int rows, int height, int64_t splitFrom,
                   FieldCells field, const CellLinesRead& cellsRead) {
    const int64_t cells = int64_t{columns} * height;
    readLinesInParts(in, cells, partsFor(cells, splitFrom, kMostReadingThreads),
                     [&](LineReader& lines, int64_t first, int64_t count) {
                         parseCells(lines, columns, first, count, field);
                         if (cellsRead)
                             cellsRead({field.cells, columns, rows, field.height, first, count});
                     });
}

// The part after the header, the same for every destination of the cells, whose field
// holds cellLevels levels (all of them when -1).
std::string_view parseBody(LineReader& in, int columns, int rows, int maxLevels,
                           std::array<int32_t, kValueCount>* extraValues, std::string* levelNames,
                           int64_t twoThreadsFrom, FieldCells field, int cellLevels = -1,
                           const CellLinesRead& cellsRead = {}) {
    for (int level = 0; level < maxLevels; ++level)
        for (int32_t& value : extraValues[level])
            value = in.nextInt();
    for (int level = 0; level < maxLevels; ++level)
        levelNames[level] = in.next();
    if (cellLevels < 0)
        cellLevels = maxLevels;
    parseAllCells(in, columns, rows, cellLevels * rows, twoThreadsFrom, field, cellsRead);
    return cellLevels == maxLevels ? in.next() : std::string_view();
}
} // namespace

namespace {
// The levelset after the header, from in, which stands after line 52.
WorkFileContent parseContent(LineReader& in, int columns, int rows, int maxLevels,
                             int64_t twoThreadsFrom) {
    checkGeometry(columns, rows, maxLevels);
    WorkFileContent content;
    content.columnCount = columns;
    content.rowCount = rows;
    content.maxLevels = maxLevels;

    content.extraValues.resize(static_cast<std::size_t>(maxLevels));
    content.levelNames.resize(static_cast<std::size_t>(maxLevels));
    content.levelField = LevelCells(columns, maxLevels * rows);
    LevelCells& field = content.levelField;
    content.versionText =
        parseBody(in, columns, rows, maxLevels, content.extraValues.data(),
                  content.levelNames.data(), twoThreadsFrom, {field.data(), field.height()});
    return content;
}
} // namespace

WorkFileContent ParseWorkFile(const TextFile& file, int columns, int rows, int maxLevels,
                              int64_t twoThreadsFrom) {
    LineReader in(file);
    in.skip(kWorkFileHeaderLines);
    return parseContent(in, columns, rows, maxLevels, twoThreadsFrom);
}

std::string_view ParseWorkFileInto(LineReader& in, int columns, int rows, int maxLevels,
                                   LevelStore& store, int64_t twoThreadsFrom,
                                   const CellLinesRead& cellsRead) {
    checkGeometry(columns, rows, maxLevels);
    store.columnCount = columns;
    store.rowCount = rows;
    store.levelField = CellArray();
    store.levelField = CellArray(columns, maxLevels * rows);
    CellArray& field = store.levelField;
    return parseBody(in, columns, rows, maxLevels, store.extraValues.data(),
                     store.levelNames.data(), twoThreadsFrom, {field.raw().data(), field.height()},
                     -1, cellsRead);
}

void ParseWorkFileLevelsInto(LineReader& in, int columns, int rows, int maxLevels, int cellLevels,
                             LevelStore& store) {
    checkGeometry(columns, rows, maxLevels);
    if (cellLevels < 1 || cellLevels > maxLevels)
        throw std::logic_error("the levels read are levels of the file");
    store.columnCount = columns;
    store.rowCount = rows;
    store.levelField = CellArray();
    store.levelField = CellArray(columns, cellLevels * rows);
    CellArray& field = store.levelField;
    parseBody(in, columns, rows, maxLevels, store.extraValues.data(), store.levelNames.data(),
              kTwoThreadCells, {field.raw().data(), field.height()}, cellLevels);
}

// The requested grid also goes in as the least size to allow, so a header recording a smaller grid
// does not get the file refused as too large.
WorkFileContent ReadWorkFile(const std::string& path, int columns, int rows, int maxLevels) {
    return ParseWorkFile(ReadWorkFileText(path, {columns, rows, maxLevels}), columns, rows,
                         maxLevels);
}

void ApplyWorkFile(LevelStore& store, WorkFileContent&& content) {
    const int columns = content.columnCount;
    const int rows = content.rowCount;
    checkGeometry(columns, rows, content.maxLevels);
    // Everything that could mismatch is tested before the first change to the store. The members
    // are public, so a caller may have altered them since the parse.
    if (content.levelField.columns() != columns ||
        content.levelField.height() != content.maxLevels * rows ||
        content.extraValues.size() != static_cast<std::size_t>(content.maxLevels) ||
        content.levelNames.size() != static_cast<std::size_t>(content.maxLevels))
        throw std::logic_error("work file content does not match its geometry");

    // As a re-size would, this leaves no cell of before: the file gives every one.
    store.columnCount = columns;
    store.rowCount = rows;
    content.levelField.copyTo(store.levelField);
    // Both buffers hold one level and take the new grid's size, so nothing copied or undone from
    // the former grid remains.
    store.copyBuffer = CellArray(columns, rows);
    store.undoBuffer = CellArray(columns, rows);
    for (int level = 0; level < content.maxLevels; ++level) {
        store.extraValues[level] = content.extraValues[level];
        // Names are moved out, so content should not be used again after this call.
        store.levelNames[level] = std::move(content.levelNames[level]);
    }
    store.activeItem = 1;
}

ParsedWorkFile ParseWorkFileAsRecorded(const TextFile& file, WorkFileGrid editorGrid,
                                       int64_t twoThreadsFrom) {
    ParsedWorkFile parsed;
    LineReader in(file);
    ReadWorkFileHeaderLines(in, parsed.header);
    // A file shorter than its header: the missing header lines read empty.
    in.skip(kWorkFileHeaderLines - in.lineNumber());
    const ChosenWorkFileGrid chosen =
        ChooseWorkFileGrid(parsed.header, WorkFileGridPolicy::fallBackTo(editorGrid));
    parsed.gridRecorded = chosen.recorded;
    const WorkFileGrid& grid = chosen.grid;
    parsed.content = parseContent(in, grid.columns, grid.rows, grid.maxLevels, twoThreadsFrom);
    return parsed;
}

// For a 1 x 1 grid with one level there are 67 lines, 16 of them text: 16 * 4098 + 51 * 13 + 1 =
// 66,232 bytes.
uint64_t workFileSizeLimit(WorkFileGrid grid) {
    const int64_t lines = workFileLineCount(grid.columns, grid.rows, grid.maxLevels);
    // Setup names (lines 1 and 2), the twelve captions, the level names and the version.
    const int64_t textLines = 2 + kValueCount + grid.maxLevels + 1;
    return static_cast<uint64_t>(textLines) * kLongestTextLine +
           static_cast<uint64_t>(lines - textLines) * kLongestIntegerLine + 1;
}

// The 15 are two setup names, twelve captions and the version. Changing a grid limit or a line
// length stops the build until kLargestTextFile agrees.
static_assert(kLargestTextFile ==
                  15 * kLongestTextLine + kLevelLimit * kLongestTextLine +
                      (workFileLineCount(kMaxColumns, kMaxRows, kLevelLimit) - 15 - kLevelLimit) *
                          kLongestIntegerLine +
                      1,
              "kLargestTextFile is the largest work file");

uint64_t WorkFileSizeLimit(const ReadableFile& file, WorkFileGrid atLeast) {
    // Lines 1 to 16 lie in the first few kilobytes of any work file the limit allows.
    constexpr std::size_t kHeadBytes = 2 * kLongestTextLine + 14 * kLongestIntegerLine;
    char head[kHeadBytes];
    const std::size_t got = file.readAt(head, sizeof head, 0);
    // Stays in force unless the header proves a usable grid, so a short or damaged header gets the
    // widest limit.
    WorkFileGrid grid = kLargestWorkFileGrid;
    const std::string_view headText(head, got);
    // Only whole lines count: a number cut off by the end of what was read is none.
    if (afterLines(headText, 16) != nullptr) {
        LineReader lines(headText);
        lines.skip(11);
        const std::optional<int32_t> columns = parseInt(lines.next());
        const std::optional<int32_t> rows = parseInt(lines.next());
        lines.skip(2);
        const std::optional<int32_t> levels = parseInt(lines.next());
        // Each value is raised separately: a recorded 20 x 20 x 50 with atLeast 30 x 15 x 10 gives
        // 30 x 20 x 50. The default atLeast of zeros changes nothing.
        if (columns && rows && levels && inRange(*columns, *rows, *levels))
            grid = {std::max(*columns, atLeast.columns), std::max(*rows, atLeast.rows),
                    std::max(*levels, atLeast.maxLevels)};
    }
    return workFileSizeLimit(grid);
}

TextFile ReadWorkFileText(const std::string& path, WorkFileGrid atLeast, FileReading how) {
    const ReadableFile file(path);
    return TextFile::read(file, WorkFileSizeLimit(file, atLeast), how);
}

} // namespace brakkel
