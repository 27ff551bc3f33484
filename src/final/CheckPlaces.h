#pragma once

#include "final/LevelCheck.h"
#include "store/LevelStore.h"

#include <string>
#include <vector>

namespace brakkel {

// A cell of a level: column and row from 0, as the canvas title counts them.
struct CellPlace {
    int column = 0;
    int row = 0;
    bool operator==(const CellPlace&) const = default;
};

// A failed rule and, for a rule that counts items, the cells of those items in reading
// order (row by row from the top, each row from column 0). A rule that misses an item has
// no cells: the missing item lies nowhere.
struct FailedRule {
    LevelRule rule = LevelRule::NoDonut;
    std::vector<CellPlace> cells;
    bool operator==(const FailedRule&) const = default;
};

// The check of a level and where its failed rules lie.
struct LevelCheckPlaces {
    LevelCheckResult result;
    std::vector<FailedRule> failed; // in the order of result.failed

    bool passes() const { return result.passes(); }
    // Every marked cell of every failed rule (a cell lies under one rule at most).
    std::size_t markedCells() const;
};

// Whether the rule fails because of items the level holds too many (or too few of, for the
// "?" places), so that pointing at their cells helps: more than 10 goals, more than 10
// phoenix fields, more than 15 opponents, fewer "?" places than random donuts and more than
// one Nubo. A rule that fails for a missing item points nowhere.
bool ruleCountsItems(LevelRule rule);

// CheckLevel of the level, and for each failed rule that counts items the cells of every
// item it counts: every goal when there are more than 10, every Nubo when there are more
// than one, every "?" place when there are fewer than the random donuts. The store is only
// read. Throws std::out_of_range for a level outside the store.
LevelCheckPlaces checkLevelPlaces(const LevelStore& store, int level);
// The same for a level whose CheckLevel result is at hand (CheckLevels of many levels): the
// cells are looked for only where a rule that counts items failed.
LevelCheckPlaces checkPlacesOf(const LevelStore& store, int level, LevelCheckResult result);

// The report's line of the rule without its leading " - ".
std::string_view levelRuleText(LevelRule rule);

// "column C, row R".
std::string cellPlaceText(CellPlace place);

// One line for a designer who draws while the check follows: "This level is ok!", or the
// failed rules in the report's words, each with the number of its marked cells, separated by
// "; ", e.g. "No more than 15 opponents! (16 marked); You need at least one donut!".
std::string levelCheckSummary(const LevelCheckPlaces& places);

} // namespace brakkel
