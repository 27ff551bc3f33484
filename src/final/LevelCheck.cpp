#include "final/LevelCheck.h"

#include "store/Parallel.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {
// The kinds the rules count, in the order of the counts below. Each is a run of kUnit cell
// values (kind × unit plus a background item).
constexpr std::array<int32_t, 6> kCountedKinds = {kDonut,         kGoal,     kPhoenix,
                                                  kQuestionPlace, kOpponent, kNubo};
using KindCounts = std::array<int, kCountedKinds.size()>;

// Adds up the cells of each counted kind among count cells that lie side by side. A cell
// adds its comparison with each kind's range, 0 or 1, to that kind's count: no branch on
// the cell, which keeps a level of mostly empty cells and platforms (and the few items
// among them) at one speed. Bombs, the two hidden opponents and unknown kinds fall in no
// range and are not counted.
void countKinds(const int32_t* cells, int count, KindCounts& counts) {
    int i = 0;
#if defined(__SSE2__)
    // Eight cells at a time, as 16-bit numbers: packing with saturation leaves 0 .. 32767 as
    // they are and makes every other value one above any kind's range (32767, or a negative
    // that reads 32768 and more unsigned). The kind is then cell / 100, taken as
    // cell * 5243 >> 19, exact for every cell below 1100; above it the quotient only grows.
    const __m128i magic = _mm_set1_epi16(5243);
    __m128i sums[kCountedKinds.size()];
    for (__m128i& sum : sums)
        sum = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i + 4));
        const __m128i kinds = _mm_srli_epi16(_mm_mulhi_epu16(_mm_packs_epi32(low, high), magic), 3);
        // Unrolled, so that the six sums stay in registers.
#pragma GCC unroll 6
        for (std::size_t k = 0; k < kCountedKinds.size(); ++k)
            // A comparison that holds is -1. No 16-bit sum can overflow: a level column holds
            // at most 100 cells.
            sums[k] = _mm_sub_epi16(
                sums[k],
                _mm_cmpeq_epi16(kinds, _mm_set1_epi16(static_cast<int16_t>(kCountedKinds[k]))));
    }
    for (std::size_t k = 0; k < kCountedKinds.size(); ++k) {
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                        _mm_madd_epi16(sums[k], _mm_set1_epi16(1)));
        counts[k] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
#endif
    for (; i < count; ++i)
        for (std::size_t k = 0; k < kCountedKinds.size(); ++k)
            counts[k] +=
                static_cast<uint32_t>(cells[i]) - static_cast<uint32_t>(kCountedKinds[k] * kUnit) <
                uint32_t{kUnit};
}
} // namespace

namespace {
// Adds the counts of levels first .. first + counts.size() - 1. Only counts come out, so the
// cells are visited in the order they lie in memory: a column of consecutive levels lies
// side by side, one long run that the processor fetches ahead.
void countLevels(const LevelStore& store, int first, std::span<KindCounts> counts) {
    const int32_t* const cells = store.levelField.raw().data();
    const auto height = static_cast<std::size_t>(store.levelField.height());
    const auto base = static_cast<std::size_t>(store.levelBase(first));
    const auto rows = static_cast<std::size_t>(store.rowCount);
    for (int column = 0; column < store.columnCount; ++column) {
        const int32_t* run = cells + static_cast<std::size_t>(column) * height + base;
        for (std::size_t i = 0; i < counts.size(); ++i)
            countKinds(run + i * rows, store.rowCount, counts[i]);
    }
}

// The rules over a level's counts.
LevelCheckResult judge(const LevelStore& store, int level, const KindCounts& counts) {
    LevelCheckResult result;
    result.donuts = counts[0];
    result.goals = counts[1];
    result.phoenixes = counts[2];
    result.questionPlaces = counts[3];
    result.opponents = counts[4];
    result.heroes = counts[5];
    // Value 10 holds 1000 plus the number of random donuts.
    result.randomDonuts = store.extraValue(level, 10) % 100;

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
    if (result.questionPlaces < result.randomDonuts)
        fail(LevelRule::FewerPlacesThanRandomDonuts);
    if (result.heroes != 1)
        fail(LevelRule::NotOneNubo);
    return result;
}
} // namespace

LevelCheckResult CheckLevel(const LevelStore& store, int level) {
    if (level < 1 || level > store.maxLevels())
        throw std::out_of_range("level out of range");
    KindCounts counts{};
    countLevels(store, level, {&counts, 1});
    return judge(store, level, counts);
}

std::vector<LevelCheckResult> CheckLevels(const LevelStore& store, int levels,
                                          int64_t twoThreadsFrom) {
    if (levels < 0 || levels > store.maxLevels())
        throw std::out_of_range("level out of range");
    std::vector<LevelCheckResult> results(static_cast<std::size_t>(levels));
    const int64_t cells = int64_t{levels} * store.rowCount * store.columnCount;
    const int parts = std::min(partsFor(cells, twoThreadsFrom), std::max(levels, 1));
    // Part k checks the levels from first(k) on, up to first(k + 1).
    const auto first = [&](int k) { return 1 + static_cast<int>(int64_t{levels} * k / parts); };
    const std::vector<std::exception_ptr> failures = runInParts(parts, [&](int k) {
        std::vector<KindCounts> counts(static_cast<std::size_t>(first(k + 1) - first(k)));
        countLevels(store, first(k), counts);
        for (int level = first(k); level < first(k + 1); ++level)
            results[static_cast<std::size_t>(level - 1)] =
                judge(store, level, counts[static_cast<std::size_t>(level - first(k))]);
    });
    rethrowFirst(failures);
    return results;
}

LevelCountsWhileReading::LevelCountsWhileReading()
    : counts_(
          std::make_unique<std::atomic<int>[]>(std::size_t{kLevelLimit} * kCountedKinds.size())) {}

void LevelCountsWhileReading::add(const CellRun& run) {
    if (run.count <= 0)
        return;
    const int64_t last = run.first + run.count - 1;
    // Line l is cell (column l % columns, index l / columns); a column's indexes of the run
    // lie side by side in the field, and are counted level by level.
    const int64_t columns = run.columns;
    const int64_t rows = run.rows;
    const auto firstLevel = static_cast<int>(run.first / columns / rows);
    const auto lastLevel = static_cast<int>(last / columns / rows);
    if (run.first < 0 || lastLevel >= kLevelLimit || last / columns >= run.height)
        throw std::out_of_range("cells outside the counted levels");
    std::vector<KindCounts> counts(static_cast<std::size_t>(lastLevel - firstLevel + 1));
    for (int64_t column = 0; column < columns; ++column) {
        // The indexes whose line of this column is in the run.
        const int64_t from = (run.first + columns - 1 - column) / columns;
        const int64_t to = last >= column ? (last - column) / columns + 1 : 0;
        const int32_t* cells = run.field + column * run.height;
        for (int64_t index = from; index < to;) {
            const int64_t level = index / rows;
            const int64_t end = std::min(to, (level + 1) * rows);
            countKinds(cells + index, static_cast<int>(end - index),
                       counts[static_cast<std::size_t>(level - firstLevel)]);
            index = end;
        }
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (std::size_t k = 0; k < kCountedKinds.size(); ++k)
            counts_[(static_cast<std::size_t>(firstLevel) + i) * kCountedKinds.size() + k]
                .fetch_add(counts[i][k], std::memory_order_relaxed);
}

std::vector<LevelCheckResult> LevelCountsWhileReading::results(const LevelStore& store,
                                                               int levels) const {
    if (levels < 0 || levels > store.maxLevels())
        throw std::out_of_range("level out of range");
    std::vector<LevelCheckResult> results;
    results.reserve(static_cast<std::size_t>(levels));
    for (int level = 1; level <= levels; ++level) {
        KindCounts counts{};
        for (std::size_t k = 0; k < kCountedKinds.size(); ++k)
            counts[k] =
                counts_[static_cast<std::size_t>(level - 1) * kCountedKinds.size() + k].load(
                    std::memory_order_relaxed);
        results.push_back(judge(store, level, counts));
    }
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
