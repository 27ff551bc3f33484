// The single level file reader, on any bytes, for a grid that the first input byte picks
// (1..16 columns and rows), so that the stored size is now smaller, now larger, now mixed:
//  - it parses what the plain reading of the layout gives, or fails at the same line;
//  - applied to one level of a store, only that level changes;
//  - written again and read back, the level is the same, and writing that gives the same
//    bytes.

#include "FuzzSupport.h"
#include "files/SingleLevelFile.h"
#include "store/LevelStore.h"

#include <algorithm>

using namespace brakkel;

namespace {

struct Expected {
    int64_t failLine = 0;
    std::array<int32_t, kValueCount> values{};
    std::string_view name;
    CellArray cells;
};

Expected readPlainly(const fuzz::PlainLines& lines, int columns, int rows) {
    Expected expected;
    int32_t storedColumns = 0;
    int32_t storedRows = 0;
    if (!fuzz::plainInt(lines[1], storedColumns)) {
        expected.failLine = 1;
        return expected;
    }
    if (!fuzz::plainInt(lines[2], storedRows)) {
        expected.failLine = 2;
        return expected;
    }
    for (int k = 0; k < kValueCount; ++k)
        if (!fuzz::plainInt(lines[3 + k], expected.values[k])) {
            expected.failLine = 3 + k;
            return expected;
        }
    expected.name = lines[15];
    // The stored level in the top-left corner, each direction cut or filled on its own.
    expected.cells = CellArray(columns, rows);
    for (int row = 0; row < std::min(storedRows, rows); ++row)
        for (int column = 0; column < std::min(storedColumns, columns); ++column) {
            const int64_t line = 16 + int64_t{row} * storedColumns + column;
            if (!fuzz::plainInt(lines[line], expected.cells(column, row))) {
                expected.failLine = line;
                return expected;
            }
        }
    return expected;
}

std::string save(const LevelStore& store, int level, const SingleLevelContent& content) {
    std::string bytes;
    const SafeSave::WriteFn capture = [&bytes](int, const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return static_cast<ssize_t>(size);
    };
    SaveSingleLevelFile(fuzz::scratchFolder() + "/roundtrip.SLV", store, level, content.valueTexts,
                        content.name, capture);
    return bytes;
}

// Three levels, each cell and value marked with its level, so that a load into one level
// shows whether it touched another.
LevelStore markedStore(int columns, int rows) {
    LevelStore store = LevelStore::withGrid(columns, rows, 3);
    for (int level = 1; level <= 3; ++level) {
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row)
                store.cell(level, column, row) = 1000 * level + row;
        store.extraValues[level - 1].fill(level);
        store.levelNames[level - 1] = std::string(static_cast<std::size_t>(level), 'L');
    }
    return store;
}

void checkOnlyLevelChanged(const LevelStore& store, int level, const Expected& expected) {
    const LevelStore marked = markedStore(store.columnCount, store.rowCount);
    for (int other = 1; other <= 3; ++other) {
        const bool loaded = other == level;
        for (int column = 0; column < store.columnCount; ++column)
            for (int row = 0; row < store.rowCount; ++row)
                FUZZ_CHECK(
                    store.cell(other, column, row) ==
                    (loaded ? expected.cells(column, row) : marked.cell(other, column, row)));
        FUZZ_CHECK(store.extraValues[other - 1] ==
                   (loaded ? expected.values : marked.extraValues[other - 1]));
        FUZZ_CHECK(store.levelNames[other - 1] ==
                   (loaded ? std::string(expected.name) : marked.levelNames[other - 1]));
    }
    FUZZ_CHECK(store.activeItem == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const uint8_t grid = input.byte();
    const int columns = 1 + (grid & 15);
    const int rows = 1 + (grid >> 4);
    const int level = 1 + input.byte() % 3;
    const std::string_view bytes = input.rest();

    const fuzz::PlainLines lines(bytes);
    const Expected expected = readPlainly(lines, columns, rows);

    SingleLevelContent content;
    try {
        content = ParseSingleLevelFile(TextFile::fromBytes(bytes), columns, rows);
    } catch (const LineConvertError& error) {
        FUZZ_CHECK(expected.failLine != 0);
        FUZZ_CHECK(error.line() == expected.failLine);
        return 0;
    }
    FUZZ_CHECK(expected.failLine == 0);
    FUZZ_CHECK(content.name == expected.name);
    FUZZ_CHECK(content.values == expected.values);
    FUZZ_CHECK(content.cells == expected.cells);
    for (int k = 0; k < kValueCount; ++k)
        FUZZ_CHECK(content.valueTexts[k] == lines[3 + k]);

    LevelStore first = markedStore(columns, rows);
    ApplySingleLevel(first, level, content);
    checkOnlyLevelChanged(first, level, expected);

    // Back through a file: now stored at the grid's own size.
    const std::string written = save(first, level, content);
    FUZZ_CHECK(fuzz::PlainLines(written).count() == singleLevelLineCount(columns, rows));
    const SingleLevelContent again =
        ParseSingleLevelFile(TextFile::fromBytes(written), columns, rows);
    FUZZ_CHECK(again.storedColumns == columns && again.storedRows == rows);
    FUZZ_CHECK(again.valueTexts == content.valueTexts);
    FUZZ_CHECK(again.values == content.values && again.name == content.name);
    FUZZ_CHECK(again.cells == content.cells);

    const int otherLevel = level % 3 + 1;
    LevelStore second = markedStore(columns, rows);
    ApplySingleLevel(second, otherLevel, again);
    checkOnlyLevelChanged(second, otherLevel, expected);
    FUZZ_CHECK(save(second, otherLevel, again) == written);
    return 0;
}
