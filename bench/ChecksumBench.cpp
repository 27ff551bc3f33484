/*
 * Times the checksum over a file on disk, the weighted sum alone over bytes in memory, and the
 * building of a final body from a 500-level store. The first two use the same byte pattern and
 * share two sizes, so their rates can be compared. Input is prepared before each timed loop and
 * stays out of the measurement.
 */
#include "checksum/QXRTNoAccess.h"
#include "final/FinalLevelset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace brakkel;

namespace {
// A file of the given size in the temporary folder, removed when done.
struct ScratchFile {
    std::string path;
    explicit ScratchFile(std::size_t size) {
        char pattern[] = "/tmp/checksum-bench-XXXXXX";
        // mkstemp writes the unique name over the X's and creates the file, so the pattern must be
        // a writable array and path is copied only afterwards.
        const int fd = ::mkstemp(pattern);
        ::close(fd);
        path = pattern;
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        // The temporary stream closes at the end of this statement, which flushes the bytes before
        // a check reads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::remove(path.c_str()); }
};

void BM_CheckFileDrawnWeights(benchmark::State& state) {
    const ScratchFile file(static_cast<std::size_t>(state.range(0)));
    TQXRTNoAccess check;
    check.FileName = file.path;
    check.Key = 123456789;
    for (auto _ : state) {
        check.CheckFile();
        benchmark::DoNotOptimize(check.CalcCheck);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The largest final levelset: 500 levels of 30 x 24 cells is about 750 KB.
BENCHMARK(BM_CheckFileDrawnWeights)->Arg(1516)->Arg(752012)->Arg(16 << 20)->UseRealTime();

// The sum alone, over bytes in memory: what the checksum costs beyond reading the file.
void BM_WeightedSumInMemory(benchmark::State& state) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + i / 7) & 0xFF);
    TQXRTNoAccess::WeightTable weights{};
    // Weights count from 1, so slot 0 stays zero; p = 2 gives 2007.
    for (int p = 1; p <= TQXRTNoAccess::kWeightCount; ++p)
        weights[p] = 1000 * p + 7;
    for (auto _ : state)
        benchmark::DoNotOptimize(TQXRTNoAccess::WeightedSum(bytes.data(), bytes.size(), weights));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WeightedSumInMemory)->Arg(752012)->Arg(16 << 20)->UseRealTime();

void BM_FinalLevelsetBody500Levels(benchmark::State& state) {
    const LevelStore store = LevelStore::withGrid(30, 24, 500);
    for (auto _ : state) {
        // The input is taken from the store anew in each pass, so that cost is timed too.
        std::string body = finalLevelsetBody(FinalLevelsetInput::fromStore(store, 500));
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_FinalLevelsetBody500Levels);
} // namespace
