#include "files/WorkFileLoad.h"

#include "files/BoundedRead.h"
#include "store/Ansi.h"
#include "store/Errors.h"
#include "store/Escape.h"

#include <algorithm>

namespace brakkel {

std::string shownConvertError(const ConvertError& error) {
    return ConvertError(escapeText(error.text())).what();
}

std::string LoadedWorkFile::at(int64_t line) const {
    return displayName + ":" + std::to_string(line) + ": ";
}

namespace {
std::string withOverride(std::string message, const char* overrideOption) {
    if (overrideOption)
        message += std::string(" (") + overrideOption + " overrides it)";
    return message;
}

// The command line's option that gives the value of a grid line.
const char* overrideOptionOf(int64_t line) {
    switch (line) {
    case 12:
        return "--columns";
    case 13:
        return "--rows";
    case 16:
        return "--levels";
    default:
        return nullptr;
    }
}
} // namespace

int LoadedWorkFile::headerValue(const WorkFileHeaderLine& line, const char* what, int lo, int hi,
                                const char* overrideOption) const {
    try {
        return CheckedHeaderValue(line, what, lo, hi);
    } catch (const WorkFileHeaderError& error) {
        throw FileLoadError(withOverride(at(error.line()) + error.what(), overrideOption));
    }
}

std::string LoadedWorkFile::versionText() const {
    const std::string text = ansiToUtf8(header.version.text);
    if (!parseInt(text))
        throw FileLoadError(at(header.version.line) + ConvertError(escapeText(text)).what());
    return text;
}

namespace {
// Only a regular file, up to the size its header allows in the grid it is read in. A reader
// of the first levels only reads the file through the last cell of the last of them.
TextFile readFile(const std::string& path, const std::string& displayName,
                  const WorkFileGridOverrides& overrides, int throughLevel, FileReading how) {
    try {
        const WorkFileGrid atLeast{overrides.columns.value_or(0), overrides.rows.value_or(0),
                                   overrides.levels.value_or(0)};
        if (throughLevel == 0)
            return ReadWorkFileText(path, atLeast, how);
        const ReadableFile file(path);
        const uint64_t limit = WorkFileSizeLimit(file, atLeast);
        file.checkSize(limit);
        TextFile head = TextFile::readLines(file, kWorkFileHeaderLines, limit);
        WorkFileGrid grid;
        try {
            LineReader in(head);
            WorkFileHeaderFields fields;
            ReadWorkFileHeaderLines(in, fields);
            grid = ChooseWorkFileGrid(fields, WorkFileGridPolicy::nameFailingLine(overrides)).grid;
        } catch (const WorkFileHeaderError&) {
            return head; // the header is at fault: reading it again says how
        }
        const int levels = std::min(throughLevel, grid.maxLevels);
        return TextFile::readLines(file,
                                   kWorkFileHeaderLines +
                                       int64_t{kValueCount + 1} * grid.maxLevels +
                                       int64_t{levels} * grid.rows * grid.columns,
                                   limit);
    } catch (const InOutError& error) {
        throw FileLoadError(displayName + ": " + error.what());
    }
}
} // namespace

WorkFileReading::WorkFileReading(const std::string& path, const std::string& displayName,
                                 const WorkFileGridOverrides& overrides, int throughLevel,
                                 FileReading how)
    : file_(readFile(path, displayName, overrides, throughLevel, how)), lines_(file_) {
    loaded.displayName = displayName;
    LineReader head(file_);
    loaded.headerLines.reserve(kWorkFileHeaderLines);
    for (int i = 0; i < kWorkFileHeaderLines; ++i)
        loaded.headerLines.emplace_back(head.next());
    // One pass over the file: the header lines, the levelset, then on to the last line.
    ReadWorkFileHeaderLines(lines_, loaded.header);

    ChosenWorkFileGrid chosen;
    try {
        chosen = ChooseWorkFileGrid(loaded.header, WorkFileGridPolicy::nameFailingLine(overrides));
    } catch (const WorkFileHeaderError& error) {
        throw FileLoadError(
            withOverride(loaded.at(error.line()) + error.what(), overrideOptionOf(error.line())));
    }
    columns = chosen.grid.columns;
    rows = chosen.grid.rows;
    loaded.levelsRead = chosen.grid.maxLevels;
    loaded.levelsChosen = chosen.levelsChosen;
}

void WorkFileReading::readLastLine(std::string_view lineAfterLevels) {
    ReadWorkFileLastLine(lines_, lineAfterLevels, loaded.header);
}

LoadedWorkFile loadWorkFile(const std::string& path, const std::string& displayName,
                            const WorkFileGridOverrides& overrides, int throughLevel,
                            FileReading how, const CellLinesRead& cellsRead) {
    WorkFileReading reading(path, displayName, overrides, throughLevel, how);
    // A store of the loader's own, filled straight from the file: nobody sees it unless the
    // whole file parses.
    auto store = std::make_unique<LevelStore>();
    const int levels = reading.loaded.levelsRead;
    if (throughLevel == 0) {
        const std::string_view versionLine = reading.readLevels([&](LineReader& lines) {
            return ParseWorkFileInto(lines, reading.columns, reading.rows, levels, *store,
                                     kTwoThreadCells, cellsRead);
        });
        reading.readLastLine(versionLine);
    } else {
        reading.readLevels([&](LineReader& lines) {
            ParseWorkFileLevelsInto(lines, reading.columns, reading.rows, levels,
                                    std::min(throughLevel, levels), *store);
        });
    }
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

} // namespace brakkel
