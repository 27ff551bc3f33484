/*
 * Saves one level of a LevelStore as a text file and reads such a file back into a store,
 * refitting it to the current grid. Saving streams lines through a LineWriter into a SafeSave.
 * Loading runs in two stages: parsing fills a SingleLevelContent without touching any store, and
 * applying copies that into a level, so a file that fails to parse changes nothing.
 */
#include "files/SingleLevelFile.h"

#include "files/WorkFile.h"

#include <algorithm>
#include <stdexcept>

namespace brakkel {

namespace {
// Two grid sizes, twelve value texts and the name; a 10 × 10 level thus has 15 + 100 = 115 lines.
constexpr int kSingleLevelHeaderLines = 15;

void checkGrid(int columns, int rows) {
    if (columns < 1 || columns > 100 || rows < 1 || rows > 100)
        throw std::invalid_argument("single level grid out of range");
}
} // namespace

int64_t singleLevelLineCount(int columns, int rows) {
    return kSingleLevelHeaderLines + static_cast<int64_t>(columns) * rows;
}

void SaveSingleLevelFile(const std::string& path, const LevelStore& store, int level,
                         const std::array<std::string, kValueCount>& valueTexts,
                         std::string_view name, SafeSave::Seam seam) {
    const int columns = store.columnCount;
    const int rows = store.rowCount;
    checkGrid(columns, rows);
    // Range-checks the level before anything is written.
    (void)store.cell(level, columns - 1, rows - 1);

    SafeSave save(path, std::move(seam));
    LineWriter out(save);
    out.integer(columns);
    out.integer(rows);
    for (const std::string& text : valueTexts)
        out.text(text);
    out.text(name);
    const int base = store.levelBase(level);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            out.integer(store.levelField(column, base + row));
    // The writer still holds buffered lines, so they must reach the SafeSave before commit() or
    // the file would lack its end. An exception before the commit leaves the target as it was.
    out.finish();
    save.commit();
}

SingleLevelContent ParseSingleLevelFile(const TextFile& file, int columns, int rows) {
    checkGrid(columns, rows);
    SingleLevelContent content;
    LineReader in(file);
    content.storedColumns = in.nextInt();
    content.storedRows = in.nextInt();
    for (int k = 0; k < kValueCount; ++k) {
        const std::string_view text = in.next();
        const auto value = parseInt(text);
        if (!value)
            throw LineConvertError(text, in.lineNumber());
        // Copied, because text is a view into the file's bytes, and ReadSingleLevelFile's TextFile
        // is gone once its call ends.
        content.valueTexts[k] = text;
        content.values[k] = *value;
    }
    content.name = in.next();

    // The stored rows lie one after another, storedColumns lines each. What lies right
    // of or below the grid is skipped unread; what the file lacks stays 0.
    content.cells = CellArray(columns, rows);
    // With 120 stored columns and a grid of 100, each row keeps 100 cells and skips 20 lines; with
    // 30 stored, columns 30 to 99 stay 0. A negative stored size keeps nothing.
    const int keptColumns = std::clamp(content.storedColumns, 0, columns);
    const int keptRows = std::clamp(content.storedRows, 0, rows);
    const int64_t skippedColumns = static_cast<int64_t>(content.storedColumns) - keptColumns;
    for (int row = 0; row < keptRows; ++row) {
        for (int column = 0; column < keptColumns; ++column)
            content.cells(column, row) = in.nextInt();
        in.skip(skippedColumns);
    }
    return content;
}

// Ties the header's literal numbers to the line limits: 53,274 + 130,026 + 1 = 183,301 bytes.
static_assert(kLargestSingleLevelFile ==
              13 * kLongestTextLine + (2 + kMaxColumns * kMaxRows) * kLongestIntegerLine + 1);

SingleLevelContent ReadSingleLevelFile(const std::string& path, int columns, int rows) {
    return ParseSingleLevelFile(TextFile::read(path, kLargestSingleLevelFile), columns, rows);
}

void ApplySingleLevelCells(LevelStore& store, int level, const CellArray& cells) {
    if (cells.columns() != store.columnCount || cells.height() != store.rowCount)
        throw std::logic_error("single level cells do not match the grid");
    (void)store.cell(level, store.columnCount - 1, store.rowCount - 1);
    const int base = store.levelBase(level);
    for (int column = 0; column < cells.columns(); ++column)
        for (int row = 0; row < cells.height(); ++row)
            store.levelField(column, base + row) = cells(column, row);
}

void ApplySingleLevel(LevelStore& store, int level, const SingleLevelContent& content) {
    // Goes first because it checks grid and level: a mismatch throws before the values or name
    // change.
    ApplySingleLevelCells(store, level, content.cells);
    // The store numbers the values from 1, the array from 0.
    for (int k = 1; k <= kValueCount; ++k)
        store.extraValue(level, k) = content.values[k - 1];
    store.levelName(level) = content.name;
    store.activeItem = 1;
}

} // namespace brakkel
