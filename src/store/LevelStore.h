#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace brakkel {

inline constexpr int kLevelLimit = 500; // extraValues and levelNames always hold this many levels
inline constexpr int kValueCount = 12;  // additional values per level
inline constexpr int kDefaultLevelCount = 50;
inline constexpr int32_t kDefaultForegroundUnit = 100; // cell value = background + kind * unit
inline constexpr int32_t kDefaultCellSize = 15;        // pixels, both ways
// The twelve values of a level.
using LevelValues = std::array<int32_t, kValueCount>;
// The values start-up gives levels 1..kDefaultLevelCount (the first texts of the editor
// window's value edits), and that a level the overview adds, inserts or empties takes.
inline constexpr LevelValues kDefaultLevelValues = {2016, 1008, 12000, 3008, 1524, 712,
                                                    0,    507,  2410,  1000, 1301, 1001};
// A level field of at least this many cells is worth two threads where its levels are read
// or checked, a half each.
inline constexpr int64_t kTwoThreadCells = int64_t{1} << 18;

// Cells addressed [column][index], stored column by column so that one column of
// every level lies contiguous in memory.
class CellArray {
public:
    CellArray() = default;
    // All cells 0.
    CellArray(int columns, int height);
    CellArray(const CellArray& other);
    CellArray& operator=(const CellArray& other);
    CellArray(CellArray&& other) noexcept = default;
    CellArray& operator=(CellArray&& other) noexcept = default;

    int columns() const { return columns_; }
    int height() const { return height_; }
    bool contains(int column, int index) const {
        return column >= 0 && column < columns_ && index >= 0 && index < height_;
    }

    int32_t& operator()(int column, int index) { return cells_[offset(column, index)]; }
    int32_t operator()(int column, int index) const { return cells_[offset(column, index)]; }

    // Range-checked access: throws std::out_of_range like the arrays of the original
    // design did when an index strayed outside.
    int32_t& at(int column, int index);
    int32_t at(int column, int index) const;

    // Every cell, column after column.
    std::span<int32_t> raw() { return {cells_.get(), count()}; }
    std::span<const int32_t> raw() const { return {cells_.get(), count()}; }

    bool operator==(const CellArray& other) const;

private:
    std::size_t offset(int column, int index) const {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(height_) +
               static_cast<std::size_t>(index);
    }

    std::size_t count() const {
        return static_cast<std::size_t>(columns_) * static_cast<std::size_t>(height_);
    }

    // calloc'ed: a large field comes as fresh zero pages that cost nothing until a cell
    // on them is written.
    struct Free {
        void operator()(int32_t* cells) const { std::free(cells); }
    };
    int columns_ = 0;
    int height_ = 0;
    std::unique_ptr<int32_t[], Free> cells_;
};

// The one record that holds the levelset being edited. Both windows work on it in
// place. The current level and the number of levels are not kept here: they are
// positions of controls of the editor window and are passed in where needed.
struct LevelStore {
    CellArray levelField; // [column][(level - 1) * rowCount + row]
    std::array<std::array<int32_t, kValueCount>, kLevelLimit> extraValues{}; // [level-1][k-1]
    std::array<std::string, kLevelLimit> levelNames;                         // Windows-1252 bytes
    CellArray copyBuffer;                                                    // [column][row]
    std::array<std::string, kValueCount> copiedValues;
    CellArray undoBuffer; // [column][row]

    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int32_t foregroundUnit = 0;
    int32_t activeItem = 0;
    uint8_t paintMode = 0; // 0 paint, 1 erase, 2 stopped
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    uint32_t canvasFillColor = 0; // raw 0x00BBGGRR device value
    std::string workFileName;
    std::string backgroundSetupName;
    std::string foregroundSetupName;

    // 1-based level and value number; throws std::out_of_range outside 1..500 / 1..12.
    int32_t& extraValue(int level, int k);
    int32_t extraValue(int level, int k) const;
    std::string& levelName(int level);
    const std::string& levelName(int level) const;

    int levelBase(int level) const { return (level - 1) * rowCount; }
    // Cell (column, row) of a level, range-checked.
    int32_t& cell(int level, int column, int row) {
        return levelField.at(column, levelBase(level) + row);
    }
    int32_t cell(int level, int column, int row) const {
        return levelField.at(column, levelBase(level) + row);
    }
    int maxLevels() const { return rowCount > 0 ? levelField.height() / rowCount : 0; }

    // An empty levelset on the given grid, with the editor's cell size and foreground unit.
    static LevelStore withGrid(int columns, int rows, int maxLevels);

    // Re-creates the level field for maxLevels levels and the copy and undo buffers at the
    // current column and row counts, all cells 0. Names, values and copied texts stay.
    void resizeLevelArrays(int maxLevels);
};

// The two halves of a cell value.
inline int32_t backgroundPart(int32_t value, int32_t unit) {
    return value % unit;
}
inline int32_t foregroundKind(int32_t value, int32_t unit) {
    return value / unit;
}

} // namespace brakkel
