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

// Which cells THEIRS changed since BASE; OURS changed one cell of level 1, or with
// EveryOtherCell the other half of the cells.
enum class Theirs { TwoLevels, EveryThirdCell, EveryCell, EveryOtherCell };

struct Versions {
    std::string base, ours, theirs;
};

const Versions& versions(Theirs theirs) {
    static std::vector<std::unique_ptr<Versions>> made(4);
    std::unique_ptr<Versions>& slot = made[static_cast<std::size_t>(theirs)];
    if (!slot) {
        const auto store = bench::designedLevelset(bench::kColumns, bench::kRows, kLevels);
        slot = std::make_unique<Versions>();
        slot->base = workFileText(*store);
        // The levelset with the picked cells (by their place in the level field) changed.
        const auto changed = [&](const auto& pick) {
            LevelStore copy = *store;
            std::size_t i = 0;
            for (int32_t& cell : copy.levelField.raw()) {
                if (pick(i))
                    cell = cell == 0 ? 1 : 0;
                ++i;
            }
            return workFileText(copy);
        };
        const std::size_t height = static_cast<std::size_t>(store->levelField.height());
        const std::size_t oneCell = store->levelBase(1) + 5 * height + 5;
        switch (theirs) {
        case Theirs::TwoLevels:
            slot->theirs = changed([](std::size_t i) { return i % 10000 < 2 * 100; });
            break;
        case Theirs::EveryThirdCell:
            slot->theirs = changed([](std::size_t i) { return i % 3 == 0; });
            break;
        case Theirs::EveryCell:
            slot->theirs = changed([](std::size_t) { return true; });
            break;
        case Theirs::EveryOtherCell:
            // Checkered: in the file, the sides change every other line in turn.
            slot->theirs = changed([&](std::size_t i) { return (i / height + i) % 2 == 1; });
            slot->ours = changed([&](std::size_t i) { return (i / height + i) % 2 == 0; });
            break;
        }
        if (slot->ours.empty())
            slot->ours = changed([&](std::size_t i) { return i == oneCell; });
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

// Argument: 0 THEIRS changed two levels, 1 every third cell, 2 every cell, 3 every other
// cell and OURS the cells between them.
BENCHMARK(BM_MergeFromText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeThroughStores)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
