// levelset-tool: the editor's checks, final levelset writer, checksum and canvas drawing on
// the command line, for designers and build pipelines that do not open the editor.
#include "tools/ToolWorkFile.h"

#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "checksum/QXRTNoAccess.h"
#include "final/FinalLevelset.h"
#include "final/LevelCheck.h"
#include "store/Ansi.h"
#include "store/Convert.h"
#include "store/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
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

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The bytes the file system knows the path by.
std::string fileSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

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

struct Command {
    const char* name;
    const char* arguments; // the positional part of the usage line
    const char* brief;     // one line in the program's help
    const char* summary;
    // Adds the command's options to the parser.
    std::function<void(QCommandLineParser&)> options;
    std::function<int(const QCommandLineParser&)> run;
};

const QCommandLineOption kColumns(QStringLiteral("columns"),
                                  "Column count (instead of header line 12).", "N");
const QCommandLineOption kRows(QStringLiteral("rows"), "Row count (instead of header line 13).",
                               "N");
const QCommandLineOption kOutput(QStringList{"o", "output"}, "The file to write.", "FILE");

void addGeometryOptions(QCommandLineParser& parser, const char* levelsText) {
    parser.addOption(kColumns);
    parser.addOption(kRows);
    parser.addOption(QCommandLineOption(QStringLiteral("levels"), levelsText, "N"));
}

std::string currentCommand;

int intOption(const QCommandLineParser& parser, const QString& name, int lo, int hi) {
    const QString text = parser.value(name);
    const std::optional<int32_t> value = parseInt(utf8(text));
    if (!value || *value < lo || *value > hi)
        throw UsageError(currentCommand, "--" + utf8(name) + " must be an integer from " +
                                             std::to_string(lo) + " to " + std::to_string(hi) +
                                             ", not '" + utf8(text) + "'");
    return *value;
}

std::optional<int> optionalInt(const QCommandLineParser& parser, const QString& name, int lo,
                               int hi) {
    if (!parser.isSet(name))
        return std::nullopt;
    return intOption(parser, name, lo, hi);
}

QString onlyFile(const QCommandLineParser& parser) {
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        throw UsageError(currentCommand, files.isEmpty() ? "no work file given"
                                                         : "one work file expected, not " +
                                                               std::to_string(files.size()));
    return files.front();
}

QString requiredValue(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name) || parser.value(name).isEmpty())
        throw UsageError(currentCommand, "--" + utf8(name) + " is required");
    return parser.value(name);
}

LoadedWorkFile loadFromOptions(const QCommandLineParser& parser) {
    const QString file = onlyFile(parser);
    GeometryOverrides overrides;
    overrides.columns = optionalInt(parser, "columns", 1, 100);
    overrides.rows = optionalInt(parser, "rows", 1, 100);
    overrides.levels = optionalInt(parser, "levels", 1, kLevelLimit);
    return loadWorkFile(fileSystemPath(file), utf8(file), overrides);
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

std::string headerText(const WorkFileHeaderLine& line) {
    return ansiToUtf8(line.text);
}

// --- info ---------------------------------------------------------------------------------

int runInfo(const QCommandLineParser& parser) {
    const LoadedWorkFile work = loadFromOptions(parser);
    const WorkFileHeaderFields& h = work.header;
    const int cellWidth = work.headerValue(h.cellWidth, "cell width", 1, 50);
    const int cellHeight = work.headerValue(h.cellHeight, "cell height", 1, 50);
    const LevelStore& store = *work.store;

    std::cout << "file: " << work.displayName << '\n'
              << "cell size: " << cellWidth << " x " << cellHeight << '\n'
              << "grid: " << store.columnCount << " columns x " << store.rowCount << " rows\n"
              << "levels: " << work.levelsRead << " (current level " << headerText(h.currentLevel)
              << ")\n"
              << "name length: " << headerText(h.nameLength) << '\n'
              << "version: " << headerText(h.version) << '\n';
    for (int level = 1; level <= work.levelsChosen; ++level) {
        const LevelCheckResult result = CheckLevel(store, level);
        std::cout << level << " \"" << ansiToUtf8(store.levelName(level)) << "\""
                  << "  donuts " << result.donuts << ", goals " << result.goals << ", phoenix "
                  << result.phoenixes << ", ? " << result.questionPlaces << ", opponents "
                  << result.opponents << ", heroes " << result.heroes << ": "
                  << (result.passes() ? "ok" : failedRules(result)) << '\n';
    }
    return kExitOk;
}

// --- check --------------------------------------------------------------------------------

int runCheck(const QCommandLineParser& parser) {
    const LoadedWorkFile work = loadFromOptions(parser);
    const LevelStore& store = *work.store;
    std::vector<int> failing;
    for (int level = 1; level <= work.levelsChosen; ++level) {
        const LevelCheckResult result = CheckLevel(store, level);
        if (result.passes())
            continue;
        failing.push_back(level);
        std::cout << "Level " << level << ":\n"
                  << withNewlines(levelCheckReport(result, store.levelName(level))) << "\n\n";
    }
    if (failing.empty()) {
        std::cout << work.displayName << ": levels 1.." << work.levelsChosen << " are ok\n";
        return kExitOk;
    }
    std::cout << work.displayName << ": " << failing.size() << " of levels 1.." << work.levelsChosen
              << " fail: ";
    for (std::size_t i = 0; i < failing.size(); ++i)
        std::cout << (i ? ", " : "") << failing[i];
    std::cout << '\n';
    return kExitFailed;
}

// --- build --------------------------------------------------------------------------------

int runBuild(const QCommandLineParser& parser) {
    const QString output = requiredValue(parser, "output");
    const std::optional<int> nameLength = optionalInt(parser, "name-length", 1, 50);
    std::optional<std::string> version;
    if (parser.isSet("version")) {
        version = utf8(parser.value("version"));
        if (!parseInt(*version))
            throw UsageError(currentCommand,
                             std::string("--version: ") + ConvertError(*version).what());
    }
    const LoadedWorkFile work = loadFromOptions(parser);

    FinalLevelsetInput input = FinalLevelsetInput::fromStore(
        *work.store,
        // As the editor writes it: levels 1 to the current level.
        parser.isSet("levels") ? work.levelsChosen
                               : work.headerValue(work.header.currentLevel, "current level", 1,
                                                  work.levelsRead, "--levels"));
    input.nameLength = nameLength.value_or(20);
    input.unitWidth = parser.isSet("8bit") ? 1 : 2;
    input.withLevelInfo = !parser.isSet("no-level-info");
    input.versionText = version ? *version : work.versionText();

    if (const auto warning = finalLevelsetLimitMessage(input)) {
        std::cout << withNewlines(warning->text) << '\n';
        return kExitFailed;
    }
    const std::vector<int> failing = failingLevels(*work.store, input.levelCount);
    if (!failing.empty()) {
        std::cout << withNewlines(failingLevelsMessage(failing).text) << '\n';
        return kExitFailed;
    }

    const std::string shownPath = withDefaultExtension(utf8(output), input.unitWidth);
    try {
        writeFinalLevelset(input, withDefaultExtension(fileSystemPath(output), input.unitWidth));
    } catch (const EditorError& error) {
        throw ToolError(shownPath + ": " + withNewlines(error.what()));
    }
    std::cout << shownPath << ": levels 1.." << input.levelCount << " written ("
              << (input.unitWidth == 1 ? "8" : "16") << "-bit, "
              << (input.withLevelInfo ? "with" : "without") << " level info, version "
              << input.versionText << ")\n";
    return kExitOk;
}

// --- verify -------------------------------------------------------------------------------

int runVerify(const QCommandLineParser& parser) {
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        throw UsageError(currentCommand, "no levelset given");
    int exitCode = kExitOk;
    for (const QString& file : files) {
        const int8_t status = verifyFinalLevelset(fileSystemPath(file));
        const std::string name = utf8(file);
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

int runRender(const QCommandLineParser& parser) {
    const QString output = requiredValue(parser, "output");
    if (!parser.isSet("level"))
        throw UsageError(currentCommand, "--level is required");
    const QString grid = parser.value("grid");
    if (grid != "none" && grid != "small" && grid != "big")
        throw UsageError(currentCommand,
                         "--grid must be none, small or big, not '" + utf8(grid) + "'");
    LoadedWorkFile work = loadFromOptions(parser);
    const int level = intOption(parser, "level", 1, work.levelsRead);

    LevelStore& store = *work.store;
    store.cellWidth = work.headerValue(work.header.cellWidth, "cell width", 1, 50);
    store.cellHeight = work.headerValue(work.header.cellHeight, "cell height", 1, 50);

    FrameOptions options;
    options.level = level;
    options.smallGrid = grid == "small";
    options.bigGrid = grid == "big";
    options.cellNumbers = parser.isSet("numbers");
    const QImage image = renderLevel(store, options, Artwork::load());

    // Written beside the target and renamed, like every file the editor writes.
    QSaveFile file(output);
    QImageWriter writer(&file, "png");
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit())
        throw ToolError(
            utf8(output) + ": " +
            utf8(file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString()));
    std::cout << utf8(output) << ": level " << level << ", " << image.width() << " x "
              << image.height() << " pixels\n";
    return kExitOk;
}

// --- the commands -------------------------------------------------------------------------

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"info", "FILE.LED", "Geometry, counts and rule check of every level",
         "The work file's geometry, then one line per level: its name, the counts of donuts, "
         "goals, phoenix fields, \"?\" places, opponents and heroes, and \"ok\" or the failed "
         "rules.",
         [](QCommandLineParser& p) { addGeometryOptions(p, "List levels 1..N only."); }, runInfo},
        {"check", "FILE.LED", "The level rules; exit status 1 when a level fails",
         "Applies the level rules to levels 1..N (all levels by default) and prints the "
         "editor's report for every failing level. Exit status 1 when a level fails.",
         [](QCommandLineParser& p) { addGeometryOptions(p, "Check levels 1..N only."); }, runCheck},
        {"build", "FILE.LED -o OUT.LEV", "Write the final levelset the game loads",
         "Writes the final levelset as the editor does: levels 1 to the current level of the "
         "header, 16-bit with level info, 20 characters per name, the version of the work "
         "file's last line. Nothing is written while a level fails its rules (exit status 1).",
         [](QCommandLineParser& p) {
             addGeometryOptions(p, "Write levels 1..N (default: 1 to the current level).");
             p.addOption(kOutput);
             p.addOption(QCommandLineOption(QStringLiteral("version"),
                                            "Version number (default: the file's last line).",
                                            "V"));
             p.addOption(QCommandLineOption(QStringLiteral("name-length"),
                                            "Characters per level name, 1..50 (default 20).", "L"));
             p.addOption(QCommandLineOption(
                 QStringLiteral("8bit"),
                 "One byte per number; a name without extension gets \".L08\"."));
             p.addOption(QCommandLineOption(QStringLiteral("no-level-info"),
                                            "Leave out the header, names and level values."));
         },
         runBuild},
        {"verify", "FILE...", "Check final levelsets' checksums",
         "Checks each final levelset's checksum under the key of its own file name, as the "
         "game does. Exit status 1 when a file fails, 2 when one cannot be read.",
         [](QCommandLineParser&) {}, runVerify},
        {"render", "FILE.LED --level N -o OUT.PNG", "Draw a level into a PNG file",
         "Draws a level as the editor's canvas shows it, at the header's cell size, into a "
         "PNG file. Needs no display.",
         [](QCommandLineParser& p) {
             addGeometryOptions(p, "Number of levels of the file (instead of header line 16).");
             p.addOption(QCommandLineOption(QStringLiteral("level"), "The level to draw.", "N"));
             p.addOption(kOutput);
             p.addOption(QCommandLineOption(QStringLiteral("grid"),
                                            "Grid marks: none, small or big.", "none|small|big",
                                            "small"));
             p.addOption(
                 QCommandLineOption(QStringLiteral("numbers"), "Write each cell's value over it."));
         },
         runRender},
    };
    return list;
}

const Command* findCommand(const QString& name) {
    for (const Command& command : commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

std::string programHelp() {
    std::string text = std::string("Usage: ") + kProgram + " COMMAND [options] [files]\n\n" +
                       "Checks, builds, verifies and renders Brakkel levelsets without the "
                       "editor,\nwith the editor's own code: what it writes is byte for byte "
                       "what the editor writes.\n\nCommands:\n";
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
            "Exit status: 0 success, 1 a check or verification failed, 2 a usage error or a\n"
            "file that cannot be read or written.\n\n" +
            "'" + kProgram + " help COMMAND' or '" + kProgram +
            " COMMAND --help' shows a command's options.\n";
    return text;
}

// Breaks a text into lines of at most width characters at blanks.
std::string wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t lineLength = 0;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n';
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

void setUpParser(QCommandLineParser& parser, const Command& command) {
    parser.setApplicationDescription(QString::fromStdString(wrapped(command.summary, 78)));
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}, "Shows this help."));
    command.options(parser);
    parser.addPositionalArgument("files", "", command.arguments);
}

std::string commandHelp(const Command& command) {
    QCommandLineParser parser;
    setUpParser(parser, command);
    std::string text = utf8(parser.helpText());
    // Qt's usage line names the binary's path; show the program and the command instead.
    const std::size_t firstLineEnd = text.find('\n');
    text.replace(0, firstLineEnd,
                 std::string("Usage: ") + kProgram + " " + command.name + " [options] " +
                     command.arguments);
    // The positional argument is described by the usage line already.
    const std::size_t arguments = text.find("\nArguments:");
    if (arguments != std::string::npos)
        text.erase(arguments);
    return text + "\n";
}

int runProgram(const QStringList& args) {
    if (args.size() < 2)
        throw UsageError("", "no command given");
    const QString first = args.at(1);
    if (first == "help" || first == "--help" || first == "-h") {
        if (args.size() == 2) {
            std::cout << programHelp();
            return kExitOk;
        }
        const Command* command = findCommand(args.at(2));
        if (!command || args.size() > 3)
            throw UsageError("", "help: no such command '" + utf8(args.at(2)) + "'");
        std::cout << commandHelp(*command);
        return kExitOk;
    }
    const Command* command = findCommand(first);
    if (!command)
        throw UsageError("", "no such command '" + utf8(first) + "'");
    currentCommand = command->name;

    QCommandLineParser parser;
    setUpParser(parser, *command);
    QStringList commandArgs = args.mid(2);
    commandArgs.prepend(args.at(0));
    if (!parser.parse(commandArgs))
        throw UsageError(currentCommand, utf8(parser.errorText()));
    if (parser.isSet("help")) {
        std::cout << commandHelp(*command);
        return kExitOk;
    }
    return command->run(parser);
}

QtMessageHandler qtMessageHandler = nullptr;

// Where no login session set one up (a build server, a container), Qt notes on start-up that
// it picked a runtime folder of its own. The drawing uses none, and pipelines read standard
// error as the tool's own messages, so that one note is left out; every other goes through.
void withoutRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (qtMessageHandler)
        qtMessageHandler(type, context, message);
    else
        std::cerr << utf8(qFormatLogMessage(type, context, message)) << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    // Only render draws; it needs the GUI module's fonts and paint engine but never a
    // window, so it runs on the offscreen platform unless the caller chose one.
    const bool drawing = argc > 1 && std::string_view(argv[1]) == "render";
    std::unique_ptr<QCoreApplication> app;
    if (drawing) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qtMessageHandler = qInstallMessageHandler(withoutRuntimeFolderNote);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    int exitCode = kExitError;
    try {
        exitCode = runProgram(app->arguments());
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << error.what() << '\n';
        exitCode = kExitError;
    }
    std::cout.flush();
    return exitCode;
}
