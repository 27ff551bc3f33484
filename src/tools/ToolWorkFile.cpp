#include "tools/ToolWorkFile.h"

#include "files/SingleLevelFile.h"
#include "files/TextLines.h"
#include "store/Ansi.h"
#include "store/Errors.h"
#include "store/Escape.h"

#include <algorithm>

namespace brakkel::tool {

std::string shownConvertError(const ConvertError& error) {
    return ConvertError(escapeText(error.text())).what();
}

std::string LoadedWorkFile::at(int64_t line) const {
    return displayName + ":" + std::to_string(line) + ": ";
}

int LoadedWorkFile::headerValue(const WorkFileHeaderLine& line, const char* what, int lo, int hi,
                                const char* overrideOption) const {
    std::string message;
    if (!line.value)
        message = at(line.line) + ConvertError(escapeAnsiText(line.text)).what();
    else if (*line.value < lo || *line.value > hi)
        message = at(line.line) + what + " " + std::to_string(*line.value) + " is outside " +
                  std::to_string(lo) + ".." + std::to_string(hi);
    else
        return *line.value;
    if (overrideOption)
        message += std::string(" (") + overrideOption + " overrides it)";
    throw ToolError(message);
}

std::string LoadedWorkFile::versionText() const {
    const std::string text = ansiToUtf8(header.version.text);
    if (!parseInt(text))
        throw ToolError(at(header.version.line) + ConvertError(escapeText(text)).what());
    return text;
}

namespace {
// Only a regular file, up to the size its header allows in the grid it is read in.
TextFile readFile(const std::string& path, const std::string& displayName,
                  const GeometryOverrides& overrides) {
    try {
        return ReadWorkFileText(path, {overrides.columns.value_or(0), overrides.rows.value_or(0),
                                       overrides.levels.value_or(0)});
    } catch (const InOutError& error) {
        throw ToolError(displayName + ": " + error.what());
    }
}
} // namespace

WorkFileReading::WorkFileReading(const std::string& path, const std::string& displayName,
                                 const GeometryOverrides& overrides)
    : file_(readFile(path, displayName, overrides)), lines_(file_) {
    loaded.displayName = displayName;
    LineReader head(file_);
    loaded.headerLines.reserve(kWorkFileHeaderLines);
    for (int i = 0; i < kWorkFileHeaderLines; ++i)
        loaded.headerLines.emplace_back(head.next());
    // One pass over the file: the header lines, the levelset, then on to the last line.
    ReadWorkFileHeaderLines(lines_, loaded.header);
    const WorkFileHeaderFields& header = loaded.header;

    // The header's grid as the editor reads it (RecordedGrid), but value by value, so that a
    // wrong line is named and the others can be overridden.
    columns = overrides.columns ? *overrides.columns
                                : loaded.headerValue(header.columnCount, "column count", 1,
                                                     kMaxColumns, "--columns");
    rows = overrides.rows ? *overrides.rows
                          : loaded.headerValue(header.rowCount, "row count", 1, kMaxRows, "--rows");
    // The file holds as many levels as line 16 says. --levels picks the levels to work on;
    // it replaces line 16 when that line is unusable or smaller, so a file whose header
    // undercounts can still be read in full.
    const std::optional<int32_t> recorded = header.maxLevels.value;
    const bool recordedUsable = recorded && *recorded >= 1 && *recorded <= kLevelLimit;
    if (overrides.levels) {
        loaded.levelsChosen = *overrides.levels;
        loaded.levelsRead =
            recordedUsable ? std::max(*recorded, *overrides.levels) : *overrides.levels;
    } else {
        loaded.levelsRead =
            loaded.headerValue(header.maxLevels, "number of levels", 1, kLevelLimit, "--levels");
        loaded.levelsChosen = loaded.levelsRead;
    }
}

void WorkFileReading::readLastLine(std::string_view lineAfterLevels) {
    ReadWorkFileLastLine(lines_, lineAfterLevels, loaded.header);
}

LoadedWorkFile loadWorkFile(const std::string& path, const std::string& displayName,
                            const GeometryOverrides& overrides) {
    WorkFileReading reading(path, displayName, overrides);
    // A store of the tool's own, filled straight from the file: nobody sees it unless the
    // whole file parses.
    auto store = std::make_unique<LevelStore>();
    const std::string_view versionLine = reading.readLevels([&](LineReader& lines) {
        return ParseWorkFileInto(lines, reading.columns, reading.rows, reading.loaded.levelsRead,
                                 *store);
    });
    reading.readLastLine(versionLine);
    store->copyBuffer = CellArray(reading.columns, reading.rows);
    store->undoBuffer = CellArray(reading.columns, reading.rows);
    store->activeItem = 1;
    // The editor's unit control is hidden and fixed at 10, so it always paints and draws
    // foreground items in units of 100.
    store->foregroundUnit = kDefaultForegroundUnit;
    LoadedWorkFile loaded = std::move(reading.loaded);
    loaded.store = std::move(store);
    return loaded;
}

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
    for (int k = 0; k < kValueCount; ++k)
        store->extraValue(1, k + 1) = content.values[k];
    return store;
}

} // namespace brakkel::tool
