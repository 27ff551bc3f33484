#include "tools/ToolCommand.h"

#include "files/BoundedRead.h"
#include "files/SingleLevelFile.h"
#include "files/WorkFile.h"
#include "store/Ansi.h"
#include "store/Convert.h"
#include "store/Errors.h"
#include "store/Escape.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <algorithm>

namespace brakkel::tool {

// With an empty command both the prefix and the help hint name the program alone. For review the
// text starts "levelset-tool review: " and ends "Try 'levelset-tool help review'."
UsageError::UsageError(const std::string& command, const std::string& message)
    : ToolError(std::string(kProgram) + (command.empty() ? "" : " " + command) + ": " + message +
                "\nTry '" + kProgram + " help" + (command.empty() ? "" : " " + command) + "'.") {}

// Builds a CLI11 parser from the command's option table, lets it fill the result, then sorts out
// what it left over. CLI11's own errors are caught and rethrown as a UsageError, with argument
// text escaped, so callers see one kind of failure.
Arguments parseArguments(const Command& command, std::vector<std::string> args,
                         char** programArgv) {
    CLI::App app;
    app.set_help_flag(); // the help is this program's own, in the same words for every command
    // Unknown words are collected in remaining() instead of ending the parse, and the loop over
    // them below words the error for an unknown option.
    app.allow_extras();
    app.positionals_at_end(false);

    Arguments parsed;
    parsed.command_ = command.name;
    parsed.programArgv_ = programArgv;
    std::vector<OptionEntry> entries{kHelp};
    entries.insert(entries.end(), command.options.begin(), command.options.end());
    std::vector<std::pair<std::string, CLI::Option*>> added;
    for (const OptionEntry& entry : entries) {
        const std::string names =
            (entry.shortName ? std::string("-") + entry.shortName + "," : "") + "--" +
            entry.longName;
        CLI::Option* option = nullptr;
        if (entry.valueName) {
            // CLI11 keeps a reference to this string and writes to it during the parse. That works
            // because a std::map does not move its entries when more are added; a container that
            // relocates them would leave the reference dangling.
            std::string& value = parsed.values_[entry.longName];
            if (entry.defaultValue)
                value = entry.defaultValue;
            // TakeLast makes a repeated option legal, with the last value winning. Refusing extra
            // arguments keeps the word after the value from being taken as a second value.
            option = app.add_option(names, value)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                         ->allow_extra_args(false);
        } else {
            option = app.add_flag(names)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
        added.emplace_back(entry.longName, option);
    }
    app.add_option("files", parsed.files_);

    // "--" ends the options: what follows is files, also a name that starts with "-".
    std::vector<std::string> afterOptions;
    // Cut off before the parse so that CLI11 never sees these words. With "-o out -- -a.led" it
    // gets only "-o out", and "-a.led" is added to the files afterwards.
    if (const auto end = std::find(args.begin(), args.end(), "--"); end != args.end()) {
        afterOptions.assign(end + 1, args.end());
        args.erase(end, args.end());
    }
    // CLI11 reads its arguments from the back.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::ArgumentMismatch& error) {
        // The only mismatch these options allow: a value missing at the end ("--levels: ...").
        const std::string text = error.what();
        throw UsageError(parsed.command_, "Missing value after '" +
                                              escapeText(text.substr(0, text.find(':'))) + "'.");
    } catch (const CLI::ParseError& error) {
        throw UsageError(parsed.command_, escapeText(error.what()));
    }
    for (const std::string& extra : app.remaining()) {
        // A lone "-" counts as a file. For the message, the leading dashes and anything from "="
        // on are dropped, so "--foo=3" is reported as foo; a word made only of dashes is kept as
        // it is.
        if (extra.size() > 1 && extra.front() == '-') {
            const std::size_t start = extra.find_first_not_of('-');
            std::string name = start == std::string::npos ? extra : extra.substr(start);
            name = name.substr(0, name.find('='));
            throw UsageError(parsed.command_, "Unknown option '" + escapeText(name) + "'.");
        }
        parsed.files_.push_back(extra);
    }
    parsed.files_.insert(parsed.files_.end(), afterOptions.begin(), afterOptions.end());
    // Only options found on the command line are entered here. A default fills values_ but not
    // given_, which is how isSet tells a given value from a default one.
    for (const auto& [name, option] : added)
        if (option->count() > 0)
            parsed.given_[name] = static_cast<int>(option->count());
    return parsed;
}

// Both bounds are allowed values. Text that does not parse and a number out of range give the same
// message, which quotes the text as it was given.
int intOption(const Arguments& args, const std::string& name, int lo, int hi) {
    const std::string text = args.value(name);
    const std::optional<int32_t> value = parseInt(text);
    if (!value || *value < lo || *value > hi)
        throw UsageError(args.command(), "--" + name + " must be an integer from " +
                                             std::to_string(lo) + " to " + std::to_string(hi) +
                                             ", not '" + escapeText(text) + "'");
    return *value;
}

std::optional<int> optionalInt(const Arguments& args, const std::string& name, int lo, int hi) {
    if (!args.isSet(name))
        return std::nullopt;
    return intOption(args, name, lo, hi);
}

// The reference points into args and is valid only as long as args is.
const std::string& onlyFile(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.size() != 1)
        throw UsageError(args.command(), files.empty() ? "no work file given"
                                                       : "one work file expected, not " +
                                                             std::to_string(files.size()));
    return files.front();
}

// A default does not satisfy this, since isSet looks only at the command line, and neither does an
// option given with an empty value.
std::string requiredValue(const Arguments& args, const std::string& name) {
    if (!args.isSet(name) || args.value(name).empty())
        throw UsageError(args.command(), "--" + name + " is required");
    return args.value(name);
}

std::vector<LoadedWorkFile> loadAllWhole(const std::vector<std::string>& files) {
    return eachAtOnce(files, [](const std::string& file) {
        return loadWorkFile(file, shownFile(file), WorkFileGridOverrides{}, 0, FileReading::Mapped);
    });
}

LoadedWorkFile loadFromOptions(const Arguments& args, int throughLevel,
                               const CellLinesRead& cellsRead) {
    const std::string& file = onlyFile(args);
    WorkFileGridOverrides overrides;
    overrides.columns = optionalInt(args, "columns", 1, kMaxColumns);
    overrides.rows = optionalInt(args, "rows", 1, kMaxRows);
    overrides.levels = optionalInt(args, "levels", 1, kLevelLimit);
    return loadWorkFile(file, shownFile(file), overrides, throughLevel, FileReading::Mapped,
                        cellsRead);
}

int levelsToCover(const LoadedWorkFile& work, const Arguments& args) {
    if (args.isSet("levels") && args.isSet("all"))
        throw UsageError(args.command(), "--all and --levels exclude each other");
    if (args.isSet("levels"))
        return work.levelsChosen;
    if (args.isSet("all"))
        return work.levelsRead;
    // The header's current level is checked against the levels actually read, so the result stays
    // within what the store was loaded with.
    return work.headerValue(work.header.currentLevel, "current level", 1, work.levelsRead,
                            "--levels");
}

void checkReadable(const Arguments& args, const std::string& file, bool singleLevel) {
    // Here 0 stands for an option that was not given, which no given value can be because the
    // ranges start at 1. A command without these options passes zeros throughout.
    const WorkFileGrid atLeast{optionalInt(args, "columns", 1, kMaxColumns).value_or(0),
                               optionalInt(args, "rows", 1, kMaxRows).value_or(0),
                               optionalInt(args, "levels", 1, kLevelLimit).value_or(0)};
    try {
        const ReadableFile opened(file);
        opened.checkSize(singleLevel ? kLargestSingleLevelFile
                                     : WorkFileSizeLimit(opened, atLeast));
    } catch (const InOutError& error) {
        throw ToolError(shownFile(file) + ": " + error.what());
    }
}

void takeCellSize(LoadedWorkFile& work) {
    work.store->cellWidth = work.headerValue(work.header.cellWidth, "cell width", 1, 50);
    work.store->cellHeight = work.headerValue(work.header.cellHeight, "cell height", 1, 50);
}

// A CR LF pair becomes one line feed and a CR alone becomes one too: "a\r\nb\rc" gives three
// lines. A line feed on its own is copied unchanged.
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

namespace {
// Most names are plain printable ASCII, the same in both encodings and nothing to escape,
// and info prints one per level: those skip the converter.
bool plainAscii(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed or not: signed they are below 0x20, unsigned
    // they are above 0x7F. A backslash must take the escaping route, or a literal one could not be
    // told from an escape.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
}
} // namespace

std::string shown(std::string_view ansi) {
    return plainAscii(ansi) ? std::string(ansi) : escapeAnsiText(ansi);
}

std::string shownFile(std::string_view name) {
    return plainAscii(name) ? std::string(name) : escapeText(name);
}

// If write throws, commit is not reached. An EditorError from opening, writing or committing is
// turned into a ToolError with the path in front.
void writeFileWith(const std::string& path, const std::function<void(SafeSave&)>& write) {
    try {
        SafeSave file(path, {}, SafeSave::Links::Refuse);
        write(file);
        file.commit();
    } catch (const EditorError& error) {
        throw ToolError(shownFile(path) + ": " + error.what());
    }
}

void writeFile(const std::string& path, std::string_view bytes) {
    writeFileWith(path, [&](SafeSave& file) { file.write(bytes); });
}

} // namespace brakkel::tool
