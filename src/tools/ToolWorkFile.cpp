/*
 * Reads a single level file into a store of one level: the text is read under a size bound, parsed
 * over the largest grid, and copied only after both recorded counts have proved to be in range.
 * Errors in reading and converting are rethrown with the display name in front.
 */
#include "tools/ToolWorkFile.h"

#include "files/SingleLevelFile.h"
#include "files/TextLines.h"
#include "store/Errors.h"

namespace brakkel::tool {

std::unique_ptr<LevelStore> loadSingleLevelFile(const std::string& path,
                                                const std::string& displayName) {
    TextFile file;
    try {
        file = TextFile::read(path, kLargestSingleLevelFile);
    } catch (const InOutError& error) {
        throw ToolError(displayName + ": " + error.what());
    }
    // Parsed for the largest grid, so that the stored level is kept whole; what the file
    // lacks reads as empty lines and fails there.
    SingleLevelContent content;
    try {
        content = ParseSingleLevelFile(file, kMaxColumns, kMaxRows);
    } catch (const LineConvertError& error) {
        throw ToolError(displayName + ":" + std::to_string(error.line()) + ": " +
                        shownConvertError(error));
    }
    const auto checked = [&](int32_t value, int limit, int line, const char* what) {
        if (value < 1 || value > limit)
            throw ToolError(displayName + ":" + std::to_string(line) + ": " + what + " " +
                            std::to_string(value) + " is outside 1.." + std::to_string(limit));
        return value;
    };
    const int columns = checked(content.storedColumns, kMaxColumns, 1, "column count");
    const int rows = checked(content.storedRows, kMaxRows, 2, "row count");
    auto store = std::make_unique<LevelStore>(LevelStore::withGrid(columns, rows, 1));
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            store->cell(1, column, row) = content.cells(column, row);
    store->levelName(1) = content.name;
    // The parsed values count from 0 and the store's from 1, so values[0] becomes extraValue(1,
    // 1).
    for (int k = 0; k < kValueCount; ++k)
        store->extraValue(1, k + 1) = content.values[k];
    return store;
}

} // namespace brakkel::tool
