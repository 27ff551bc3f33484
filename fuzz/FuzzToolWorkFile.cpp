// The work file loader of the command-line tool (files/WorkFileLoad.h), which trusts the
// geometry in the file's own header: any header either loads within its ranges or fails with a
// message naming the file, and a load gives the store the core's reader gives for that geometry.
// The first input byte chooses which of --columns, --rows and --levels are given, the next three
// their values. Without any, textconv's reading of the file fails alike or gives the text of
// the loaded store.

#include "FuzzSupport.h"
#include "compare/LevelsetText.h"
#include "files/WorkFile.h"
#include "files/WorkFileLoad.h"

#include <cstring>
#include <optional>
#include <string>

using namespace brakkel;

namespace {

constexpr const char* kShownName = "fuzz.LED";

bool within(const WorkFileHeaderLine& line, int lo, int hi) {
    return line.value && *line.value >= lo && *line.value <= hi;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const uint8_t given = input.byte();
    WorkFileGridOverrides overrides;
    const int columns = 1 + input.byte() % 100;
    const int rows = 1 + input.byte() % 100;
    const int levels = 1 + input.byte() * 2 % kLevelLimit;
    if (given & 1)
        overrides.columns = columns;
    if (given & 2)
        overrides.rows = rows;
    if (given & 4)
        overrides.levels = levels;
    const std::string_view bytes = input.rest();

    const std::string path = fuzz::scratchFolder() + "/tool.LED";
    fuzz::writeWholeFile(path, bytes);
    const TextFile file = TextFile::fromBytes(bytes);
    const WorkFileHeaderFields header = ReadWorkFileHeaderFields(file);

    // Without overrides, also as textconv reads it: straight from the lines into text, the
    // levels split in two halves.
    const bool asRecorded = (given & 7) == 0;
    std::optional<std::string> text;
    std::string textFailure;
    if (asRecorded) {
        try {
            WorkFileReading reading(path, kShownName, overrides);
            text = reading
                       .readLevels([&](LineReader& lines) {
                           return levelsetTextFromLines(lines, reading.columns, reading.rows,
                                                        reading.loaded.levelsRead, 1);
                       })
                       .joined();
        } catch (const FileLoadError& error) {
            textFailure = error.what();
        }
    }

    LoadedWorkFile loaded;
    try {
        loaded = loadWorkFile(path, kShownName, overrides);
    } catch (const FileLoadError& error) {
        FUZZ_CHECK(std::strncmp(error.what(), "fuzz.LED:", 9) == 0);
        // The same failure, named the same.
        FUZZ_CHECK(!asRecorded || (!text && textFailure == error.what()));
        return 0;
    }
    // The text of the store the loader fills.
    FUZZ_CHECK(!asRecorded || (text && *text == levelsetText(*loaded.store)));

    // Loaded: every header value it took was in range.
    const LevelStore& store = *loaded.store;
    FUZZ_CHECK(overrides.columns || within(header.columnCount, 1, 100));
    FUZZ_CHECK(overrides.rows || within(header.rowCount, 1, 100));
    FUZZ_CHECK(overrides.levels || within(header.maxLevels, 1, kLevelLimit));
    FUZZ_CHECK(store.columnCount == (overrides.columns ? columns : *header.columnCount.value));
    FUZZ_CHECK(store.rowCount == (overrides.rows ? rows : *header.rowCount.value));
    FUZZ_CHECK(loaded.levelsChosen == (overrides.levels ? levels : loaded.levelsRead));
    FUZZ_CHECK(loaded.levelsRead >= loaded.levelsChosen && loaded.levelsRead <= kLevelLimit);
    FUZZ_CHECK(store.maxLevels() == loaded.levelsRead);
    FUZZ_CHECK(store.foregroundUnit == kDefaultForegroundUnit);

    // The same cells the core's own reader finds for that geometry.
    const WorkFileContent content =
        ParseWorkFile(file, store.columnCount, store.rowCount, loaded.levelsRead);
    FUZZ_CHECK(content.levelField == store.levelField);
    for (int level = 0; level < loaded.levelsRead; ++level) {
        FUZZ_CHECK(content.extraValues[level] == store.extraValues[level]);
        FUZZ_CHECK(content.levelNames[level] == store.levelNames[level]);
    }

    try {
        const std::string version = loaded.versionText();
        FUZZ_CHECK(parseInt(version).has_value());
    } catch (const FileLoadError& error) {
        FUZZ_CHECK(std::strncmp(error.what(), "fuzz.LED:", 9) == 0);
    }
    return 0;
}
