// review: what changed between two versions of a levelset, as pictures and a page for a
// pull request.
#include "tools/Drawing.h"
#include "tools/ToolCommand.h"

#include "compare/LevelsetDiff.h"
#include "final/LevelCheck.h"

#include <filesystem>
#include <iostream>

namespace brakkel::tool {

namespace {

// A text from a file for a Markdown page: control characters as "?", and the characters
// Markdown reads as markup taken literally.
std::string markdownText(std::string_view ansi) {
    std::string out;
    for (const char c : shown(ansi)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            out += '?';
        else if (std::string_view("\\`*_{}[]<>#!|~").find(c) != std::string_view::npos)
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

std::string checkText(const LevelCheckResult& result) {
    if (result.passes())
        return "ok";
    std::string text;
    for (const LevelRule rule : result.failed) {
        std::string_view line = levelRuleLine(rule);
        if (line.starts_with(" - "))
            line.remove_prefix(3);
        text += (text.empty() ? "" : "; ") + std::string(line);
    }
    return text;
}

int runReview(const Arguments& args) {
    if (!drawingLinked()) {
        for (const std::string& file : args.files())
            checkReadable(args, file);
        startDrawingProgram(args.programArgv());
    }
    const std::vector<std::string>& files = args.files();
    if (files.size() != 2)
        throw UsageError(args.command(), "two work files expected (BASE HEAD), not " +
                                             std::to_string(files.size()));
    const std::filesystem::path folder = requiredValue(args, "output");
    LoadedWorkFile before = loadWorkFile(files[0], shownFile(files[0]), WorkFileGridOverrides{}, 0,
                                         FileReading::Mapped);
    LoadedWorkFile after = loadWorkFile(files[1], shownFile(files[1]), WorkFileGridOverrides{}, 0,
                                        FileReading::Mapped);
    takeCellSize(before);
    takeCellSize(after);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw ToolError(shownFile(folder.string()) + ": not a folder that can be written to");

    const LevelsetDiff diff = diffLevelsets(*before.store, *after.store);
    const std::vector<LevelCheckResult> checks =
        CheckLevels(*after.store, after.store->maxLevels());
    std::string page = "# Levelset review\n\n" + markdownText(files[0]) + " → " +
                       markdownText(files[1]) + "\n\n```text\n" +
                       (diff.identical() ? std::string("no level changed\n") : diffStat(diff)) +
                       "```\n";
    int pictures = 0;
    for (const LevelChange& change : diff.levels) {
        LevelsetDiff one = diff;
        one.levels = {change};
        int drawn = 0;
        const Drawing drawing = drawDiff(*before.store, *after.store, one, drawn);
        const std::string picture = "level-" + std::to_string(change.level) + ".png";
        const std::string name = markdownText(after.store->levelName(change.level));
        page += "\n## Level " + std::to_string(change.level) + " \"" + name +
                "\"\n\nCheck: " + checkText(checks[static_cast<std::size_t>(change.level - 1)]) +
                "\n\n";
        if (drawn == 0) {
            page += "(too large to draw)\n";
            continue;
        }
        writeFile((folder / picture).string(), drawing.png);
        ++pictures;
        page += "![Level " + std::to_string(change.level) + " before and after](" + picture + ")\n";
    }
    // Levels added at the end: drawn as they are.
    int added = 0;
    if (diff.before.columns == diff.after.columns && diff.before.rows == diff.after.rows) {
        for (int level = diff.before.levels + 1; level <= diff.after.levels; ++level) {
            DrawOptions options;
            options.level = level;
            const Drawing drawing = drawLevel(*after.store, options);
            const std::string picture = "level-" + std::to_string(level) + ".png";
            writeFile((folder / picture).string(), drawing.png);
            ++pictures;
            ++added;
            page += "\n## Level " + std::to_string(level) + " \"" +
                    markdownText(after.store->levelName(level)) + "\", added\n\nCheck: " +
                    checkText(checks[static_cast<std::size_t>(level - 1)]) + "\n\n![Level " +
                    std::to_string(level) + "](" + picture + ")\n";
        }
    }
    writeFile((folder / "index.md").string(), page);
    std::cout << shownFile((folder / "index.md").string()) << ": " << diff.levels.size()
              << (diff.levels.size() == 1 ? " changed level, " : " changed levels, ") << added
              << " added, " << pictures << (pictures == 1 ? " picture\n" : " pictures\n");
    return kExitOk;
}

} // namespace

std::vector<Command> reviewCommands() {
    return {
        {"review",
         "BASE.LED HEAD.LED -o DIR",
         "Pictures and a page of what changed, for a review",
         "Writes into DIR, for every level that changed from BASE to HEAD, a picture of it "
         "before and after with the changed cells framed (level-N.png, as diff --image draws "
         "it), and DIR/index.md: the diff --stat lines, then per changed level its check "
         "result in HEAD and its picture. Levels HEAD added at the end are drawn as they are.",
         {{"o", "output", "DIR", "The folder to write to (made when missing)."}},
         runReview},
    };
}

} // namespace brakkel::tool
