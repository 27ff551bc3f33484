// The work file reader, on any bytes, for a small grid the file's own header picks:
//  - it parses exactly what the plain reading of the layout gives, or fails at the same
//    line, whether one thread reads the cells or two;
//  - applied to a store of another size, the store holds the file's levels and nothing
//    of before;
//  - written again and read back, the store is the same, and writing that gives the same
//    bytes;
//  - read in the grid its header records (when that grid is small), it reads what a parse
//    in that grid reads.

#include "FuzzSupport.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <cstdlib>

using namespace brakkel;

namespace {

// A header value folded into 1..limit, so that the fuzzer steers the geometry and a run
// stays small; a line that holds no integer leaves the fallback.
int small(const WorkFileHeaderLine& line, int limit, int fallback) {
    if (!line.value)
        return fallback;
    const auto magnitude =
        static_cast<uint32_t>(*line.value < 0 ? -int64_t{*line.value} : int64_t{*line.value});
    return 1 + static_cast<int>(magnitude % static_cast<uint32_t>(limit));
}

// The store as the plain reading of the layout fills it, or the line it fails at.
struct Expected {
    int64_t failLine = 0;
    std::vector<std::array<int32_t, kValueCount>> values;
    std::vector<std::string_view> names;
    CellArray field;
    std::string_view version;
};

Expected readPlainly(const fuzz::PlainLines& lines, int columns, int rows, int levels) {
    Expected expected;
    int64_t line = kWorkFileHeaderLines + 1;
    auto integer = [&](int32_t& out) {
        if (!fuzz::plainInt(lines[line], out))
            expected.failLine = line;
        ++line;
        return expected.failLine == 0;
    };
    expected.values.resize(static_cast<std::size_t>(levels));
    for (auto& level : expected.values)
        for (int32_t& value : level)
            if (!integer(value))
                return expected;
    for (int level = 0; level < levels; ++level)
        expected.names.push_back(lines[line++]);
    expected.field = CellArray(columns, levels * rows);
    for (int level = 0; level < levels; ++level)
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                if (!integer(expected.field(column, level * rows + row)))
                    return expected;
    expected.version = lines[line];
    return expected;
}

std::string save(const LevelStore& store, int levels, std::string_view version) {
    std::string bytes;
    const SafeSave::WriteFn capture = [&bytes](int, const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return static_cast<ssize_t>(size);
    };
    WorkFileHeader header;
    header.columnCount = store.columnCount;
    header.rowCount = store.rowCount;
    header.maxLevels = levels;
    SaveWorkFile(fuzz::scratchFolder() + "/roundtrip.LED", header, store, levels, version, capture);
    return bytes;
}

// A store of another size than the file's, with a mark on the level after the file's
// levels that a load must leave alone.
LevelStore otherStore(int levels) {
    LevelStore store = LevelStore::withGrid(7, 5, 3);
    store.levelField(0, 0) = 4242;
    store.copyBuffer(0, 0) = 1;
    store.undoBuffer(0, 0) = 1;
    store.levelNames[levels] = "keep";
    store.extraValues[levels].fill(-7);
    return store;
}

void checkLoaded(const LevelStore& store, const Expected& expected, int columns, int rows,
                 int levels) {
    FUZZ_CHECK(store.columnCount == columns && store.rowCount == rows);
    FUZZ_CHECK(store.maxLevels() == levels);
    FUZZ_CHECK(store.levelField == expected.field);
    FUZZ_CHECK(store.copyBuffer == CellArray(columns, rows));
    FUZZ_CHECK(store.undoBuffer == CellArray(columns, rows));
    FUZZ_CHECK(store.activeItem == 1);
    for (int level = 0; level < levels; ++level) {
        FUZZ_CHECK(store.extraValues[level] == expected.values[level]);
        FUZZ_CHECK(store.levelNames[level] == expected.names[level]);
    }
    FUZZ_CHECK(store.levelNames[levels] == "keep");
    for (int32_t value : store.extraValues[levels])
        FUZZ_CHECK(value == -7);
}

// The outcome of a parse: the line it failed at, or what it read.
struct Outcome {
    int64_t failLine = 0;
    WorkFileContent content;
};
template <class Parse> Outcome outcomeOf(Parse parse) {
    Outcome outcome;
    try {
        outcome.content = parse();
    } catch (const LineConvertError& error) {
        outcome.failLine = error.line();
    }
    return outcome;
}

// A load in the grid the header records reads what an explicit parse in that grid reads,
// and in the fallback when the header records none.
void checkRecordedGrid(const TextFile& file, const WorkFileHeaderFields& header,
                       WorkFileGrid fallback) {
    const std::optional<WorkFileGrid> recorded = RecordedGrid(header);
    const WorkFileGrid grid = recorded.value_or(fallback);
    if (int64_t{grid.columns} * grid.rows * grid.maxLevels > 8 * 8 * 6)
        return; // keeps a run small
    bool gridRecorded = false;
    const Outcome asRecorded = outcomeOf([&] {
        ParsedWorkFile parsed = ParseWorkFileAsRecorded(file, fallback);
        gridRecorded = parsed.gridRecorded;
        return std::move(parsed.content);
    });
    const Outcome plain =
        outcomeOf([&] { return ParseWorkFile(file, grid.columns, grid.rows, grid.maxLevels); });
    FUZZ_CHECK(asRecorded.failLine == plain.failLine);
    if (plain.failLine != 0)
        return;
    FUZZ_CHECK(gridRecorded == recorded.has_value());
    const WorkFileContent& a = asRecorded.content;
    const WorkFileContent& b = plain.content;
    FUZZ_CHECK(a.columnCount == grid.columns && a.rowCount == grid.rows &&
               a.maxLevels == grid.maxLevels);
    FUZZ_CHECK(a.extraValues == b.extraValues && a.levelNames == b.levelNames &&
               a.versionText == b.versionText);
    CellArray cells;
    a.levelField.copyTo(cells);
    FUZZ_CHECK(b.levelField == cells);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TextFile file = TextFile::fromBytes(bytes);
    const WorkFileHeaderFields header = ReadWorkFileHeaderFields(file);
    const int columns = small(header.columnCount, 8, 3);
    const int rows = small(header.rowCount, 8, 2);
    const int levels = small(header.maxLevels, 6, 2);
    checkRecordedGrid(file, header, {columns, rows, levels});

    const fuzz::PlainLines lines(bytes);
    const Expected expected = readPlainly(lines, columns, rows, levels);

    // One input in eight (by its length) reads the cells on two threads, split at the middle
    // row, however few they are; more would spend the run on starting threads.
    const int64_t twoThreadsFrom = size % 8 == 1 ? 1 : kTwoThreadCells;
    WorkFileContent content;
    try {
        content = ParseWorkFile(file, columns, rows, levels, twoThreadsFrom);
    } catch (const LineConvertError& error) {
        FUZZ_CHECK(expected.failLine != 0);
        FUZZ_CHECK(error.line() == expected.failLine);
        return 0;
    }
    FUZZ_CHECK(expected.failLine == 0);
    FUZZ_CHECK(content.versionText == expected.version);

    LevelStore first = otherStore(levels);
    ApplyWorkFile(first, std::move(content));
    checkLoaded(first, expected, columns, rows, levels);

    const std::string written = save(first, levels, expected.version);
    const fuzz::PlainLines writtenLines(written);
    FUZZ_CHECK(writtenLines.count() == workFileLineCount(columns, rows, levels));

    LevelStore second = otherStore(levels);
    WorkFileContent again = ParseWorkFile(TextFile::fromBytes(written), columns, rows, levels);
    FUZZ_CHECK(again.versionText == expected.version);
    ApplyWorkFile(second, std::move(again));
    checkLoaded(second, expected, columns, rows, levels);
    FUZZ_CHECK(save(second, levels, expected.version) == written);
    return 0;
}
