// review: what changed between two versions of a levelset, as pictures and a page for a
// pull request.
#include "tools/Drawing.h"
#include "tools/LevelsetVersions.h"
#include "tools/ReviewPictures.h"
#include "tools/ToolCommand.h"

#include "compare/LevelsetDiff.h"
#include "final/LevelCheck.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

namespace brakkel::tool {

namespace {

// A text from a file for a Markdown page: control characters as "?", and the characters
// Markdown reads as markup taken literally.
std::string markdownText(std::string_view ansi) {
    // Works on the text shown() returns, so a backslash that the escaping put in gets a backslash
    // of its own here. The name a_b, for example, comes out as a\_b. Bytes from 0x80 up match
    // neither test and pass unchanged, which keeps multi-byte characters whole.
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

// A result that passes gives "ok". Otherwise the lines of the failed rules are joined into one,
// each without its leading list mark: " - A" and " - B" become "A; B".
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

// One picture of the review: a changed level before and after, or a level added at the end.
struct Picture {
    int level = 0;
    bool added = false;
    int drawn = 0; // levels in the drawing: 0 when the level is too large to draw
    std::string file() const { return "level-" + std::to_string(level) + ".png"; }
};

// What the drawing needs of a picture: the level before and after as stores of their own.
PictureJob jobOf(const Versions& versions, const Picture& picture,
                 const std::filesystem::path& folder) {
    PictureJob job;
    job.file = (folder / picture.file()).string();
    job.added = picture.added;
    const int storeLevel = versions.storeLevel(picture.level);
    if (picture.added) {
        job.change.level = picture.level;
    } else {
        job.before = oneLevelOf(*versions.before.store, storeLevel);
        job.change = *std::find_if(versions.diff.levels.begin(), versions.diff.levels.end(),
                                   [&](const LevelChange& c) { return c.level == picture.level; });
    }
    job.after = oneLevelOf(*versions.after.store, storeLevel);
    return job;
}

int runReview(const Arguments& args) {
    if (!drawingLinked())
        for (const std::string& file : args.files())
            checkReadable(args, file);
    const std::vector<std::string>& files = args.files();
    if (files.size() != 2)
        throw UsageError(args.command(), "two work files expected (BASE HEAD), not " +
                                             std::to_string(files.size()));
    const std::filesystem::path folder = requiredValue(args, "output");
    // The toolkit starts while the two files are read, each on a thread of its own: here
    // the drawing program is started to draw the pictures, the program itself starts it on
    // this thread.
    std::unique_ptr<PictureDrawing> drawing;
    std::unique_ptr<Drawer> drawer;
    Versions versions;
    if (drawingLinked()) {
        std::future<Versions> reading =
            std::async(std::launch::async, [&] { return readVersions(files); });
        drawer = std::make_unique<Drawer>();
        versions = reading.get();
    } else {
        drawing = std::make_unique<PictureDrawing>();
        versions = readVersions(files);
    }
    takeCellSize(versions.before);
    takeCellSize(versions.after);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw ToolError(shownFile(folder.string()) + ": not a folder that can be written to");

    const LevelsetDiff& diff = versions.diff;
    const LevelStore& after = *versions.after.store;
    std::vector<Picture> pictures;
    for (const LevelChange& change : diff.levels)
        pictures.push_back({change.level, false, 0});
    // Levels added at the end: drawn as they are.
    if (diff.before.columns == diff.after.columns && diff.before.rows == diff.after.rows)
        for (int level = diff.before.levels + 1; level <= diff.after.levels; ++level)
            pictures.push_back({level, true, 0});

    std::string page = "# Levelset review\n\n" + markdownText(files[0]) + " → " +
                       markdownText(files[1]) + "\n\n```text\n" +
                       (diff.identical() ? std::string("no level changed\n") : diffStat(diff)) +
                       "```\n";
    std::vector<PictureJob> jobs;
    for (const Picture& picture : pictures)
        jobs.push_back(jobOf(versions, picture, folder));
    const std::vector<PictureResult> results =
        drawing ? drawing->draw(jobs) : drawJobs(*drawer, jobs);
    jobs.clear();
    int written = 0, added = 0;
    const auto take = [&](const Picture& picture) {
        const std::string level = std::to_string(picture.level);
        const std::string file = picture.file();
        // Only the levels on the page are checked, not the whole levelset.
        const int storeLevel = versions.storeLevel(picture.level);
        const std::string check = checkText(CheckLevel(after, storeLevel));
        const std::string name = markdownText(after.levelName(storeLevel));
        if (picture.added) {
            ++added;
            page += "\n## Level " + level + " \"" + name + "\", added\n\nCheck: " + check + "\n\n";
        } else {
            page += "\n## Level " + level + " \"" + name + "\"\n\nCheck: " + check + "\n\n";
        }
        if (picture.drawn == 0) {
            page += "(too large to draw)\n";
            return;
        }
        ++written;
        page +=
            "![Level " + level + (picture.added ? "" : " before and after") + "](" + file + ")\n";
    };
    // In order; a picture that could not be drawn or written ends the review there.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (i >= results.size())
            throw ToolError("levelset-tool: the drawing program ended before it drew the pictures");
        if (results[i].failed())
            throw ToolError(results[i].failure);
        pictures[i].drawn = results[i].drawn;
        take(pictures[i]);
    }
    writeFile((folder / "index.md").string(), page);
    std::cout << shownFile((folder / "index.md").string()) << ": " << diff.levels.size()
              << (diff.levels.size() == 1 ? " changed level, " : " changed levels, ") << added
              << " added, " << written << (written == 1 ? " picture\n" : " pictures\n");
    return kExitOk;
}

} // namespace

// The long name "output" in this table is the key runReview asks requiredValue for, so the two
// must change together.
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
