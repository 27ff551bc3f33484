// normalize: a work file with the window lines of its header set to fixed values, as git's
// clean filter.
#include "tools/ToolCommand.h"

#include "compare/WindowLines.h"
#include "files/TextLines.h"
#include "store/Errors.h"

#include <cstdio>
#include <sys/stat.h>

namespace brakkel::tool {

namespace {

// A work file is far smaller; a larger input on standard input is refused, not read.
constexpr std::size_t kLargestInput = std::size_t{1} << 30;

// Collects standard input in blocks of up to 64 KiB until fread returns 0.
std::string readStandardInput() {
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
        // Tested before the append, so bytes never grows past the limit; an input of exactly 1 GiB
        // still passes.
        if (bytes.size() + got > kLargestInput)
            throw ToolError("standard input: more than 1 GiB, not a work file");
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end of input and on an error alike; without this test a half-read
    // file would be normalized as if whole.
    if (std::ferror(stdin))
        throw ToolError("standard input: cannot be read");
    return bytes;
}

std::string readRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a regular file passes. When stat itself fails, the path
    // goes on to the read below.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw ToolError(path + ": not a regular file");
    try {
        return std::string(TextFile::read(path).bytes());
    } catch (const InOutError& error) {
        throw ToolError(path + ": " + error.what());
    }
}

int runNormalize(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.size() > 1)
        throw UsageError(args.command(),
                         "one work file or none expected, not " + std::to_string(files.size()));
    // The empty test comes first, since files[0] exists only when a name was given.
    const bool fromInput = files.empty() || files[0] == "-";
    // The whole input is in memory before any output starts, so a failed read writes nothing.
    const std::string bytes = fromInput ? readStandardInput() : readRegularFile(files[0]);
    const std::string normalized = normalizeWindowLines(bytes);
    if (args.isSet("output")) {
        writeFile(requiredValue(args, "output"), normalized);
    } else {
        // Written by length, so a zero byte in the file does not cut it short.
        std::fwrite(normalized.data(), 1, normalized.size(), stdout);
        std::fflush(stdout);
    }
    return kExitOk;
}

} // namespace

// No geometry options here: normalizeWindowLines works from the bytes alone.
std::vector<Command> normalizeCommands() {
    return {
        {"normalize",
         "[FILE.LED]",
         "The window lines of the header set to fixed values, as git's clean filter",
         "Writes the work file (standard input when FILE is left out or \"-\") with header lines "
         "3 to 9, where the editor records its windows' places and sizes, set to fixed values "
         "(canvas 466 x 385 at 0, 5; editor at 0, 390, 161 high), and every other byte as it "
         "stands, to standard output or -o OUT. As git's clean filter, a window moved and "
         "saved leaves the committed file as it was.",
         {kOutput},
         runNormalize},
    };
}

} // namespace brakkel::tool
