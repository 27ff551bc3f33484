// build and verify: the final levelset the game loads.
#include "tools/ToolCommand.h"

#include "checksum/QXRTNoAccess.h"
#include "final/FinalLevelset.h"
#include "final/LevelCheck.h"
#include "store/Convert.h"
#include "store/Errors.h"
#include "store/Escape.h"

#include <algorithm>
#include <iostream>
#include <sys/stat.h>

namespace brakkel::tool {

namespace {

int runBuild(const Arguments& args) {
    const std::string output = requiredValue(args, "output");
    const std::optional<int> nameLength = optionalInt(args, "name-length", 1, 50);
    std::optional<std::string> version;
    if (args.isSet("version")) {
        version = args.value("version");
        if (!parseInt(*version))
            throw UsageError(args.command(), std::string("--version: ") +
                                                 ConvertError(escapeText(*version)).what());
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

    // The name is written exactly as given, and its key taken from it as the editor
    // would take it from the same name. The limits and the level rules are checked on the
    // way; what they say comes first.
    const std::string path = withDefaultExtension(output, input.unitWidth);
    std::optional<FinalLevelsetMessage> refusal;
    try {
        refusal = writeCheckedFinalLevelset(input, path, SafeSave::Links::Refuse);
    } catch (const EditorError& error) {
        throw ToolError(shownFile(path) + ": " + withNewlines(error.what()));
    }
    if (refusal) {
        std::cout << withNewlines(refusal->text) << '\n';
        return kExitFailed;
    }
    std::cout << shownFile(path) << ": levels 1.." << input.levelCount << " written ("
              << (input.unitWidth == 1 ? "8" : "16") << "-bit, "
              << (input.withLevelInfo ? "with" : "without") << " level info, version "
              << shownFile(input.versionText) << ")\n";
    return kExitOk;
}

// Why verify read no bytes of a file that is there: a FIFO, a device or too large a file.
std::optional<std::string> refusedUnread(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        return InOutError::notRegularFile().what();
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > kLargestFinalLevelset)
        return InOutError::tooLarge(size, kLargestFinalLevelset).what();
    return std::nullopt;
}

int runVerify(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.empty())
        throw UsageError(args.command(), "no levelset given");
    int exitCode = kExitOk;
    for (const std::string& file : files) {
        const int8_t status = verifyFinalLevelset(file);
        const std::string name = shownFile(file);
        // What the file holds, where it can be read as a final levelset with level info.
        std::string holds;
        if (status == TQXRTNoAccess::kStatusMatch || status == TQXRTNoAccess::kStatusMismatch) {
            // Its layout is in its first bytes and its size: the file is not read again.
            try {
                holds = " (" + finalLevelsetSummary(readFinalLevelsetLayout(file)) + ")";
            } catch (const EditorError&) {
                holds = " (no grid or level count can be read from it)";
            }
        }
        switch (status) {
        case TQXRTNoAccess::kStatusMatch:
            std::cout << name << ": ok" << holds << "\n";
            break;
        case TQXRTNoAccess::kStatusMismatch:
            std::cout << name << ": checksum mismatch" << holds
                      << ", renamed or changed since it was written\n";
            exitCode = std::max(exitCode, kExitFailed);
            break;
        case TQXRTNoAccess::kStatusNothingSummed:
            std::cout << name << ": nothing to check (status 98)\n";
            exitCode = std::max(exitCode, kExitFailed);
            break;
        default:
            std::cout.flush();
            if (const std::optional<std::string> why = refusedUnread(file))
                std::cerr << name << ": " << *why << '\n';
            else
                std::cerr << name << ": cannot be read (status " << int(status) << ")\n";
            exitCode = kExitError;
            break;
        }
    }
    return exitCode;
}

} // namespace

std::vector<Command> finalCommands() {
    return {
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
         "game does, and says in the same line what the file holds (width, level count, grid). "
         "Exit status 1 when a file fails, 2 when one cannot be read.",
         {},
         runVerify},
    };
}

} // namespace brakkel::tool
