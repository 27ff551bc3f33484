// unpack, and what info, verify and render read of a final levelset (.LEV, .L08): a shipped
// levelset read back into a work file.
#include "tools/ToolCommand.h"

#include "files/WorkFile.h"
#include "final/FinalLevelsetReader.h"
#include "store/Errors.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace brakkel::tool {

// Judges by the name alone and does not open the file. Only the part after the last slash counts,
// so a folder called x.lev does not make its files match.
bool isFinalLevelsetFile(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 4)
        return false;
    // The last four characters, dot included: "set.lev" gives ".LEV" after the case change. The
    // length test above keeps the subtraction from wrapping around for shorter names.
    std::string extension = name.substr(name.size() - 4);
    // The unsigned char parameter is needed because std::toupper is undefined for negative values,
    // which a plain char can hold for bytes from 0x80 up.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".LEV" || extension == ".L08";
}

ReadBackLevelset readFinalLevelsetFile(const std::string& path) {
    try {
        return readFinalLevelset(path);
    } catch (const EditorError& error) {
        throw ToolError(shownFile(path) + ": " + error.what());
    }
}

// A unit width of 1 is named 8-bit and any other width 16-bit.
std::string finalLevelsetSummary(const FinalLevelsetLayout& levelset) {
    return "final levelset, " + std::string(levelset.unitWidth == 1 ? "8" : "16") + "-bit, " +
           std::to_string(levelset.levelCount) + (levelset.levelCount == 1 ? " level" : " levels") +
           " of " + std::to_string(levelset.columns) + " x " + std::to_string(levelset.rows);
}

namespace {

int runUnpack(const Arguments& args) {
    const std::string& input = onlyFile(args);
    const std::string output = requiredValue(args, "output");
    const ReadBackLevelset levelset = readFinalLevelsetFile(input);
    if (!levelset.checksumMatches) {
        // Renamed, or changed since it was written: what it holds may not be what was shipped.
        if (!args.isSet("force"))
            throw ToolError(shownFile(input) +
                            ": the checksum does not match the file's name (renamed or damaged); "
                            "--force unpacks it all the same");
        std::cerr << shownFile(input)
                  << ": warning: the checksum does not match the file's name; unpacked "
                  << "all the same\n";
    }
    const WorkFileHeader header = unpackedWorkFileHeader(levelset);
    try {
        // An output beside its input: never written through a link in its place.
        SaveWorkFile(output, header, levelset.store, levelset.levelCount,
                     std::to_string(levelset.version), {}, SafeSave::Links::Refuse);
    } catch (const EditorError& error) {
        throw ToolError(shownFile(output) + ": " + error.what());
    }
    std::string defaults;
    const std::vector<int> lines = unpackedDefaultLines();
    // Runs of lines, "1-11, 18-39, 41-52".
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1)
            ++j;
        defaults += (defaults.empty() ? "" : ", ") + std::to_string(lines[i]) +
                    (j > i ? "-" + std::to_string(lines[j]) : "");
        i = j + 1;
    }
    std::cout << shownFile(output) << ": levels 1.." << levelset.levelCount << " of "
              << shownFile(input) << " unpacked (" << levelset.columns << " x " << levelset.rows
              << ", name length " << levelset.nameLength << ", version " << levelset.version
              << "); header lines " << defaults
              << " hold the editor's defaults (the final levelset does not carry them)\n";
    return kExitOk;
}

} // namespace

// The entry "force" has no value name, which makes it a switch that runUnpack reads through isSet.
// The output option is the shared kOutput entry, whose long name is the key given to
// requiredValue.
std::vector<Command> unpackCommands() {
    return {
        {"unpack",
         "FILE.LEV -o OUT.LED",
         "Read a final levelset back into a work file",
         "Writes a work file holding every level, name, value and cell the final levelset "
         "carries, its grid, name length and version, with the last level current, as the "
         "editor saves it. What a final levelset does not carry (window places, setup names, "
         "cell size, transparency, check boxes, value captions) is written as a freshly "
         "started editor has it, and the lines are named. Level names lose the spaces that "
         "padded them. Only files with level info can be unpacked. A file whose checksum does "
         "not match its name is refused unless --force is given.",
         {kOutput,
          {nullptr, "force", nullptr,
           "Unpack a file whose checksum does not match its name, with a warning."}},
         runUnpack},
    };
}

} // namespace brakkel::tool
