#pragma once

// What every command of levelset-tool shares: its entry in the command table, the parsed
// command line, the exit statuses and the checks of the options that several commands take.
// Each command group lives in a file of its own and lists its commands (commands()).
#include "files/SafeSave.h"
#include "final/FinalLevelsetReader.h"
#include "tools/ToolWorkFile.h"

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brakkel::tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // a check or a verification failed
constexpr int kExitError = 2;  // usage error, or a file that cannot be read or written

inline constexpr const char* kProgram = "levelset-tool";

// A ToolError that also points to the command's help.
class UsageError : public ToolError {
public:
    UsageError(const std::string& command, const std::string& message);
};

struct OptionEntry {
    const char* shortName; // nullptr when there is none
    const char* longName;
    const char* valueName; // nullptr for a switch
    const char* text;
    const char* defaultValue = nullptr;
};

inline const OptionEntry kHelp{"h", "help", nullptr, "Shows this help."};
inline const OptionEntry kColumns{nullptr, "columns", "N",
                                  "Column count (instead of header line 12)."};
inline const OptionEntry kRows{nullptr, "rows", "N", "Row count (instead of header line 13)."};
inline const OptionEntry kOutput{"o", "output", "FILE", "The file to write."};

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
    // The command's name, for messages.
    const std::string& command() const { return command_; }
    // The program's own argument vector, for handing the command over to another program.
    char** programArgv() const { return programArgv_; }

private:
    friend Arguments parseArguments(const Command&, std::vector<std::string>, char**);
    std::map<std::string, std::string> values_;
    std::map<std::string, int> given_;
    std::vector<std::string> files_;
    std::string command_;
    char** programArgv_ = nullptr;
};

struct Command {
    const char* name;
    const char* arguments; // the positional part of the usage line
    const char* brief;     // one line in the program's help
    const char* summary;
    std::vector<OptionEntry> options; // besides --help
    int (*run)(const Arguments&);
};

// Parses a command's arguments (everything after the command's name).
Arguments parseArguments(const Command& command, std::vector<std::string> args, char** programArgv);

// --- checks shared by the commands ----------------------------------------------------------

// The option's value as an integer within lo..hi; a UsageError otherwise.
int intOption(const Arguments& args, const std::string& name, int lo, int hi);
// The same, or nothing when the option is not given.
std::optional<int> optionalInt(const Arguments& args, const std::string& name, int lo, int hi);
// The one work file a command takes.
const std::string& onlyFile(const Arguments& args);
// The value of an option the command cannot do without.
std::string requiredValue(const Arguments& args, const std::string& name);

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

// Each work file with the header's geometry and every level it holds, read at once
// (eachAtOnce).
std::vector<LoadedWorkFile> loadAllWhole(const std::vector<std::string>& files);

// The one work file, read with --columns, --rows and --levels over its header; with
// throughLevel, only up to that level; cellsRead hears of the cells as they are read (see
// loadWorkFile).
LoadedWorkFile loadFromOptions(const Arguments& args, int throughLevel = 0,
                               const CellLinesRead& cellsRead = {});
// The levels a command works on: --levels N picks 1..N and --all every level of the file;
// without either, levels 1 to the current level of the header, the levels build ships.
int levelsToCover(const LoadedWorkFile& work, const Arguments& args);
// Opens the file and checks its size against the largest its kind allows (a work file's
// from its header and --columns, --rows, --levels; a single level file's), without reading
// it: a command that hands over to the drawing program refuses what cannot be read (a FIFO,
// a device, a file too large) before that program starts. A ToolError naming the file.
void checkReadable(const Arguments& args, const std::string& file, bool singleLevel = false);
// The header's cell size put into the loaded store, for drawing.
void takeCellSize(LoadedWorkFile& work);

// The editor's texts end their lines with CR LF or CR alone; a terminal wants LF.
std::string withNewlines(std::string_view text);
// Everything printed that comes from a file or the command line is escaped (store/Escape.h):
// a Windows-1252 text (a level name, a header line) for the terminal,
std::string shown(std::string_view ansi);
// and a file name or an argument, taken as the bytes given.
std::string shownFile(std::string_view name);

// Writes the file through a SafeSave, like every file the editor writes: write(file) hands
// the bytes to it. A failure is a ToolError naming the file. Every file the tool writes is
// an output beside its inputs: a symbolic link in the last part of its name is refused,
// never written through (SafeSave::Links::Refuse).
void writeFileWith(const std::string& path, const std::function<void(SafeSave&)>& write);
void writeFile(const std::string& path, std::string_view bytes);

// The command groups, each in its own file.
std::vector<Command> checkCommands();     // info, check
std::vector<Command> finalCommands();     // build, verify
std::vector<Command> renderCommands();    // render
std::vector<Command> compareCommands();   // diff, textconv, merge
std::vector<Command> normalizeCommands(); // normalize
std::vector<Command> reviewCommands();    // review
std::vector<Command> unpackCommands();    // unpack

// --- final levelsets read back (UnpackCommand) -------------------------------------------------

// Whether the file is a final levelset by its name (".LEV" or ".L08", in either case).
bool isFinalLevelsetFile(const std::string& path);
// The final levelset at path; a ToolError naming it when it cannot be read as one.
ReadBackLevelset readFinalLevelsetFile(const std::string& path);
// "final levelset, 16-bit, 3 levels of 30 x 24"
std::string finalLevelsetSummary(const FinalLevelsetLayout& levelset);

} // namespace brakkel::tool
