#include "LargestLevelset.h"
#include "compare/ThreeWayMerge.h"
#include "compare/WorkFileMerge.h"
#include "files/WorkFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace brakkel;
namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 100; // 100 levels of 100 x 100: a fifth of the largest levelset

// A folder of the run's own for the saves, gone at the end.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "brakkel-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

// A levelset as the editor writes it, in memory (the save's file stays empty).
std::string workFileText(const LevelStore& store) {
    static const Folder folder;
    std::string bytes;
    const SafeSave::WriteFn capture = [&bytes](int, const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return static_cast<ssize_t>(size);
    };
    WorkFileHeader header = bench::largestHeader();
    header.maxLevels = kLevels;
    SaveWorkFile(folder.path + "/merge-bench.LED", header, store, kLevels, "102", capture);
    return bytes;
}

// Which cells THEIRS changed since BASE; OURS changed one cell of level 1.
enum class Theirs { TwoLevels, EveryThirdCell, EveryCell };

struct Versions {
    std::string base, ours, theirs;
};

const Versions& versions(Theirs theirs) {
    static std::vector<std::unique_ptr<Versions>> made(3);
    std::unique_ptr<Versions>& slot = made[static_cast<std::size_t>(theirs)];
    if (!slot) {
        const auto store = bench::designedLevelset(bench::kColumns, bench::kRows, kLevels);
        slot = std::make_unique<Versions>();
        slot->base = workFileText(*store);
        store->cell(1, 5, 5) = 304;
        slot->ours = workFileText(*store);
        store->cell(1, 5, 5) = bench::designedLevelset(1, 1, 1)->cell(1, 0, 0);
        std::size_t i = 0;
        for (int32_t& cell : store->levelField.raw()) {
            const bool change =
                theirs == Theirs::EveryCell ||
                (theirs == Theirs::EveryThirdCell ? i % 3 == 0 : i % 10000 < 2 * 100);
            if (change)
                cell = cell == 0 ? 1 : 0;
            ++i;
        }
        slot->theirs = workFileText(*store);
    }
    return *slot;
}

LevelStore readWhole(const std::string& text) {
    LevelStore store;
    ApplyWorkFile(store, ParseWorkFileAsRecorded(TextFile::fromBytes(text), {1, 1, 1}).content);
    return store;
}

} // namespace

// The merge straight from the three texts, as levelset-tool merge runs it after reading.
static void BM_MergeFromText(benchmark::State& state) {
    const Versions& v = versions(static_cast<Theirs>(state.range(0)));
    for (auto _ : state) {
        const std::optional<WorkFileTextMerge> merged =
            mergeWorkFileTexts(v.base, v.ours, v.theirs);
        benchmark::DoNotOptimize(merged->pieces.data());
    }
}

// The same merge the way round three stores: parsed, merged, then written out again.
static void BM_MergeThroughStores(benchmark::State& state) {
    const Versions& v = versions(static_cast<Theirs>(state.range(0)));
    for (auto _ : state) {
        const LevelStore base = readWhole(v.base), theirs = readWhole(v.theirs);
        LevelStore ours = readWhole(v.ours);
        benchmark::DoNotOptimize(mergeLevelsets(base, ours, theirs).data());
        benchmark::DoNotOptimize(workFileText(ours).data());
    }
}

// Argument: 0 THEIRS changed two levels, 1 every third cell, 2 every cell.
BENCHMARK(BM_MergeFromText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeThroughStores)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
