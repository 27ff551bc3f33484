#include "compare/LevelsetText.h"

#include "compare/ItemNames.h"
#include "compare/ValueNames.h"
#include "store/Ansi.h"

#include <vector>

namespace brakkel {

namespace {

// The characters of the known cells by value, looked up once per cell.
struct CharacterTable {
    CharacterTable() {
        for (int32_t value = 0; value <= kLargestKnownCell; ++value)
            characters[static_cast<std::size_t>(value)] = cellCharacter(value);
    }
    std::string_view operator()(int32_t value) const {
        return value >= 0 && value <= kLargestKnownCell
                   ? characters[static_cast<std::size_t>(value)]
                   : std::string_view("?");
    }
    std::string_view characters[kLargestKnownCell + 1];
};

std::string rowLabel(int row) {
    std::string label = std::to_string(row);
    return std::string(label.size() < 3 ? 3 - label.size() : 0, ' ') + label + " ";
}

} // namespace

std::string levelsetText(const LevelStore& store) {
    static const CharacterTable characters;
    const int columns = store.columnCount;
    const int rows = store.rowCount;
    const int levels = store.maxLevels();
    const CellArray& field = store.levelField;

    std::string out;
    out.reserve(static_cast<std::size_t>(levels) *
                (static_cast<std::size_t>(rows) * (static_cast<std::size_t>(columns) + 8) + 400));
    out += "grid: " + std::to_string(columns) + " x " + std::to_string(rows) + ", " +
           std::to_string(levels) + (levels == 1 ? " level\n" : " levels\n");

    // One level's cells row by row: the field keeps each column of a level in one piece, so
    // the level is turned around once instead of striding through the field for each cell.
    std::vector<int32_t> level(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::string unknown;
    for (int l = 1; l <= levels; ++l) {
        out += "\nlevel " + std::to_string(l) + " \"" + ansiToUtf8(store.levelName(l)) + "\"\n";
        for (const NamedValue& value :
             namedValues(store.extraValues[static_cast<std::size_t>(l - 1)]))
            out += "  " + value.name + ": " + value.text + "\n";

        const int32_t* first = field.raw().data() + store.levelBase(l);
        for (int column = 0; column < columns; ++column) {
            const int32_t* cells = first + static_cast<std::size_t>(column) * field.height();
            for (int row = 0; row < rows; ++row)
                level[static_cast<std::size_t>(row) * columns + column] = cells[row];
        }
        unknown.clear();
        for (int row = 0; row < rows; ++row) {
            out += rowLabel(row);
            const int32_t* cells = level.data() + static_cast<std::size_t>(row) * columns;
            for (int column = 0; column < columns; ++column) {
                out += characters(cells[column]);
                if (!isKnownCell(cells[column]))
                    unknown += "  ? column " + std::to_string(column) + ", row " +
                               std::to_string(row) + ": " + std::to_string(cells[column]) + "\n";
            }
            out += '\n';
        }
        out += unknown;
    }
    return out;
}

} // namespace brakkel
