// What a recovery write costs the user-interface thread with the largest levelset the window
// holds at the default grid (500 levels of 30 x 24): the copy taken there, against the whole
// write that the worker does instead.
#include "LargestLevelset.h"
#include "files/RecoveryFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace brakkel;
namespace fs = std::filesystem;

namespace {
struct RecoveryFixture {
    WorkSnapshot work;
    std::string folder;

    RecoveryFixture() {
        const std::unique_ptr<LevelStore> large = bench::largestLevelset();
        work.store = LevelStore::withGrid(30, 24, 500);
        for (int level = 1; level <= 500; ++level) {
            for (int c = 0; c < 30; ++c)
                for (int r = 0; r < 24; ++r)
                    work.store.cell(level, c, r) = large->cell(level, c, r);
            for (int k = 1; k <= kValueCount; ++k)
                work.store.extraValue(level, k) = large->extraValue(level, k);
            work.store.levelName(level) = large->levelName(level);
        }
        work.header = bench::largestHeader();
        work.header.columnCount = 30;
        work.header.rowCount = 24;
        work.maxLevels = 500;
        work.versionText = "102";
        std::string pattern = (fs::temp_directory_path() / "brakkel-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~RecoveryFixture() { fs::remove_all(folder); }
};

RecoveryFixture& recoveryFixture() {
    static RecoveryFixture f;
    return f;
}
} // namespace

// The part that stays on the user-interface thread: the copy of the work.
static void BM_RecoverySnapshot500x30x24(benchmark::State& state) {
    RecoveryFixture& f = recoveryFixture();
    for (auto _ : state) {
        WorkSnapshot copy = f.work;
        benchmark::DoNotOptimize(copy.store.levelField.raw().data());
    }
}
BENCHMARK(BM_RecoverySnapshot500x30x24)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole write (format, write, fsync, rename, folder sync), as it would cost the thread
// if it ran there.
static void BM_RecoveryWrite500x30x24(benchmark::State& state) {
    RecoveryFixture& f = recoveryFixture();
    const std::string path = f.folder + "/RECOVER.LED";
    for (auto _ : state)
        SaveWorkSnapshot(path, f.work);
}
BENCHMARK(BM_RecoveryWrite500x30x24)->Unit(benchmark::kMillisecond)->UseRealTime();
