#include "compare/WorkFileLevels.h"

#include "compare/WorkFileText.h"
#include "store/Convert.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>

namespace brakkel {

namespace {

using worktext::LevelPlaces;

// Calls line(text) for each line of lines, a run of whole lines; false as soon as it does.
template <typename Line> bool eachLine(std::string_view lines, const Line& line) {
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p != end) {
        const auto* cr =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (cr == nullptr || !line(std::string_view(p, static_cast<std::size_t>(cr - p))))
            return false;
        p = cr + 1;
        if (p != end && *p == '\n')
            ++p;
    }
    return true;
}

// job(first, end) over the levels 1..levels in a few ranges at once.
template <typename Job> void inRanges(int levels, const Job& job) {
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   std::clamp(levels / 16, 1, 8));
    std::vector<std::thread> helpers;
    const auto from = [&](int t) { return 1 + static_cast<int>(int64_t{levels} * t / threads); };
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(job, from(t), from(t + 1));
    job(from(0), from(1));
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

namespace {

// The levels which of text (found at places) read into a store of which.size() levels, the
// k-th of them as level k; nothing when a value or cell holds no integer.
std::optional<LevelStore> readLevels(const LevelPlaces& places, int columns, int rows,
                                     const std::vector<int>& which) {
    LevelStore store = LevelStore::withGrid(columns, rows, static_cast<int>(which.size()));
    for (std::size_t k = 0; k < which.size(); ++k) {
        const int level = static_cast<int>(k) + 1;
        const int from = which[k];
        const std::string_view name = places.nameOf(from);
        store.levelName(level) = std::string(name.substr(0, name.find('\r')));
        int value = 0;
        int cell = 0;
        const bool read = eachLine(places.valuesOf(from),
                                   [&](std::string_view line) {
                                       const std::optional<int32_t> v = parseInt(line);
                                       if (v)
                                           store.extraValue(level, ++value) = *v;
                                       return v.has_value();
                                   }) &&
                          eachLine(places.cellsOf(from), [&](std::string_view line) {
                              const std::optional<int32_t> v = parseInt(line);
                              if (v) {
                                  store.cell(level, cell % columns, cell / columns) = *v;
                                  ++cell;
                              }
                              return v.has_value();
                          });
        if (!read)
            return std::nullopt;
    }
    return store;
}

} // namespace

std::optional<ChangedLevels> readChangedLevels(std::string_view before, std::string_view after,
                                               int columns, int rows, int levels) {
    const int64_t cells = int64_t{columns} * rows;
    // Each text's lines counted on a thread of its own.
    std::future<std::optional<LevelPlaces>> findingA = std::async(std::launch::async, [&] {
        return worktext::findLevels(before.data(), before.data() + before.size(), levels, cells);
    });
    const std::optional<LevelPlaces> b =
        worktext::findLevels(after.data(), after.data() + after.size(), levels, cells);
    const std::optional<LevelPlaces> a = findingA.get();
    if (!a || !b)
        return std::nullopt;
    std::vector<char> differs(static_cast<std::size_t>(levels) + 1, 0);
    std::atomic<bool> unreadable{false};
    inRanges(levels, [&](int first, int end) {
        for (int level = first; level < end && !unreadable; ++level) {
            const bool valuesAlike = a->valuesOf(level) == b->valuesOf(level);
            const bool cellsAlike = a->cellsOf(level) == b->cellsOf(level);
            // Lines alike in both are read once; names hold any text.
            if (!worktext::allIntegers(a->valuesOf(level)) ||
                !worktext::allIntegers(a->cellsOf(level)) ||
                (!valuesAlike && !worktext::allIntegers(b->valuesOf(level))) ||
                (!cellsAlike && !worktext::allIntegers(b->cellsOf(level))))
                unreadable = true;
            differs[static_cast<std::size_t>(level)] =
                !valuesAlike || !cellsAlike || a->nameOf(level) != b->nameOf(level);
        }
    });
    if (unreadable)
        return std::nullopt;
    ChangedLevels changed;
    for (int level = 1; level <= levels; ++level)
        if (differs[static_cast<std::size_t>(level)])
            changed.levels.push_back(level);
    std::optional<LevelStore> beforeLevels = readLevels(*a, columns, rows, changed.levels);
    std::optional<LevelStore> afterLevels = readLevels(*b, columns, rows, changed.levels);
    if (!beforeLevels || !afterLevels)
        return std::nullopt;
    changed.before = std::move(*beforeLevels);
    changed.after = std::move(*afterLevels);
    changed.beforeBytes = static_cast<std::size_t>(a->cells.back() - before.data());
    changed.afterBytes = static_cast<std::size_t>(b->cells.back() - after.data());
    return changed;
}

} // namespace brakkel
