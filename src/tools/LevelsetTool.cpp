// levelset-tool: the editor's checks, final levelset writer, checksum and canvas drawing on
// the command line, for designers and build pipelines that do not open the editor.
//
// Build pipelines run it over many files, so every command but render starts as a plain
// C++ program: no GUI toolkit is loaded. render runs in the drawing program (tools/Drawing.h),
// which is this same program with the canvas code linked in; review has it draw its pictures
// (tools/ReviewPictures.h).
//
// This file holds the command table, the help and main; each command group lives in a file
// of its own (CheckCommands, FinalCommands, RenderCommand, CompareCommands, UnpackCommand).
#include "tools/Drawing.h"
#include "tools/ReviewPictures.h"
#include "tools/ToolCommand.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace brakkel::tool;

namespace {

const std::vector<Command>& commands() {
    static const std::vector<Command> list = [] {
        std::vector<Command> all;
        for (std::vector<Command> (*group)() :
             {checkCommands, finalCommands, renderCommands, compareCommands, normalizeCommands,
              reviewCommands, unpackCommands}) {
            std::vector<Command> commands = group();
            all.insert(all.end(), commands.begin(), commands.end());
        }
        return all;
    }();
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
            throw UsageError("", "help: no such command '" + shownFile(argv[2]) + "'");
        std::cout << commandHelp(*command);
        return kExitOk;
    }
    // The drawing program, started by a review to draw its pictures (tools/ReviewPictures.h).
    if (first == kDrawReviewPictures && argc == 2 && drawingLinked())
        return drawReviewPictures();
    if (first == "--version" && argc == 2) {
        std::cout << kProgram << ' ' << BRAKKEL_VERSION << '\n';
        return kExitOk;
    }
    const Command* command = findCommand(first);
    if (!command)
        throw UsageError("", "no such command '" + shownFile(first) + "'");

    const Arguments args =
        parseArguments(*command, std::vector<std::string>(argv + 2, argv + argc), argv);
    if (args.isSet("help")) {
        std::cout << commandHelp(*command);
        return kExitOk;
    }
    return command->run(args);
}

// Large input files are mapped (FileReading::Mapped). Should another program cut one short
// while it is read, the system raises SIGBUS at the first byte past its new end: that is a
// file that cannot be read, said as such, exit status 2. A write under way at that moment
// leaves its temporary file behind; the file it was to replace stays as it was.
// Several reading threads may meet the cut at once: the first says so and ends the process,
// the others wait for that (ending it themselves could cut the message off).
extern "C" void onInputCutShort(int) {
    static constexpr char kMessage[] = "an input file was cut short while it was read\n";
    static std::atomic_flag said = ATOMIC_FLAG_INIT;
    if (said.test_and_set())
        for (;;)
            ::pause();
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(kExitError);
}

} // namespace

int main(int argc, char* argv[]) {
    struct sigaction busError {};
    busError.sa_handler = onInputCutShort;
    ::sigaction(SIGBUS, &busError, nullptr);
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
