/*
 * Counts the items of a level, tests the counts against the rules for a playable level and words
 * the outcome as a report. CheckLevel does the counting and collects the broken rules; CheckLevels
 * repeats it for a run of levels, on two threads when there are many cells; levelCheckReport turns
 * one result into text, taking a line per broken rule from levelRuleLine. The store is only read
 * and each level has its own result, which is what lets two halves be checked at once.
 */
#include "final/LevelCheck.h"

#include <future>
#include <stdexcept>
#include <system_error>

namespace brakkel {

namespace {
// Foreground kinds the rules count; the level rules always read cells in units of 100,
// whatever the display uses.
constexpr int32_t kUnit = 100;
constexpr int32_t kDonut = 3;
constexpr int32_t kGoal = 4;
constexpr int32_t kPhoenix = 5;
constexpr int32_t kQuestionPlace = 6;
constexpr int32_t kOpponent = 7;
constexpr int32_t kNubo = 10;

constexpr int kMaxGoals = 10;
constexpr int kMaxPhoenixes = 10;
constexpr int kMaxOpponents = 15;

constexpr std::string_view kCrLf = "\r\n";
} // namespace

LevelCheckResult CheckLevel(const LevelStore& store, int level) {
    if (level < 1 || level > store.maxLevels())
        throw std::out_of_range("level out of range");
    LevelCheckResult result;
    // The levels share one grid, one below the other; base is added to a row of this level to find
    // it there.
    const int base = store.levelBase(level);
    // Only counts come out, so the cells are visited in the order they lie in memory:
    // column by column.
    for (int column = 0; column < store.columnCount; ++column) {
        for (int row = 0; row < store.rowCount; ++row) {
            // The test below covers both ends with one unsigned comparison. A cell of 299 or less,
            // negative ones included, wraps to a huge number and is skipped; 300 gives 0 and 1099
            // gives 799, which pass; 1100 gives 800 and is skipped.
            const int32_t cell = store.levelField(column, base + row);
            // Most cells are empty or a bare platform: only kinds 3 to 10 are counted.
            if (static_cast<uint32_t>(cell) - uint32_t{kDonut * kUnit} >=
                uint32_t{(kNubo - kDonut + 1) * kUnit})
                continue;
            // The last two digits do not matter: 700 and 742 both count as an opponent.
            switch (cell / kUnit) {
            case kDonut:
                ++result.donuts;
                break;
            case kGoal:
                ++result.goals;
                break;
            case kPhoenix:
                ++result.phoenixes;
                break;
            case kQuestionPlace:
                ++result.questionPlaces;
                break;
            case kOpponent:
                ++result.opponents;
                break;
            case kNubo:
                ++result.heroes;
                break;
            default:
                break; // bombs, the two hidden opponents and unknown kinds are not counted
            }
        }
    }
    // Value 10 holds 1000 plus the number of random donuts.
    result.randomDonuts = store.extraValue(level, 10) % 100;

    // The tests run in the order of LevelRule, and the report lists the failures as they were
    // added, so a new rule belongs at its place in both.
    auto fail = [&result](LevelRule rule) { result.failed.push_back(rule); };
    if (result.donuts < 1)
        fail(LevelRule::NoDonut);
    if (result.goals < 1)
        fail(LevelRule::NoGoal);
    if (result.goals > kMaxGoals)
        fail(LevelRule::TooManyGoals);
    if (result.phoenixes < 1)
        fail(LevelRule::NoPhoenix);
    if (result.phoenixes > kMaxPhoenixes)
        fail(LevelRule::TooManyPhoenixes);
    if (result.opponents < 1)
        fail(LevelRule::NoOpponent);
    if (result.opponents > kMaxOpponents)
        fail(LevelRule::TooManyOpponents);
    // As many places as random donuts is enough: 3 for 3 passes, 2 for 3 fails. With no random
    // donuts, no place is needed.
    if (result.questionPlaces < result.randomDonuts)
        fail(LevelRule::FewerPlacesThanRandomDonuts);
    if (result.heroes != 1)
        fail(LevelRule::NotOneNubo);
    return result;
}

std::vector<LevelCheckResult> CheckLevels(const LevelStore& store, int levels,
                                          int64_t twoThreadsFrom) {
    if (levels < 0 || levels > store.maxLevels())
        throw std::out_of_range("level out of range");
    // Sized in full beforehand, so both threads write to elements of their own and the vector
    // never reallocates under them.
    std::vector<LevelCheckResult> results(static_cast<std::size_t>(levels));
    const auto checkRange = [&store, &results](int first, int last) {
        for (int level = first; level <= last; ++level)
            results[static_cast<std::size_t>(level - 1)] = CheckLevel(store, level);
    };
    // The first factor is widened so that the whole product is computed in 64 bits.
    const int64_t cells = int64_t{levels} * store.rowCount * store.columnCount;
    // With 7 levels the helper gets 1 to 3 and this thread 4 to 7. A single level gives 0 and
    // stays on this thread, as does anything below the threshold.
    const int middle = cells >= twoThreadsFrom ? levels / 2 : 0;
    // Declared after results on purpose of order: should the second half throw, this future is
    // destroyed first and its destructor waits for the helper, which still writes to results.
    std::future<void> firstHalf;
    if (middle > 0) {
        try {
            firstHalf = std::async(std::launch::async, checkRange, 1, middle);
        } catch (const std::system_error&) { // no thread to be had: check them here
            checkRange(1, middle);
        }
    }
    checkRange(middle + 1, levels);
    // Not valid when no helper was started. get waits for the helper and rethrows here what it
    // threw.
    if (firstHalf.valid())
        firstHalf.get();
    return results;
}

std::string_view levelRuleLine(LevelRule rule) {
    switch (rule) {
    case LevelRule::NoDonut:
        return " - You need at least one donut!";
    case LevelRule::NoGoal:
        return " - You need at least one goal!";
    case LevelRule::TooManyGoals:
        return " - No more than 10 goals!";
    case LevelRule::NoPhoenix:
        return " - You need at least one phoenix!";
    case LevelRule::TooManyPhoenixes:
        return " - No more than 10 phoenix!";
    case LevelRule::NoOpponent:
        return " - You need at least one opponent!";
    case LevelRule::TooManyOpponents:
        return " - No more than 15 opponents!";
    case LevelRule::FewerPlacesThanRandomDonuts:
        return " - More random donuts than `?`!";
    case LevelRule::NotOneNubo:
        return " - You need exactly one Nubo!";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    throw std::invalid_argument("unknown level rule");
}

std::string levelCheckReport(const LevelCheckResult& result, std::string_view levelNameText) {
    std::string report;
    if (result.passes()) {
        report = "This level is ok!";
        // A missing name is only a hint: the level still passes, and a failing level's report does
        // not mention it.
        if (levelNameText.empty()) {
            report += kCrLf;
            report += "... but you should enter a levelname!";
        }
        return report;
    }
    report = "The following errors occured:";
    for (LevelRule rule : result.failed) {
        report += kCrLf;
        report += levelRuleLine(rule);
    }
    return report;
}

std::string levelCheckReport(const LevelStore& store, int level, std::string_view levelNameText) {
    return levelCheckReport(CheckLevel(store, level), levelNameText);
}

} // namespace brakkel
