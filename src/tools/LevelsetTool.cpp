// levelset-tool: the editor's checks, final levelset writer, checksum and canvas drawing on
// the command line, for designers and build pipelines that do not open the editor.
//
// Build pipelines run it over many files, so every command but render starts as a plain
// C++ program: no GUI toolkit is loaded. render runs in the drawing program (tools/Drawing.h),
// which is this same program with the canvas code linked in.
#include "tools/Drawing.h"
#include "tools/ToolWorkFile.h"

#include "checksum/QXRTNoAccess.h"
#include "compare/LevelsetDiff.h"
#include "compare/LevelsetText.h"
#include "compare/ThreeWayMerge.h"
#include "compare/WorkFileMerge.h"
#include "files/SafeSave.h"
#include "final/FinalLevelset.h"
#include "final/LevelCheck.h"
#include "store/Ansi.h"
#include "store/Convert.h"
#include "store/Errors.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace brakkel;
using namespace brakkel::tool;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // a check or a verification failed
constexpr int kExitError = 2;  // usage error, or a file that cannot be read or written

constexpr const char* kProgram = "levelset-tool";

// A ToolError that also points to the command's help.
class UsageError : public ToolError {
public:
    UsageError(const std::string& command, const std::string& message)
        : ToolError(std::string(kProgram) + (command.empty() ? "" : " " + command) + ": " +
                    message + "\nTry '" + kProgram + " help" +
                    (command.empty() ? "" : " " + command) + "'.") {}
};

// The editor's texts end their lines with CR LF or CR alone; a terminal wants LF.
std::string withNewlines(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// --- options ------------------------------------------------------------------------------

struct OptionEntry {
    const char* shortName; // nullptr when there is none
    const char* longName;
    const char* valueName; // nullptr for a switch
    const char* text;
    const char* defaultValue = nullptr;
};

const OptionEntry kHelp{"h", "help", nullptr, "Shows this help."};
const OptionEntry kColumns{nullptr, "columns", "N", "Column count (instead of header line 12)."};
const OptionEntry kRows{nullptr, "rows", "N", "Row count (instead of header line 13)."};
const OptionEntry kOutput{"o", "output", "FILE", "The file to write."};

struct Command;

// What the command line said. File names and values are the bytes as given: a name the
// file system holds in another encoding than UTF-8 still names that file.
class Arguments {
public:
    bool isSet(const std::string& name) const { return given_.count(name) > 0; }
    // The value given last, or the option's default.
    std::string value(const std::string& name) const {
        const auto it = values_.find(name);
        return it == values_.end() ? std::string() : it->second;
    }
    const std::vector<std::string>& files() const { return files_; }

private:
    friend Arguments parseArguments(const Command&, std::vector<std::string>);
    std::map<std::string, std::string> values_;
    std::map<std::string, int> given_;
    std::vector<std::string> files_;
};

struct Command {
    const char* name;
    const char* arguments; // the positional part of the usage line
    const char* brief;     // one line in the program's help
    const char* summary;
    std::vector<OptionEntry> options; // besides --help
    int (*run)(const Arguments&);
};

std::string currentCommand;
char** programArgv = nullptr;

// Parses a command's arguments (everything after the command's name).
Arguments parseArguments(const Command& command, std::vector<std::string> args) {
    CLI::App app;
    app.set_help_flag(); // the help is this program's own, in the same words for every command
    app.allow_extras();
    app.positionals_at_end(false);

    Arguments parsed;
    std::vector<OptionEntry> entries{kHelp};
    entries.insert(entries.end(), command.options.begin(), command.options.end());
    std::vector<std::pair<std::string, CLI::Option*>> added;
    for (const OptionEntry& entry : entries) {
        const std::string names =
            (entry.shortName ? std::string("-") + entry.shortName + "," : "") + "--" +
            entry.longName;
        CLI::Option* option = nullptr;
        if (entry.valueName) {
            std::string& value = parsed.values_[entry.longName];
            if (entry.defaultValue)
                value = entry.defaultValue;
            option = app.add_option(names, value)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                         ->allow_extra_args(false);
        } else {
            option = app.add_flag(names)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
        added.emplace_back(entry.longName, option);
    }
    app.add_option("files", parsed.files_);

    // CLI11 reads its arguments from the back.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::ArgumentMismatch& error) {
        // The only mismatch these options allow: a value missing at the end ("--levels: ...").
        const std::string text = error.what();
        throw UsageError(currentCommand,
                         "Missing value after '" + text.substr(0, text.find(':')) + "'.");
    } catch (const CLI::ParseError& error) {
        throw UsageError(currentCommand, error.what());
    }
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra.front() == '-') {
            std::string name = extra.substr(extra.find_first_not_of('-'));
            name = name.substr(0, name.find('='));
            throw UsageError(currentCommand, "Unknown option '" + name + "'.");
        }
        parsed.files_.push_back(extra);
    }
    for (const auto& [name, option] : added)
        if (option->count() > 0)
            parsed.given_[name] = static_cast<int>(option->count());
    return parsed;
}

int intOption(const Arguments& args, const std::string& name, int lo, int hi) {
    const std::string text = args.value(name);
    const std::optional<int32_t> value = parseInt(text);
    if (!value || *value < lo || *value > hi)
        throw UsageError(currentCommand, "--" + name + " must be an integer from " +
                                             std::to_string(lo) + " to " + std::to_string(hi) +
                                             ", not '" + text + "'");
    return *value;
}

std::optional<int> optionalInt(const Arguments& args, const std::string& name, int lo, int hi) {
    if (!args.isSet(name))
        return std::nullopt;
    return intOption(args, name, lo, hi);
}

const std::string& onlyFile(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.size() != 1)
        throw UsageError(currentCommand, files.empty() ? "no work file given"
                                                       : "one work file expected, not " +
                                                             std::to_string(files.size()));
    return files.front();
}

std::string requiredValue(const Arguments& args, const std::string& name) {
    if (!args.isSet(name) || args.value(name).empty())
        throw UsageError(currentCommand, "--" + name + " is required");
    return args.value(name);
}

LoadedWorkFile loadFromOptions(const Arguments& args) {
    const std::string& file = onlyFile(args);
    GeometryOverrides overrides;
    overrides.columns = optionalInt(args, "columns", 1, kMaxColumns);
    overrides.rows = optionalInt(args, "rows", 1, kMaxRows);
    overrides.levels = optionalInt(args, "levels", 1, kLevelLimit);
    return loadWorkFile(file, file, overrides);
}

// The levels a command works on: --levels N picks 1..N and --all every level of the file;
// without either, levels 1 to the current level of the header, the levels build ships.
int levelsToCover(const LoadedWorkFile& work, const Arguments& args) {
    if (args.isSet("levels") && args.isSet("all"))
        throw UsageError(currentCommand, "--all and --levels exclude each other");
    if (args.isSet("levels"))
        return work.levelsChosen;
    if (args.isSet("all"))
        return work.levelsRead;
    return work.headerValue(work.header.currentLevel, "current level", 1, work.levelsRead,
                            "--levels");
}

// The failed rules as one text: "You need at least one donut!; You need exactly one Nubo!".
std::string failedRules(const LevelCheckResult& result) {
    std::string text;
    for (LevelRule rule : result.failed) {
        std::string_view line = levelRuleLine(rule);
        if (line.starts_with(" - "))
            line.remove_prefix(3);
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}

// A Windows-1252 text for the terminal. Most names are plain ASCII, the same in both, and
// info prints one per level: those skip the converter.
std::string shown(std::string_view ansi) {
    if (std::all_of(ansi.begin(), ansi.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::string(ansi);
    return ansiToUtf8(ansi);
}

std::string headerText(const WorkFileHeaderLine& line) {
    return shown(line.text);
}

// --- info ---------------------------------------------------------------------------------

int runInfo(const Arguments& args) {
    const LoadedWorkFile work = loadFromOptions(args);
    const WorkFileHeaderFields& h = work.header;
    const int cellWidth = work.headerValue(h.cellWidth, "cell width", 1, 50);
    const int cellHeight = work.headerValue(h.cellHeight, "cell height", 1, 50);
    const int levels = levelsToCover(work, args);
    const LevelStore& store = *work.store;

    std::cout << "file: " << work.displayName << '\n'
              << "cell size: " << cellWidth << " x " << cellHeight << '\n'
              << "grid: " << store.columnCount << " columns x " << store.rowCount << " rows\n"
              << "levels: " << work.levelsRead << " (current level " << headerText(h.currentLevel)
              << ")\n"
              << "name length: " << headerText(h.nameLength) << '\n'
              << "version: " << headerText(h.version) << '\n';
    const std::vector<LevelCheckResult> results = CheckLevels(store, levels);
    for (int level = 1; level <= levels; ++level) {
        const LevelCheckResult& result = results[static_cast<std::size_t>(level - 1)];
        std::cout << level << " \"" << shown(store.levelName(level)) << "\""
                  << "  donuts " << result.donuts << ", goals " << result.goals << ", phoenix "
                  << result.phoenixes << ", ? " << result.questionPlaces << ", opponents "
                  << result.opponents << ", heroes " << result.heroes << ": "
                  << (result.passes() ? "ok" : failedRules(result)) << '\n';
    }
    return kExitOk;
}

// --- check --------------------------------------------------------------------------------

int runCheck(const Arguments& args) {
    const LoadedWorkFile work = loadFromOptions(args);
    const int levels = levelsToCover(work, args);
    const LevelStore& store = *work.store;
    std::vector<int> failing;
    const std::vector<LevelCheckResult> results = CheckLevels(store, levels);
    for (int level = 1; level <= levels; ++level) {
        const LevelCheckResult& result = results[static_cast<std::size_t>(level - 1)];
        if (result.passes())
            continue;
        failing.push_back(level);
        std::cout << "Level " << level << ":\n"
                  << withNewlines(levelCheckReport(result, store.levelName(level))) << "\n\n";
    }
    if (failing.empty()) {
        std::cout << work.displayName << ": levels 1.." << levels << " are ok\n";
        return kExitOk;
    }
    std::cout << work.displayName << ": " << failing.size() << " of levels 1.." << levels
              << " fail: ";
    for (std::size_t i = 0; i < failing.size(); ++i)
        std::cout << (i ? ", " : "") << failing[i];
    std::cout << '\n';
    return kExitFailed;
}

// --- build --------------------------------------------------------------------------------

int runBuild(const Arguments& args) {
    const std::string output = requiredValue(args, "output");
    const std::optional<int> nameLength = optionalInt(args, "name-length", 1, 50);
    std::optional<std::string> version;
    if (args.isSet("version")) {
        version = args.value("version");
        if (!parseInt(*version))
            throw UsageError(currentCommand,
                             std::string("--version: ") + ConvertError(*version).what());
    }
    const LoadedWorkFile work = loadFromOptions(args);

    // As the editor writes it: levels 1 to the current level.
    FinalLevelsetInput input =
        FinalLevelsetInput::fromStore(*work.store, levelsToCover(work, args));
    input.nameLength = nameLength.value_or(20);
    input.unitWidth = args.isSet("8bit") ? 1 : 2;
    input.withLevelInfo = !args.isSet("no-level-info");
    input.versionText = version ? *version : work.versionText();

    // What the editor asks before it writes, told here as a note: a set built from a file
    // saved on level 1 holds level 1 alone. --levels picks the range on purpose.
    if (!args.isSet("levels")) {
        const std::vector<int> leftOut =
            levelsLeftOut(*work.store, input.levelCount, work.levelsRead);
        if (!leftOut.empty())
            std::cerr << work.displayName
                      << ": note: " << levelsLeftOutText(*work.store, leftOut, input.levelCount)
                      << '\n';
    }

    if (const auto warning = finalLevelsetLimitMessage(input)) {
        std::cout << withNewlines(warning->text) << '\n';
        return kExitFailed;
    }
    const std::vector<int> failing = failingLevels(*work.store, input.levelCount);
    if (!failing.empty()) {
        std::cout << withNewlines(failingLevelsMessage(failing).text) << '\n';
        return kExitFailed;
    }

    // The name is written exactly as given, and its key taken from it as the editor
    // would take it from the same name.
    const std::string path = withDefaultExtension(output, input.unitWidth);
    try {
        writeFinalLevelset(input, path);
    } catch (const EditorError& error) {
        throw ToolError(path + ": " + withNewlines(error.what()));
    }
    std::cout << path << ": levels 1.." << input.levelCount << " written ("
              << (input.unitWidth == 1 ? "8" : "16") << "-bit, "
              << (input.withLevelInfo ? "with" : "without") << " level info, version "
              << input.versionText << ")\n";
    return kExitOk;
}

// --- verify -------------------------------------------------------------------------------

int runVerify(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.empty())
        throw UsageError(currentCommand, "no levelset given");
    int exitCode = kExitOk;
    for (const std::string& name : files) {
        const int8_t status = verifyFinalLevelset(name);
        switch (status) {
        case TQXRTNoAccess::kStatusMatch:
            std::cout << name << ": ok\n";
            break;
        case TQXRTNoAccess::kStatusMismatch:
            std::cout << name << ": checksum mismatch\n";
            exitCode = std::max(exitCode, kExitFailed);
            break;
        case TQXRTNoAccess::kStatusNothingSummed:
            std::cout << name << ": nothing to check (status 98)\n";
            exitCode = std::max(exitCode, kExitFailed);
            break;
        default:
            std::cout.flush();
            std::cerr << name << ": cannot be read (status " << int(status) << ")\n";
            exitCode = kExitError;
            break;
        }
    }
    return exitCode;
}

// --- render -------------------------------------------------------------------------------

// A single level file (.SLV, in either letter case) holds one level and no cell size.
// Writes path beside the target and renames it into place, like every file the editor
// writes: write(file) hands the bytes to the SafeSave.
template <typename Write> void writeFileWith(const std::string& path, const Write& write) {
    try {
        SafeSave file(path);
        write(file);
        file.commit();
    } catch (const EditorError& error) {
        throw ToolError(path + ": " + error.what());
    }
}

void writeFile(const std::string& path, std::string_view bytes) {
    writeFileWith(path, [&](SafeSave& file) { file.write(bytes); });
}

bool isSingleLevelFile(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".slv";
}

int runRender(const Arguments& args) {
    if (!drawingLinked())
        startDrawingProgram(programArgv);

    const std::string output = requiredValue(args, "output");
    const std::string grid = args.value("grid");
    if (grid != "none" && grid != "small" && grid != "big")
        throw UsageError(currentCommand, "--grid must be none, small or big, not '" + grid + "'");
    const std::optional<int> size = optionalInt(args, "size", 1, 4096);

    std::unique_ptr<LevelStore> store;
    int level = 1;
    if (isSingleLevelFile(onlyFile(args))) {
        // Drawn at the editor's default cell size; its one level is level 1.
        if (args.isSet("level"))
            level = intOption(args, "level", 1, 1);
        store = loadSingleLevelFile(onlyFile(args), onlyFile(args));
    } else {
        if (!args.isSet("level"))
            throw UsageError(currentCommand, "--level is required");
        LoadedWorkFile work = loadFromOptions(args);
        level = intOption(args, "level", 1, work.levelsRead);
        store = std::move(work.store);
        store->cellWidth = work.headerValue(work.header.cellWidth, "cell width", 1, 50);
        store->cellHeight = work.headerValue(work.header.cellHeight, "cell height", 1, 50);
    }

    DrawOptions options;
    options.level = level;
    options.smallGrid = grid == "small";
    options.bigGrid = grid == "big";
    options.cellNumbers = args.isSet("numbers");
    options.fitInto = size.value_or(0);
    const Drawing drawing = drawLevel(*store, options);

    writeFile(output, drawing.png);
    std::cout << output << ": level " << level << ", " << drawing.width << " x " << drawing.height
              << " pixels\n";
    return kExitOk;
}

// --- diff, textconv, merge -----------------------------------------------------------------

// A work file for comparing: the header's geometry, every level of the file.
LoadedWorkFile loadWhole(const std::string& file) {
    return loadWorkFile(file, file, GeometryOverrides{});
}

// read(file) for each file at once, one thread each: reading and parsing is most of a
// comparison's time. The results come in the order given; a failure is reported for the
// first failing file in that order.
template <typename Read> auto eachAtOnce(const std::vector<std::string>& files, const Read& read) {
    using Result = std::invoke_result_t<Read, const std::string&>;
    std::vector<std::future<Result>> rest;
    for (std::size_t i = 1; i < files.size(); ++i)
        rest.push_back(std::async(std::launch::async, read, std::cref(files[i])));
    std::vector<Result> results;
    std::exception_ptr failure;
    try {
        results.push_back(read(files.front()));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<Result>& result : rest) {
        try {
            results.push_back(result.get());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

std::vector<LoadedWorkFile> loadAllWhole(const std::vector<std::string>& files) {
    return eachAtOnce(files, loadWhole);
}

int runDiff(const Arguments& args) {
    if (args.isSet("image") && !drawingLinked())
        startDrawingProgram(programArgv);
    const std::vector<std::string>& files = args.files();
    if (files.size() != 2)
        throw UsageError(currentCommand,
                         "two work files expected, not " + std::to_string(files.size()));
    const std::string image = args.isSet("image") ? requiredValue(args, "image") : "";
    std::vector<LoadedWorkFile> both = loadAllWhole(files);
    LoadedWorkFile& before = both[0];
    LoadedWorkFile& after = both[1];

    const LevelsetDiff diff = diffLevelsets(*before.store, *after.store);
    std::cout << (args.isSet("stat") ? diffStat(diff) : diffReport(diff));
    if (!image.empty()) {
        if (diff.levels.empty()) {
            std::cout << image << ": not written, no level changed\n";
        } else {
            for (LoadedWorkFile* work : {&before, &after}) {
                work->store->cellWidth =
                    work->headerValue(work->header.cellWidth, "cell width", 1, 50);
                work->store->cellHeight =
                    work->headerValue(work->header.cellHeight, "cell height", 1, 50);
            }
            int drawn = 0;
            const Drawing drawing = drawDiff(*before.store, *after.store, diff, drawn);
            writeFile(image, drawing.png);
            std::cout << image << ": " << drawn << " of " << diff.levels.size()
                      << " changed levels, before and after, " << drawing.width << " x "
                      << drawing.height << " pixels\n";
        }
    }
    return diff.identical() ? kExitOk : kExitFailed;
}

int runTextconv(const Arguments& args) {
    const std::string& file = onlyFile(args);
    WorkFileReading reading(file, file, GeometryOverrides{});
    // The text straight from the lines, without a level store. Every line is read before the
    // first byte goes out: a file that fails prints its error and nothing else.
    const LevelsetTextPieces text = reading.readLevels([&](LineReader& lines) {
        return levelsetTextFromLines(lines, reading.columns, reading.rows,
                                     reading.loaded.levelsRead);
    });
    std::cout.flush();
    for (const std::string_view piece : text.pieces())
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    std::fflush(stdout);
    return kExitOk;
}

// The three files as their readers see them, read at once; nothing when one cannot be read.
std::optional<std::vector<TextFile>> readAll(const std::vector<std::string>& files) {
    try {
        return eachAtOnce(files, [](const std::string& file) { return TextFile::read(file); });
    } catch (const EditorError&) {
        return std::nullopt;
    }
}

// Merges the three work files and writes the result to output; returns the conflicts.
std::vector<Conflict> mergeWorkFiles(const std::vector<std::string>& files,
                                     const std::string& output) {
    // Three well-formed files of one grid, nearly all a merge ever meets, are merged from
    // their text; anything else is read whole, which says what is wrong with it.
    if (const std::optional<std::vector<TextFile>> texts = readAll(files)) {
        const std::string_view ours = (*texts)[1].text();
        const std::string_view theirs = (*texts)[2].text();
        if (std::optional<WorkFileTextMerge> merged =
                mergeWorkFileTexts((*texts)[0].text(), ours, theirs)) {
            writeFileWith(output, [&](SafeSave& file) {
                for (const WorkFileTextMerge::Piece& piece : merged->pieces)
                    file.write(merged->piece(piece, ours, theirs));
            });
            return std::move(merged->conflicts);
        }
    }

    std::vector<LoadedWorkFile> versions = loadAllWhole(files);
    const LoadedWorkFile& base = versions[0];
    LoadedWorkFile& ours = versions[1];
    const LoadedWorkFile& theirs = versions[2];
    std::vector<Conflict> conflicts;
    try {
        conflicts = mergeLevelsets(*base.store, *ours.store, *theirs.store);
    } catch (const MergeRefused& refused) {
        throw ToolError(std::string(kProgram) + " merge: not merged: " + refused.what());
    }
    // As the editor writes it, with ours' header and version line.
    try {
        SaveWorkFile(output, ours.headerLines, *ours.store, ours.levelsRead,
                     ours.header.version.text);
    } catch (const EditorError& error) {
        throw ToolError(output + ": " + error.what());
    }
    return conflicts;
}

int runMerge(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.size() != 3)
        throw UsageError(currentCommand, "three work files expected (BASE OURS THEIRS), not " +
                                             std::to_string(files.size()));
    const std::string output = args.isSet("output") ? requiredValue(args, "output") : files[1];
    // Under git the output is a temporary file; --name is the levelset's own.
    const std::string shownName = args.isSet("name") ? requiredValue(args, "name") : output;
    const std::string conflictsFile = shownName + ".conflicts";

    const std::vector<Conflict> conflicts = mergeWorkFiles(files, output);
    if (conflicts.empty())
        return kExitOk;

    std::string text;
    for (const Conflict& conflict : conflicts)
        text += conflictLine(conflict) + "\n";
    writeFile(conflictsFile, text);
    std::cout.flush();
    std::cerr << text << shownName << ": " << conflicts.size()
              << (conflicts.size() == 1 ? " conflict" : " conflicts") << ", ours kept; listed in "
              << conflictsFile << '\n';
    return kExitFailed;
}

// --- the commands -------------------------------------------------------------------------

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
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
         "when a level fails.",
         {kColumns,
          kRows,
          {nullptr, "levels", "N", "Check levels 1..N only (instead of header line 16)."},
          {nullptr, "all", nullptr, "Check every level of the file."}},
         runCheck},
        {"build",
         "FILE.LED -o OUT.LEV",
         "Write the final levelset the game loads",
         "Writes the final levelset as the editor does: levels 1 to the current level of the "
         "header, 16-bit with level info, 20 characters per name, the version of the work "
         "file's last line. Nothing is written while a level fails its rules (exit status 1).",
         {kColumns,
          kRows,
          {nullptr, "levels", "N", "Write levels 1..N (default: 1 to the current level)."},
          kOutput,
          {nullptr, "version", "V", "Version number (default: the file's last line)."},
          {nullptr, "name-length", "L", "Characters per level name, 1..50 (default 20)."},
          {nullptr, "8bit", nullptr,
           "One byte per number; a name without extension gets \".L08\"."},
          {nullptr, "no-level-info", nullptr, "Leave out the header, names and level values."}},
         runBuild},
        {"verify",
         "FILE...",
         "Check final levelsets' checksums",
         "Checks each final levelset's checksum under the key of its own file name, as the "
         "game does. Exit status 1 when a file fails, 2 when one cannot be read.",
         {},
         runVerify},
        {"render",
         "FILE.LED --level N -o OUT.PNG",
         "Draw a level into a PNG file",
         "Draws a level as the editor's canvas shows it, at the header's cell size, into a "
         "PNG file. Needs no display. A single level file (.SLV) is drawn at 15 x 15 pixels "
         "per cell and needs no --level.",
         {kColumns,
          kRows,
          {nullptr, "levels", "N", "Number of levels of the file (instead of header line 16)."},
          {nullptr, "level", "N", "The level to draw."},
          kOutput,
          {nullptr, "grid", "none|small|big", "Grid marks: none, small or big (default small).",
           "small"},
          {nullptr, "numbers", nullptr, "Write each cell's value over it."},
          {nullptr, "size", "N",
           "Scale the drawing to fit N x N pixels, keeping its proportions (a thumbnail)."}},
         runRender},
        {"diff",
         "A.LED B.LED",
         "What changed between two levelsets",
         "Compares two work files level by level and prints what changed: names, values under "
         "the names of the editor window's settings, and cells in the palette's item names "
         "(\"level 7, column 12, row 3: ladder → donut in front of a ladder\"; columns and rows "
         "count from 0). Files of different grids or level counts are compared where they "
         "overlap, after a line that says so. Exit status 0 the same, 1 they differ, 2 trouble.",
         {{nullptr, "stat", nullptr, "One line per changed level with its counts."},
          {nullptr, "image", "OUT.PNG",
           "Also draw every changed level before and after, changed cells framed."}},
         runDiff},
        {"textconv",
         "FILE.LED",
         "A levelset as readable text, for git diff",
         "Prints the work file as text: per level a line with its number and name, its named "
         "values, then one text row per grid row with one character per cell (the table is in "
         "the README; \"?\" for an unknown value, listed below the rows).",
         {},
         runTextconv},
        {"merge",
         "BASE OURS THEIRS",
         "Three-way merge, as git's merge driver",
         "Merges the changes from BASE to THEIRS into OURS by level, name, value and cell, and "
         "writes the result as the editor writes a work file (header from OURS) to OURS or "
         "-o OUT. Different changes to the same cell, name or value are conflicts: OURS is "
         "kept, every conflict is printed on standard error and written to OUT.conflicts, and "
         "the exit status is 1. Levels are matched by position; files of different grids or "
         "level counts are not merged (exit status 2). As git's merge driver: "
         "merge %O %A %B --name %P.",
         {kOutput,
          {nullptr, "name", "PATH",
           "The levelset's own name (git's %P): conflicts go to PATH.conflicts."}},
         runMerge},
    };
    return list;
}

const Command* findCommand(const std::string& name) {
    for (const Command& command : commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

std::string programHelp() {
    std::string text = std::string("Usage: ") + kProgram + " COMMAND [options] [files]\n\n" +
                       "Checks, builds, verifies, renders, compares and merges Brakkel levelsets\n"
                       "without the editor, with the editor's own code: what it writes is byte\n"
                       "for byte what the editor writes.\n\nCommands:\n";
    for (const Command& command : commands()) {
        std::string usage = std::string(command.name) + " " + command.arguments;
        usage.resize(std::max<std::size_t>(usage.size() + 2, 38), ' ');
        text += "  " + usage + command.brief + "\n";
    }
    std::string help = "help [COMMAND]";
    help.resize(38, ' ');
    text += "  " + help + "This text, or a command's options\n\n" +
            "Geometry comes from the work file's header (lines 10-13, 15, 16, 40; the version\n"
            "is its last line); --columns, --rows and --levels override it.\n\n"
            "Exit status: 0 success, 1 a check or verification failed (diff: the levelsets\n"
            "differ; merge: conflicts), 2 a usage error or a file that cannot be read or\n"
            "written.\n\n" +
            "'" + kProgram + " help COMMAND' or '" + kProgram +
            " COMMAND --help' shows a command's options; '" + kProgram +
            " --version' the version.\n";
    return text;
}

// Breaks a text into lines of at most width characters at blanks; every line after the
// first starts with indent.
std::string wrapped(std::string_view text, std::size_t width, const std::string& indent = {}) {
    std::string out;
    std::size_t lineLength = 0;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n' + indent;
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    return out;
}

std::string commandHelp(const Command& command) {
    std::string text = std::string("Usage: ") + kProgram + " " + command.name + " [options] " +
                       command.arguments + "\n" + wrapped(command.summary, 78) + "\n\nOptions:\n";
    std::vector<OptionEntry> entries{kHelp};
    entries.insert(entries.end(), command.options.begin(), command.options.end());
    std::vector<std::string> names;
    std::size_t widest = 0;
    for (const OptionEntry& entry : entries) {
        std::string name = entry.shortName ? std::string("-") + entry.shortName + ", " : "";
        name += std::string("--") + entry.longName;
        if (entry.valueName)
            name += std::string(" <") + entry.valueName + ">";
        widest = std::max(widest, name.size());
        names.push_back(std::move(name));
    }
    const std::size_t column = 2 + widest + 2;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string line = "  " + names[i];
        line.resize(column, ' ');
        text += line + wrapped(entries[i].text, 79 - column, std::string(column, ' ')) + "\n";
    }
    return text;
}

int runProgram(int argc, char** argv) {
    if (argc < 2)
        throw UsageError("", "no command given");
    const std::string first = argv[1];
    if (first == "help" || first == "--help" || first == "-h") {
        if (argc == 2) {
            std::cout << programHelp();
            return kExitOk;
        }
        const Command* command = findCommand(argv[2]);
        if (!command || argc > 3)
            throw UsageError("", "help: no such command '" + std::string(argv[2]) + "'");
        std::cout << commandHelp(*command);
        return kExitOk;
    }
    if (first == "--version" && argc == 2) {
        std::cout << kProgram << ' ' << BRAKKEL_VERSION << '\n';
        return kExitOk;
    }
    const Command* command = findCommand(first);
    if (!command)
        throw UsageError("", "no such command '" + first + "'");
    currentCommand = command->name;

    const Arguments args =
        parseArguments(*command, std::vector<std::string>(argv + 2, argv + argc));
    if (args.isSet("help")) {
        std::cout << commandHelp(*command);
        return kExitOk;
    }
    return command->run(args);
}

} // namespace

int main(int argc, char* argv[]) {
    programArgv = argv;
    int exitCode = kExitError;
    try {
        exitCode = runProgram(argc, argv);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << error.what() << '\n';
        exitCode = kExitError;
    }
    std::cout.flush();
    return exitCode;
}
