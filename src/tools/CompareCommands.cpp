// diff, textconv and merge: levelsets under version control.
#include "tools/Drawing.h"
#include "tools/LevelsetVersions.h"
#include "tools/ToolCommand.h"

#include "compare/LevelsetDiff.h"
#include "compare/LevelsetText.h"
#include "compare/ThreeWayMerge.h"
#include "compare/WindowLines.h"
#include "compare/WorkFileMerge.h"
#include "files/WorkFile.h"
#include "store/Errors.h"
#include "store/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace brakkel::tool {

namespace {

namespace fs = std::filesystem;

// The header lines and the version line of a loaded file, as a text for comparing.
std::string headerText(const LoadedWorkFile& work) {
    std::string text;
    for (const std::string& line : work.headerLines)
        text += line + "\r\n";
    return text + work.header.version.text + "\r\n";
}

int runDiff(const Arguments& args) {
    if (args.isSet("image") && !drawingLinked()) {
        for (const std::string& file : args.files())
            checkReadable(args, file);
        startDrawingProgram(args.programArgv());
    }
    const std::vector<std::string>& files = args.files();
    if (files.size() != 2)
        throw UsageError(args.command(),
                         "two work files expected, not " + std::to_string(files.size()));
    const std::string image = args.isSet("image") ? requiredValue(args, "image") : "";
    // Without a picture, only the levels that differ need reading; a picture of the changed
    // levels is drawn from both levelsets whole.
    Versions versions;
    if (image.empty()) {
        versions = readVersions(files);
    } else {
        std::vector<LoadedWorkFile> both = loadAllWhole(files);
        versions.before = std::move(both[0]);
        versions.after = std::move(both[1]);
        versions.diff = diffLevelsets(*versions.before.store, *versions.after.store);
    }
    LoadedWorkFile& before = versions.before;
    LoadedWorkFile& after = versions.after;
    const LevelsetDiff& diff = versions.diff;
    std::cout << (args.isSet("stat") ? diffStat(diff) : diffReport(diff));
    // The same levels, and headers that differ only where the windows were: say so rather
    // than nothing, since the files differ.
    if (diff.identical() && onlyWindowLinesDiffer(headerText(before), headerText(after)))
        std::cout << "only the window places changed\n";
    if (!image.empty()) {
        if (diff.levels.empty()) {
            std::cout << shownFile(image) << ": not written, no level changed\n";
        } else {
            takeCellSize(before);
            takeCellSize(after);
            int drawn = 0;
            const Drawing drawing = drawDiff(*before.store, *after.store, diff, drawn);
            writeFile(image, drawing.png);
            std::cout << shownFile(image) << ": " << drawn << " of " << diff.levels.size()
                      << " changed levels, before and after, " << drawing.width << " x "
                      << drawing.height << " pixels\n";
        }
    }
    return diff.identical() ? kExitOk : kExitFailed;
}

int runTextconv(const Arguments& args) {
    const std::string& file = onlyFile(args);
    WorkFileReading reading(file, shownFile(file), WorkFileGridOverrides{}, 0, FileReading::Mapped);
    // The text straight from the lines, without a level store. Every line is read before the
    // first byte goes out: a file that fails prints its error and nothing else.
    const LevelsetTextPieces text = reading.readLevels([&](LineReader& lines) {
        return levelsetTextFromLines(lines, reading.columns, reading.rows,
                                     reading.loaded.levelsRead);
    });
    std::cout.flush();
    for (const std::string_view piece : text.pieces())
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    // Last, where the windows were: a save after a window moved shows in a diff as this line.
    if (const std::optional<std::string> windows = windowLinesText(headerText(reading.loaded)))
        std::printf("\nwindows: %s\n", windows->c_str());
    std::fflush(stdout);
    return kExitOk;
}

// The three files as their readers see them, read at once; nothing when one cannot be read.
std::optional<std::vector<TextFile>> readAll(const std::vector<std::string>& files) {
    try {
        return eachAtOnce(files, [](const std::string& file) {
            return ReadWorkFileText(file, {}, FileReading::Mapped);
        });
    } catch (const EditorError&) {
        return std::nullopt;
    }
}

// The parts of a merge on their way from the merge to the file's writer.
class MergedParts {
public:
    void add(WorkFileTextMerge&& part) {
        {
            const std::lock_guard lock(mutex_);
            parts_.push_back(std::move(part));
        }
        ready_.notify_one();
    }
    // No parts come after these.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_one();
    }
    // The next part, once it is there; nothing when the merge is done and every part taken.
    std::optional<WorkFileTextMerge> next() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return done_ || !parts_.empty(); });
        if (parts_.empty())
            return std::nullopt;
        WorkFileTextMerge part = std::move(parts_.front());
        parts_.pop_front();
        return part;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<WorkFileTextMerge> parts_;
    bool done_ = false;
};

// What leaves a merge from the text unwritten, for the whole reading to do.
struct NotMergedFromText {};

// Merges the three work files and writes the result to output; returns the conflicts. Levels
// added, deleted or moved are told in notes. A merge refused is a MergeRefused.
std::vector<Conflict> mergeWorkFiles(const std::vector<std::string>& files,
                                     const std::string& output, std::vector<std::string>& notes) {
    // Three well-formed files of one grid, nearly all a merge ever meets, are merged from
    // their text; anything else is read whole, which says what is wrong with it.
    if (const std::optional<std::vector<TextFile>> texts = readAll(files)) {
        const std::string_view ours = (*texts)[1].text();
        const std::string_view theirs = (*texts)[2].text();
        std::optional<WorkFileTextMerge> merged;
        try {
            writeFileWith(output, [&](SafeSave& file) {
                // The merge on a thread of its own hands its parts to this one, which writes
                // each and starts it on its way to the disk, so that the sync at the end
                // waits for the last part only. Where no thread can be had, this one merges
                // first and then writes (part 0 runs last).
                MergedParts parts;
                const std::vector<std::exception_ptr> failures = runInParts(2, [&](int k) {
                    if (k == 1) {
                        try {
                            merged = mergeWorkFileTexts(
                                (*texts)[0].text(), ours, theirs,
                                [&](WorkFileTextMerge&& part) { parts.add(std::move(part)); });
                        } catch (...) {
                            parts.finish();
                            throw;
                        }
                        parts.finish();
                        return;
                    }
                    std::size_t written = 0;
                    while (const std::optional<WorkFileTextMerge> part = parts.next()) {
                        const std::size_t start = written;
                        for (const WorkFileTextMerge::Piece& piece : part->pieces) {
                            file.write(part->piece(piece, ours, theirs));
                            written += piece.size;
                        }
                        file.flush();
                        file.startWriteBack(start, written - start);
                    }
                });
                if (failures[1])
                    std::rethrow_exception(failures[1]);
                if (!merged)
                    throw NotMergedFromText{}; // the file written so far goes
                rethrowFirst(failures);
            });
        } catch (const NotMergedFromText&) {
            merged.reset();
        }
        if (merged) {
            notes = std::move(merged->notes);
            return std::move(merged->conflicts);
        }
    }

    std::vector<LoadedWorkFile> versions = loadAllWhole(files);
    const LoadedWorkFile& base = versions[0];
    LoadedWorkFile& ours = versions[1];
    const LoadedWorkFile& theirs = versions[2];
    std::vector<Conflict> conflicts =
        mergeLevelsets(*base.store, *ours.store, *theirs.store, &notes);
    // As the editor writes it, with ours' header and version line; where levels were added or
    // deleted, the header's level count (line 16) is the merged one, and its current level
    // (line 15) no higher.
    const int levels = ours.store->maxLevels();
    mergedHeaderLines(ours.headerLines, ours.levelsRead, levels);
    try {
        SaveWorkFile(output, ours.headerLines, *ours.store, levels, ours.header.version.text, {},
                     SafeSave::Links::Refuse);
    } catch (const EditorError& error) {
        throw ToolError(shownFile(output) + ": " + error.what());
    }
    return conflicts;
}

// Whether name, a path relative to the current folder (git runs its merge driver at the top
// of the work tree and gives %P relative to it), stays inside that folder: no absolute path,
// no "..", and no folder on the way that is a link to elsewhere. The file itself is written
// without following a link.
bool insideWorkTree(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return false;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (name.compare(start, slash - start, "..") == 0)
            return false;
        start = slash + 1;
    }
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return true;
    std::error_code error;
    const fs::path top = fs::canonical(fs::current_path(error), error);
    const fs::path folder = fs::weakly_canonical(name.substr(0, slash), error);
    if (error)
        return false;
    const auto [end, at] = std::mismatch(top.begin(), top.end(), folder.begin(), folder.end());
    return end == top.end();
}

int runMerge(const Arguments& args) {
    const std::vector<std::string>& files = args.files();
    if (files.size() != 3)
        throw UsageError(args.command(), "three work files expected (BASE OURS THEIRS), not " +
                                             std::to_string(files.size()));
    const std::string output = args.isSet("output") ? requiredValue(args, "output") : files[1];
    // Under git the output is a temporary file; --name is the levelset's own.
    const std::string name = args.isSet("name") ? requiredValue(args, "name") : output;
    if (args.isSet("name") && !insideWorkTree(name))
        throw UsageError(args.command(),
                         "--name must be a path inside the work tree (the current folder), "
                         "not '" +
                             shownFile(name) + "'");
    const std::string conflictsFile = name + ".conflicts";

    std::vector<std::string> notes;
    std::vector<Conflict> conflicts;
    try {
        conflicts = mergeWorkFiles(files, output, notes);
    } catch (const MergeRefused& refused) {
        // Nothing merged, ours left as it was: the conflicts list says why, level by level.
        std::string text = std::string("not merged: ") + refused.what() + "\n";
        for (const std::string& line : refused.lines())
            text += line + "\n";
        // Shown first: the list is the record of what happened, whatever becomes of its file.
        std::cout.flush();
        std::cerr << text;
        writeFile(conflictsFile, text);
        throw ToolError(std::string(kProgram) + " merge: not merged: " + refused.what() +
                        "; listed in " + shownFile(conflictsFile));
    }
    std::cout.flush();
    for (const std::string& note : notes)
        std::cerr << shownFile(name) << ": " << note << '\n';
    if (conflicts.empty())
        return kExitOk;

    std::string text;
    for (const Conflict& conflict : conflicts)
        text += conflictLine(conflict) + "\n";
    const std::string summary = shownFile(name) + ": " + std::to_string(conflicts.size()) +
                                (conflicts.size() == 1 ? " conflict" : " conflicts") +
                                ", ours kept";
    std::cout.flush();
    try {
        writeFile(conflictsFile, text);
    } catch (const ToolError& error) {
        // The lines are the only record of which cells were taken from ours: they are shown
        // whatever became of the file.
        std::cerr << text << summary << "; not listed in " << shownFile(conflictsFile) << '\n';
        throw;
    }
    std::cerr << text << summary << "; listed in " << shownFile(conflictsFile) << '\n';
    return kExitFailed;
}

} // namespace

std::vector<Command> compareCommands() {
    return {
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
         "the exit status is 1. Levels are matched by position. Levels added at the end on one "
         "side are taken (on both sides: ours', then theirs'), levels deleted at the end on "
         "one side and unchanged on the other are deleted, and where one side only moved "
         "levels the other side's edits follow them; each is told on standard error. Other "
         "changes of grid or level count, and moves on both sides, are not merged (exit "
         "status 2, the reason in OUT.conflicts). As git's merge driver: "
         "merge %O %A %B --name %P.",
         {kOutput,
          {nullptr, "name", "PATH",
           "The levelset's own name (git's %P): conflicts go to PATH.conflicts."}},
         runMerge},
    };
}

} // namespace brakkel::tool
