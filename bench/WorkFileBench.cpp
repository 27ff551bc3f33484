#include "LargestLevelset.h"
#include "files/WorkFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

using namespace brakkel;
namespace fs = std::filesystem;

namespace {
// One temporary folder and one saved file for the whole run.
struct Fixture {
    std::unique_ptr<LevelStore> store = bench::largestLevelset();
    WorkFileHeader header = bench::largestHeader();
    std::string folder;
    std::string path;
    std::size_t bytes = 0;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "brakkel-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = folder + "/largest.LED";
        SaveWorkFile(path, header, *store, bench::kLevels, "102");
        bytes = fs::file_size(path);
    }
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() *
                            workFileLineCount(bench::kColumns, bench::kRows, bench::kLevels));
}
} // namespace

// Formatting, writing, syncing and renaming the whole file.
static void BM_SaveLargestWorkFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        SaveWorkFile(f.path, f.header, *f.store, bench::kLevels, "102");
    report(state, f.bytes);
}
BENCHMARK(BM_SaveLargestWorkFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the file in one go and parsing every line (the file is in the page cache).
static void BM_ReadLargestWorkFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        WorkFileContent content =
            ReadWorkFile(f.path, bench::kColumns, bench::kRows, bench::kLevels);
        benchmark::DoNotOptimize(content.levelField.data());
    }
    report(state, f.bytes);
}
BENCHMARK(BM_ReadLargestWorkFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone, from bytes already in memory.
static void BM_ParseLargestWorkFile(benchmark::State& state) {
    Fixture& f = fixture();
    const TextFile file = TextFile::read(f.path);
    for (auto _ : state) {
        WorkFileContent content =
            ParseWorkFile(file, bench::kColumns, bench::kRows, bench::kLevels);
        benchmark::DoNotOptimize(content.levelField.data());
    }
    report(state, f.bytes);
}
BENCHMARK(BM_ParseLargestWorkFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread: the speed of the number parser itself, in bytes of the file a
// second.
static void BM_ParseLargestWorkFileOneThread(benchmark::State& state) {
    Fixture& f = fixture();
    const TextFile file = TextFile::read(f.path);
    for (auto _ : state) {
        WorkFileContent content = ParseWorkFile(file, bench::kColumns, bench::kRows, bench::kLevels,
                                                std::numeric_limits<int64_t>::max());
        benchmark::DoNotOptimize(content.levelField.data());
    }
    report(state, f.bytes);
}
BENCHMARK(BM_ParseLargestWorkFileOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole load as the editor runs it: read once, parse in the grid the header records,
// put into the store.
static void BM_LoadLargestWorkFile(benchmark::State& state) {
    Fixture& f = fixture();
    // The editor's store already has the level field of its current size.
    LevelStore target;
    target.columnCount = bench::kColumns;
    target.rowCount = bench::kRows;
    target.resizeLevelArrays(bench::kLevels);
    const WorkFileGrid editorGrid{bench::kColumns, bench::kRows, bench::kLevels};
    for (auto _ : state) {
        ApplyWorkFile(target, ParseWorkFileAsRecorded(TextFile::read(f.path), editorGrid).content);
        benchmark::DoNotOptimize(target.levelField.raw().data());
    }
    report(state, f.bytes);
}
BENCHMARK(BM_LoadLargestWorkFile)->Unit(benchmark::kMillisecond)->UseRealTime();
