// info and check: the level rules over a work file.
#include "tools/ToolCommand.h"

#include "files/RecoveryFile.h"
#include "final/CheckPlaces.h"
#include "final/LevelCheck.h"
#include "store/Errors.h"
#include "store/Escape.h"
#include "tools/CheckFormats.h"

#include <iostream>

namespace brakkel::tool {

namespace {

// The failed rules as one text: "You need at least one donut!; You need exactly one Nubo!".
std::string failedRules(const LevelCheckResult& result) {
    std::string text;
    for (LevelRule rule : result.failed) {
        std::string_view line = levelRuleLine(rule);
        // The line comes with a list dash for the multi-line report, which would look wrong inside
        // a run of rules. Only the view is shortened, not the text it points to.
        if (line.starts_with(" - "))
            line.remove_prefix(3);
        // An empty text marks the first rule, so the separator goes between rules and not before
        // the first. With no failed rule the result is an empty string.
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}

// The header line is printed as text and not parsed, so a line that holds no number can still be
// shown.
std::string headerText(const WorkFileHeaderLine& line) {
    return shown(line.text);
}

// Serves both kinds of file, the work file and the final levelset. Levels count from 1 and the
// results from 0, so level 1 is results[0]; CheckLevels has to give one result per level, in level
// order.
void printLevels(const LevelStore& store, int levels) {
    const std::vector<LevelCheckResult> results = CheckLevels(store, levels);
    for (int level = 1; level <= levels; ++level) {
        const LevelCheckResult& result = results[static_cast<std::size_t>(level - 1)];
        std::cout << level << " \"" << shown(store.levelName(level)) << "\""
                  << "  donuts " << result.donuts << ", goals " << result.goals << ", phoenix "
                  << result.phoenixes << ", ? " << result.questionPlaces << ", opponents "
                  << result.opponents << ", heroes " << result.heroes << ": "
                  << (result.passes() ? "ok" : failedRules(result)) << '\n';
    }
}

// A final levelset: what it carries, and whether its checksum fits its name.
int finalLevelsetInfo(const Arguments& args) {
    const std::string& file = onlyFile(args);
    const ReadBackLevelset levelset = readFinalLevelsetFile(file);
    std::cout << "file: " << shownFile(file) << '\n'
              << "kind: " << finalLevelsetSummary(levelset) << '\n'
              << "grid: " << levelset.columns << " columns x " << levelset.rows << " rows\n"
              << "levels: " << levelset.levelCount << '\n'
              << "name length: " << levelset.nameLength << '\n'
              << "version: " << levelset.version << '\n'
              << "checksum: "
              << (levelset.checksumMatches
                      ? "matches its file name"
                      : "does not match its file name (renamed or changed since it was written)")
              << '\n';
    printLevels(levelset.store, levelset.levelCount);
    return kExitOk;
}

// The lines a kept copy (recovery, last work, replaced or declined work) adds about itself.
void printKeptLines(const std::string& path) {
    RecoveredPlace place;
    try {
        // These lines are an extra to the report. When the record cannot be read, the EditorError
        // is dropped and the rest of info goes on; other exceptions still reach the caller.
        place = recoveredPlace(path);
    } catch (const EditorError&) {
        return;
    }
    // A file without a record prints nothing here. Past this point single fields may still be
    // absent, so the reason, the file name and the time each have a text of their own for that
    // case.
    if (!place.recorded)
        return;
    std::cout << "kept: "
              << (place.reason == KeptReason::Unknown ? std::string("(not recorded)")
                                                      : std::string(keptReasonText(place.reason)))
              << '\n'
              << "work file: "
              << (place.workFileName.empty() ? std::string("(none)")
                                             : escapeText(place.workFileName))
              << '\n'
              << "level the designer was on: " << place.level << '\n'
              << "work last changed: "
              << (place.lastChanged ? workTimeText(*place.lastChanged) : "(not recorded)") << '\n';
}

int runInfo(const Arguments& args) {
    // Asked first, because a final levelset takes a different reader; everything below expects a
    // work file.
    if (isFinalLevelsetFile(onlyFile(args)))
        return finalLevelsetInfo(args);
    const LoadedWorkFile work = loadFromOptions(args);
    const WorkFileHeaderFields& h = work.header;
    // The cell sizes and the number of levels to list are settled before any output, so an error
    // thrown while working them out is not preceded by part of a report.
    const int cellWidth = work.headerValue(h.cellWidth, "cell width", 1, 50);
    const int cellHeight = work.headerValue(h.cellHeight, "cell height", 1, 50);
    const int levels = levelsToCover(work, args);
    const LevelStore& store = *work.store;

    // The "levels" line tells how many levels were read from the file, while the list at the end
    // covers only the number that levelsToCover gave, which can be smaller.
    std::cout << "file: " << work.displayName << '\n'
              << "cell size: " << cellWidth << " x " << cellHeight << '\n'
              << "grid: " << store.columnCount << " columns x " << store.rowCount << " rows\n"
              << "levels: " << work.levelsRead << " (current level " << headerText(h.currentLevel)
              << ")\n"
              << "name length: " << headerText(h.nameLength) << '\n'
              << "version: " << headerText(h.version) << '\n';
    printKeptLines(onlyFile(args));
    printLevels(store, levels);
    // Failed rules do not change the status of info; a script that needs a failing status has to
    // use check.
    return kExitOk;
}

int runCheck(const Arguments& args) {
    const std::string formatName = args.isSet("format") ? args.value("format") : "text";
    const std::optional<CheckFormat> format = checkFormatNamed(formatName);
    if (!format)
        throw UsageError(args.command(), "--format: '" + shown(formatName) +
                                             "' is none of text, json, github, junit");
    // The levels are counted by the threads that read them, while their cells are at hand.
    LevelCountsWhileReading counts;
    const LoadedWorkFile work =
        loadFromOptions(args, 0, [&counts](const CellRun& cells) { counts.add(cells); });
    const int levels = levelsToCover(work, args);
    const LevelStore& store = *work.store;
    CheckRun run;
    run.displayName = work.displayName;
    run.levels = levels;
    run.where = args.isSet("where");
    std::vector<LevelCheckResult> results = counts.results(store, levels);
    run.results.reserve(results.size());
    for (int level = 1; level <= levels; ++level)
        run.results.push_back(
            {level, store.levelName(level),
             checkPlacesOf(store, level, std::move(results[static_cast<std::size_t>(level - 1)]))});
    std::cout << checkOutput(run, *format);
    for (const CheckedLevel& checked : run.results)
        if (!checked.places.passes())
            return kExitFailed;
    return kExitOk;
}

} // namespace

// Ties each command's help to the function that runs it. The option names are the same strings the
// handlers pass to isSet and value, so "format" and "where" have to be renamed in both places. An
// option with a text in third place, such as "format", is read with value; "where" has nullptr
// there and is only asked whether it is set.
std::vector<Command> checkCommands() {
    return {
        {"info",
         "FILE.LED",
         "Geometry, counts and rule check of every level",
         "The work file's geometry, then one line per level: its name, the counts of donuts, "
         "goals, phoenix fields, \"?\" places, opponents and heroes, and \"ok\" or the failed "
         "rules. Lists levels 1 to the current level of the header, the levels build writes.",
         {kColumns,
          kRows,
          {nullptr, "levels", "N", "List levels 1..N only (instead of header line 16)."},
          {nullptr, "all", nullptr, "List every level of the file."}},
         runInfo},
        {"check",
         "FILE.LED",
         "The level rules; exit status 1 when a level fails",
         "Applies the level rules to levels 1 to the current level of the header, the levels "
         "build writes, and prints the editor's report for every failing level. Exit status 1 "
         "when a level fails. --format json gives every level with its failed rules and their "
         "cells, github one workflow annotation per failed rule, junit one test case per "
         "level.",
         {kColumns,
          kRows,
          {nullptr, "levels", "N", "Check levels 1..N only (instead of header line 16)."},
          {nullptr, "all", nullptr, "Check every level of the file."},
          {nullptr, "format", "text|json|github|junit", "How to print the result (default text)."},
          {nullptr, "where", nullptr,
           "Text: under each failed rule that counts items, their cells (at most 20)."}},
         runCheck},
    };
}

} // namespace brakkel::tool
