#include "tools/LevelsetVersions.h"

#include "tools/ToolCommand.h"

#include "compare/WorkFileLevels.h"

#include <memory>
#include <optional>

namespace brakkel::tool {

namespace {

// The version line of a reading whose levels take levelBytes of the text after its header,
// levelLines lines: read as a whole reading reads it after the levels.
void readVersionLine(WorkFileReading& reading, std::size_t levelBytes, int64_t levelLines) {
    const std::string_view line = reading.readLevels([&](LineReader& lines) {
        const LineReader after(lines.rest().substr(levelBytes), lines.lineNumber() + levelLines);
        lines.continueAfter(after);
        return lines.next();
    });
    reading.readLastLine(line);
}

// Only the levels whose lines differ, where the two files share grid and level count;
// nothing when the text cannot tell.
std::optional<Versions> readOnlyChangedLevels(WorkFileReading& before, WorkFileReading& after) {
    if (before.columns != after.columns || before.rows != after.rows ||
        before.loaded.levelsRead != after.loaded.levelsRead)
        return std::nullopt;
    const int columns = before.columns, rows = before.rows, levels = before.loaded.levelsRead;
    const auto textOf = [](WorkFileReading& reading) {
        return reading.readLevels([](LineReader& lines) { return lines.rest(); });
    };
    std::optional<ChangedLevels> changed =
        readChangedLevels(textOf(before), textOf(after), columns, rows, levels);
    if (!changed)
        return std::nullopt;
    const int64_t levelLines = int64_t{levels} * (kValueCount + 1 + int64_t{columns} * rows);
    readVersionLine(before, changed->beforeBytes, levelLines);
    readVersionLine(after, changed->afterBytes, levelLines);
    Versions versions{std::move(before.loaded), std::move(after.loaded), changed->levels, {}};
    versions.before.store = std::make_unique<LevelStore>(std::move(changed->before));
    versions.after.store = std::make_unique<LevelStore>(std::move(changed->after));
    versions.diff = diffLevelsets(*versions.before.store, *versions.after.store);
    for (LevelChange& change : versions.diff.levels)
        change.level = versions.levels[static_cast<std::size_t>(change.level - 1)];
    versions.diff.before = versions.diff.after = {columns, rows, levels};
    return versions;
}

} // namespace

Versions readVersions(const std::vector<std::string>& files) {
    std::vector<std::unique_ptr<WorkFileReading>> readings =
        eachAtOnce(files, [](const std::string& file) {
            return std::make_unique<WorkFileReading>(file, shownFile(file), WorkFileGridOverrides{},
                                                     0, FileReading::Mapped);
        });
    if (std::optional<Versions> versions = readOnlyChangedLevels(*readings[0], *readings[1]))
        return std::move(*versions);
    readings.clear();
    std::vector<LoadedWorkFile> both = loadAllWhole(files);
    Versions versions{std::move(both[0]), std::move(both[1]), {}, {}};
    versions.diff = diffLevelsets(*versions.before.store, *versions.after.store);
    return versions;
}

} // namespace brakkel::tool
