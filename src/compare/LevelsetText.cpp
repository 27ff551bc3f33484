#include "compare/LevelsetText.h"

#include "compare/ItemNames.h"
#include "compare/ValueNames.h"
#include "files/LinesInParts.h"
#include "store/Ansi.h"
#include "store/Escape.h"
#include "store/Parallel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace brakkel {

namespace {

// A cell's character as up to three UTF-8 bytes and, in the fourth byte, their count. A row
// is written four bytes a cell: what lies past the count is overwritten by the next
// character or the line end. A count of 0 marks an unknown value.
struct CellBytes {
    char bytes[4];
};

// Every value from 0 to the largest known one, for one look-up per cell.
struct CellTable {
    CellTable() {
        for (int32_t value = 0; value <= kLargestKnownCell; ++value) {
            CellBytes& cell = cells[static_cast<std::size_t>(value)];
            if (!isKnownCell(value))
                continue;
            const std::string_view character = cellCharacter(value);
            std::memcpy(cell.bytes, character.data(), character.size());
            cell.bytes[3] = static_cast<char>(character.size());
        }
    }
    std::array<CellBytes, kLargestKnownCell + 1> cells{};
};

const CellTable& cellTable() {
    static const CellTable table;
    return table;
}

std::string gridLine(int columns, int rows, int levels) {
    return "grid: " + std::to_string(columns) + " x " + std::to_string(rows) + ", " +
           std::to_string(levels) + (levels == 1 ? " level\n" : " levels\n");
}

std::string rowLabel(int row) {
    std::string label = std::to_string(row);
    return std::string(label.size() < 3 ? 3 - label.size() : 0, ' ') + label + " ";
}

// Formats levels one after the other into a block of text of its own; one per thread.
class LevelFormatter {
public:
    LevelFormatter(int columns, int rows, int levels) : columns_(columns) {
        for (int row = 0; row < rows; ++row)
            labels_.push_back(rowLabel(row));
        // Room for the rows at the most a character takes and for the usual values: only the
        // memory written to is ever touched, and a row needs no further look at the room.
        const std::size_t labelBytes = labels_.empty() ? 0 : labels_.back().size();
        const std::size_t rowBytes = labelBytes + 3 * static_cast<std::size_t>(columns) + 1;
        grow(static_cast<std::size_t>(levels) * (static_cast<std::size_t>(rows) * rowBytes + 512));
    }

    // The level's header line and its named values.
    void startLevel(int level, std::string_view ansiName, const LevelValues& values) {
        // The name escaped (store/Escape.h): a line feed in it would forge a line of the text.
        append("\nlevel " + std::to_string(level) + " \"" + escapeAnsiText(ansiName) + "\"\n");
        for (const NamedValue& value : namedValues(values))
            append("  " + value.name + ": " + value.text + "\n");
        unknown_.clear();
    }

    // One text row from the row's cells, left to right.
    void row(int row, const int32_t* cells) {
        const std::string& label = labels_[static_cast<std::size_t>(row)];
        char* out = room(label.size() + 4 * static_cast<std::size_t>(columns_) + 1);
        std::memcpy(out, label.data(), label.size());
        out += label.size();
        for (int column = 0; column < columns_; ++column) {
            const int32_t value = cells[column];
            if (static_cast<uint32_t>(value) <= static_cast<uint32_t>(kLargestKnownCell)) {
                const CellBytes& cell = table_[static_cast<std::size_t>(value)];
                if (cell.bytes[3] != 0) {
                    std::memcpy(out, cell.bytes, sizeof cell.bytes);
                    out += cell.bytes[3];
                    continue;
                }
            }
            *out++ = '?';
            unknown_ += "  ? column " + std::to_string(column) + ", row " + std::to_string(row) +
                        ": " + std::to_string(value) + "\n";
        }
        *out++ = '\n';
        block_.size = static_cast<std::size_t>(out - block_.memory.data());
    }

    // The unknown values of the level's rows.
    void endLevel() { append(unknown_); }

    TextBlock take() { return std::move(block_); }

private:
    // Where bytes more may be written.
    char* room(std::size_t bytes) {
        if (block_.memory.size() - block_.size < bytes)
            grow(std::max(2 * block_.memory.size(), block_.size + bytes));
        return block_.memory.data() + block_.size;
    }
    void grow(std::size_t capacity) {
        LargeBuffer larger(capacity);
        if (block_.size > 0)
            std::memcpy(larger.data(), block_.memory.data(), block_.size);
        block_.memory = std::move(larger);
    }
    void append(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        block_.size += text.size();
    }

    const CellBytes* const table_ = cellTable().cells.data();
    const int columns_;
    std::vector<std::string> labels_;
    std::string unknown_; // "  ? column 4, row 2: 1234\n" for each unknown value of the level
    TextBlock block_;
};

} // namespace

std::vector<std::string_view> LevelsetTextPieces::pieces() const {
    std::vector<std::string_view> all{gridLine};
    for (const TextBlock& block : levels)
        all.push_back(block.text());
    return all;
}

std::string LevelsetTextPieces::joined() const {
    std::string text;
    for (std::string_view piece : pieces())
        text += piece;
    return text;
}

std::string levelsetText(const LevelStore& store) {
    const int columns = store.columnCount;
    const int rows = store.rowCount;
    const int levels = store.maxLevels();
    const CellArray& field = store.levelField;

    LevelFormatter format(columns, rows, levels);
    // One level's cells row by row: the field keeps each column of a level in one piece, so
    // the level is turned around once instead of striding through the field for each cell.
    std::vector<int32_t> level(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int l = 1; l <= levels; ++l) {
        format.startLevel(l, store.levelName(l),
                          store.extraValues[static_cast<std::size_t>(l - 1)]);
        const int32_t* first = field.raw().data() + store.levelBase(l);
        for (int column = 0; column < columns; ++column) {
            const int32_t* cells = first + static_cast<std::size_t>(column) * field.height();
            for (int row = 0; row < rows; ++row)
                level[static_cast<std::size_t>(row) * columns + column] = cells[row];
        }
        for (int row = 0; row < rows; ++row)
            format.row(row, level.data() + static_cast<std::size_t>(row) * columns);
        format.endLevel();
    }
    const TextBlock text = format.take();
    std::string all = gridLine(columns, rows, levels);
    all += text.text();
    return all;
}

LevelsetTextPieces levelsetTextFromLines(LineReader& in, int columns, int rows, int maxLevels,
                                         int64_t splitFrom) {
    // The values of every level, then the names, then the cells: the file's order.
    std::vector<LevelValues> values(static_cast<std::size_t>(maxLevels));
    for (LevelValues& level : values)
        for (int32_t& value : level)
            value = in.nextInt();
    std::vector<std::string_view> names(static_cast<std::size_t>(maxLevels));
    for (std::string_view& name : names)
        name = in.next();

    // The cells lie level by level, row by row, and each row left to right, as the text
    // shows them. They are read on several threads at once, then the levels are formatted
    // on as many, a run of levels each into a block of its own.
    const int64_t levelCells = int64_t{columns} * rows;
    const int64_t allCells = levelCells * maxLevels;
    LargeBuffer cellMemory(static_cast<std::size_t>(allCells) * sizeof(int32_t));
    auto* const cells = reinterpret_cast<int32_t*>(cellMemory.data());
    readLinesInParts(in, allCells, partsFor(allCells, splitFrom, kMostReadingThreads),
                     [&](LineReader& lines, int64_t first, int64_t count) {
                         lines.nextInts(cells + first, 1, static_cast<int>(count));
                     });

    const int parts = std::min(partsFor(allCells, splitFrom), maxLevels);
    LevelsetTextPieces text;
    text.gridLine = gridLine(columns, rows, maxLevels);
    text.levels.resize(static_cast<std::size_t>(parts));
    rethrowFirst(runInParts(parts, [&](int part) {
        const int first = static_cast<int>(int64_t{maxLevels} * part / parts) + 1;
        const int last = static_cast<int>(int64_t{maxLevels} * (part + 1) / parts);
        LevelFormatter format(columns, rows, last - first + 1);
        for (int level = first; level <= last; ++level) {
            const auto index = static_cast<std::size_t>(level - 1);
            format.startLevel(level, names[index], values[index]);
            const int32_t* row = cells + (level - 1) * levelCells;
            for (int r = 0; r < rows; ++r, row += columns)
                format.row(r, row);
            format.endLevel();
        }
        text.levels[static_cast<std::size_t>(part)] = format.take();
    }));
    return text;
}

} // namespace brakkel
