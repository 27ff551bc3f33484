// The level check with the cells behind its failed rules, on a level of the largest grid
// (100 x 100 cells, in a set of 500 levels, so that a level's rows lie far apart in memory):
// what "Check while drawing" runs after every change of the current level.
#include "LargestLevelset.h"
#include "final/CheckPlaces.h"

#include <benchmark/benchmark.h>

using namespace brakkel;

namespace {

// The check of level 250, as often as the benchmark asks, and how many cells it marks.
void checkLevel250(benchmark::State& state, const LevelStore& store) {
    std::size_t marked = 0;
    for (auto _ : state) {
        const LevelCheckPlaces places = checkLevelPlaces(store, 250);
        marked = places.markedCells();
        benchmark::DoNotOptimize(levelCheckSummary(places));
    }
    state.counters["marked"] = static_cast<double>(marked);
}

// A designed level: items everywhere, so that every rule that counts items fails and marks
// some hundred cells.
void CheckPlacesCrowdedLevel(benchmark::State& state) {
    const auto store = bench::designedLevelset(bench::kColumns, bench::kRows, bench::kLevels);
    checkLevel250(state, *store);
}
BENCHMARK(CheckPlacesCrowdedLevel)->Unit(benchmark::kMicrosecond);

// The usual case of a designer at work: one rule fails, 16 opponents.
void CheckPlacesSixteenOpponents(benchmark::State& state) {
    auto store = std::make_unique<LevelStore>(
        LevelStore::withGrid(bench::kColumns, bench::kRows, bench::kLevels));
    for (int level = 1; level <= bench::kLevels; ++level)
        store->extraValue(level, 10) = 1000;
    store->cell(250, 0, 0) = 300;
    store->cell(250, 1, 0) = 400;
    store->cell(250, 2, 0) = 500;
    store->cell(250, 3, 0) = 1000;
    for (int i = 0; i < 16; ++i)
        store->cell(250, 6 * i, 5 + 6 * i) = 700;
    checkLevel250(state, *store);
}
BENCHMARK(CheckPlacesSixteenOpponents)->Unit(benchmark::kMicrosecond);

} // namespace
