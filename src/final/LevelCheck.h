#pragma once

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// The game's rules for a playable level, in the order the report lists them.
enum class LevelRule {
    NoDonut = 1,
    NoGoal,
    TooManyGoals,
    NoPhoenix,
    TooManyPhoenixes,
    NoOpponent,
    TooManyOpponents,
    FewerPlacesThanRandomDonuts,
    NotOneNubo,
};

struct LevelCheckResult {
    int donuts = 0;
    int goals = 0;
    int phoenixes = 0;
    int questionPlaces = 0; // places for random coins
    int opponents = 0;
    int heroes = 0;
    int randomDonuts = 0; // value 10 of the level modulo 100
    std::vector<LevelRule> failed;

    bool passes() const { return failed.empty(); }
};

// Counts the foreground items of a level (1 .. maxLevels) and applies the rules; the store
// is only read. Throws std::out_of_range for a level outside the store.
LevelCheckResult CheckLevel(const LevelStore& store, int level);

// CheckLevel of levels 1..levels, in that order. When they hold at least twoThreadsFrom
// cells, several threads check them (partsFor), each a run of levels.
std::vector<LevelCheckResult> CheckLevels(const LevelStore& store, int levels,
                                          int64_t twoThreadsFrom = kTwoThreadCells);

// The counts CheckLevel takes, gathered while a reader fills a level field (see
// CellLinesRead): each run of the file's cell lines is counted by the thread that has just
// written it, while its cells are in that thread's cache, instead of in a pass over the
// whole field afterwards.
class LevelCountsWhileReading {
public:
    LevelCountsWhileReading();
    LevelCountsWhileReading(const LevelCountsWhileReading&) = delete;
    LevelCountsWhileReading& operator=(const LevelCountsWhileReading&) = delete;

    // Counts the cells of a run of levels 1..kLevelLimit. Safe from several threads at once
    // for runs that do not overlap.
    void add(const CellRun& run);
    // What CheckLevels(store, levels) gives, once every cell of those levels was added;
    // store holds the levels' values.
    std::vector<LevelCheckResult> results(const LevelStore& store, int levels) const;

private:
    // Six counts a level, added to by the threads.
    std::unique_ptr<std::atomic<int>[]> counts_;
};

// The report line of one failed rule, with its leading " - ".
std::string_view levelRuleLine(LevelRule rule);

// The report shown under "Check this level": its lines joined by CR LF. levelNameText is the
// text of the level-name edit; only whether it is empty matters.
std::string levelCheckReport(const LevelCheckResult& result, std::string_view levelNameText);
std::string levelCheckReport(const LevelStore& store, int level, std::string_view levelNameText);

} // namespace brakkel
