#include "LargestLevelset.h"
#include "compare/LevelsetText.h"
#include "files/WorkFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace brakkel;
namespace fs = std::filesystem;

namespace {
// The largest levelset saved once and read into memory, as textconv has it after reading.
struct SavedLargest {
    TextFile file;
    std::size_t textBytes = 0;

    SavedLargest() {
        std::string pattern = (fs::temp_directory_path() / "brakkel-bench-XXXXXX").string();
        const std::string folder = ::mkdtemp(pattern.data());
        const std::string path = folder + "/largest.LED";
        SaveWorkFile(path, bench::largestHeader(), *bench::largestLevelset(), bench::kLevels,
                     "102");
        file = TextFile::read(path);
        fs::remove_all(folder);
    }
};

SavedLargest& saved() {
    static SavedLargest s;
    return s;
}

LineReader afterHeader(const TextFile& file) {
    LineReader in(file);
    in.skip(kWorkFileHeaderLines);
    return in;
}
} // namespace

// textconv's work after reading the file: the lines straight into text, on two threads.
static void BM_LargestTextFromLines(benchmark::State& state) {
    const TextFile& file = saved().file;
    std::size_t bytes = 0;
    for (auto _ : state) {
        LineReader in = afterHeader(file);
        const LevelsetTextPieces text =
            levelsetTextFromLines(in, bench::kColumns, bench::kRows, bench::kLevels);
        bytes = 0;
        for (std::string_view piece : text.pieces())
            bytes += piece.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LargestTextFromLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same text the way round a level store: parsed into the field (two threads), then
// formatted from it (one).
static void BM_LargestTextThroughAStore(benchmark::State& state) {
    const TextFile& file = saved().file;
    std::size_t bytes = 0;
    for (auto _ : state) {
        LineReader in = afterHeader(file);
        LevelStore store;
        ParseWorkFileInto(in, bench::kColumns, bench::kRows, bench::kLevels, store);
        const std::string text = levelsetText(store);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LargestTextThroughAStore)->Unit(benchmark::kMillisecond)->UseRealTime();
