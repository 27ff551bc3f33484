/*
 * Finds where in a level the failed rules lie, so that a display can mark the cells and a summary
 * can count them. The rule check's result comes first, either computed here or handed in by the
 * caller. Each failed rule that counts items is then tied to one foreground kind, and a single
 * pass over the level's cells files every matching cell under its rule. The text functions at the
 * end turn that outcome into words and do not look at the store.
 */
#include "final/CheckPlaces.h"

#include <array>
#include <stdexcept>

namespace brakkel {

namespace {

// The rules always read cells in units of 100, whatever the display uses (as CheckLevel).
constexpr int32_t kUnit = 100;

// The foreground kind whose cells a rule that counts items points at; 0 for the others.
int32_t kindOfRule(const LevelCheckResult& result, LevelRule rule) {
    switch (rule) {
    case LevelRule::TooManyGoals:
        return 4;
    case LevelRule::TooManyPhoenixes:
        return 5;
    case LevelRule::FewerPlacesThanRandomDonuts:
        return 6;
    case LevelRule::TooManyOpponents:
        return 7;
    case LevelRule::NotOneNubo:
        // No Nubo at all lies nowhere; two or more all stand where the one should.
        return result.heroes > 1 ? 10 : 0;
    default:
        return 0;
    }
}

} // namespace

std::size_t LevelCheckPlaces::markedCells() const {
    std::size_t count = 0;
    for (const FailedRule& rule : failed)
        count += rule.cells.size();
    return count;
}

// Answers from the rule alone: NotOneNubo gives true even for a level without a Nubo, where
// kindOfRule gives 0 and no cells are listed.
bool ruleCountsItems(LevelRule rule) {
    switch (rule) {
    case LevelRule::TooManyGoals:
    case LevelRule::TooManyPhoenixes:
    case LevelRule::TooManyOpponents:
    case LevelRule::FewerPlacesThanRandomDonuts:
    case LevelRule::NotOneNubo:
        return true;
    default:
        return false;
    }
}

LevelCheckPlaces checkLevelPlaces(const LevelStore& store, int level) {
    return checkPlacesOf(store, level, CheckLevel(store, level));
}

LevelCheckPlaces checkPlacesOf(const LevelStore& store, int level, LevelCheckResult result) {
    if (level < 1 || level > store.maxLevels())
        throw std::out_of_range("level out of range");
    LevelCheckPlaces places;
    // The parameter is empty or unspecified after the move, so everything below reads
    // places.result.
    places.result = std::move(result);

    // Which failed rule, if any, each kind 0..10 points at.
    constexpr int kNoRule = -1;
    // Holds indexes into places.failed, not rule values, so the scan reaches a cell's rule without
    // searching.
    std::array<int, 11> ruleOfKind;
    ruleOfKind.fill(kNoRule);
    bool anyCells = false;
    places.failed.reserve(places.result.failed.size());
    for (LevelRule rule : places.result.failed) {
        const int32_t kind = kindOfRule(places.result, rule);
        if (kind != 0) {
            // The size before the push_back below is the index this rule is about to take.
            ruleOfKind[static_cast<std::size_t>(kind)] = static_cast<int>(places.failed.size());
            anyCells = true;
        }
        places.failed.push_back(FailedRule{rule, {}});
    }
    // Without a rule to point at, the walk over the grid is spared; the failed rules are still
    // returned, with empty lists.
    if (!anyCells)
        return places;

    // The counts are known: every rule's list is sized once.
    for (FailedRule& failed : places.failed) {
        switch (kindOfRule(places.result, failed.rule)) {
        case 4:
            failed.cells.reserve(static_cast<std::size_t>(places.result.goals));
            break;
        case 5:
            failed.cells.reserve(static_cast<std::size_t>(places.result.phoenixes));
            break;
        case 6:
            failed.cells.reserve(static_cast<std::size_t>(places.result.questionPlaces));
            break;
        case 7:
            failed.cells.reserve(static_cast<std::size_t>(places.result.opponents));
            break;
        case 10:
            failed.cells.reserve(static_cast<std::size_t>(places.result.heroes));
            break;
        default:
            break;
        }
    }

    // The levels lie one below another in levelField, so a level's row is found by adding its
    // base.
    const int base = store.levelBase(level);
    for (int row = 0; row < store.rowCount; ++row) {
        for (int column = 0; column < store.columnCount; ++column) {
            const int32_t cell = store.levelField(column, base + row);
            // Kinds 4 to 10 are the only ones a rule points at.
            if (static_cast<uint32_t>(cell) - uint32_t{4 * kUnit} >= uint32_t{7 * kUnit})
                continue;
            // The division drops the last two digits: 725 gives kind 7.
            const int rule = ruleOfKind[static_cast<std::size_t>(cell / kUnit)];
            if (rule != kNoRule)
                places.failed[static_cast<std::size_t>(rule)].cells.push_back({column, row});
        }
    }
    return places;
}

std::string_view levelRuleText(LevelRule rule) {
    std::string_view line = levelRuleLine(rule);
    // Moves only the start of the view; no text is copied.
    line.remove_prefix(line.find_first_not_of(" -"));
    return line;
}

std::string cellPlaceText(CellPlace place) {
    return "column " + std::to_string(place.column) + ", row " + std::to_string(place.row);
}

std::string levelCheckSummary(const LevelCheckPlaces& places) {
    if (places.passes())
        return "This level is ok!";
    std::string summary;
    for (const FailedRule& failed : places.failed) {
        if (!summary.empty())
            summary += "; ";
        summary += levelRuleText(failed.rule);
        if (!failed.cells.empty())
            summary += " (" + std::to_string(failed.cells.size()) + " marked)";
    }
    return summary;
}

} // namespace brakkel
