// render: a level drawn into a PNG file, as the thumbnailer asks for it.
#include "tools/Drawing.h"
#include "tools/ToolCommand.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace brakkel::tool {

namespace {

// A single level file (.SLV, in either letter case) holds one level and no cell size.
bool isSingleLevelFile(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".slv";
}

int runRender(const Arguments& args) {
    if (!drawingLinked()) {
        checkReadable(args, onlyFile(args), isSingleLevelFile(onlyFile(args)));
        startDrawingProgram(args.programArgv());
    }

    const std::string output = requiredValue(args, "output");
    const std::string grid = args.value("grid");
    if (grid != "none" && grid != "small" && grid != "big")
        throw UsageError(args.command(),
                         "--grid must be none, small or big, not '" + shownFile(grid) + "'");
    const std::optional<int> size = optionalInt(args, "size", 1, 4096);

    std::unique_ptr<LevelStore> store;
    int level = 1;
    if (isSingleLevelFile(onlyFile(args))) {
        // Drawn at the editor's default cell size; its one level is level 1.
        if (args.isSet("level"))
            level = intOption(args, "level", 1, 1);
        store = loadSingleLevelFile(onlyFile(args), shownFile(onlyFile(args)));
    } else if (isFinalLevelsetFile(onlyFile(args))) {
        // A final levelset carries no cell size: drawn at the editor's default.
        if (!args.isSet("level"))
            throw UsageError(args.command(), "--level is required");
        ReadBackLevelset levelset = readFinalLevelsetFile(onlyFile(args));
        // Renamed, or changed since it was written: what it holds may not be what was shipped.
        if (!levelset.checksumMatches) {
            if (!args.isSet("force"))
                throw ToolError(shownFile(onlyFile(args)) +
                                ": the checksum does not match the file's name (renamed or "
                                "damaged); --force draws it all the same");
            std::cerr << shownFile(onlyFile(args))
                      << ": warning: the checksum does not match the file's name; drawn all "
                         "the same\n";
        }
        level = intOption(args, "level", 1, levelset.levelCount);
        store = std::make_unique<LevelStore>(std::move(levelset.store));
        store->cellWidth = store->cellHeight = kDefaultCellSize;
        store->foregroundUnit = kDefaultForegroundUnit;
    } else {
        if (!args.isSet("level"))
            throw UsageError(args.command(), "--level is required");
        // Read up to the level drawn, and no further: a thumbnail of level 1 of the largest
        // levelset reads a few megabytes of it. A level number that is none reads every
        // level, and then says what is wrong with it.
        const std::optional<int32_t> wanted = parseInt(args.value("level"));
        LoadedWorkFile work = loadFromOptions(args, wanted && *wanted >= 1 ? *wanted : kLevelLimit);
        level = intOption(args, "level", 1, work.levelsRead);
        takeCellSize(work);
        store = std::move(work.store);
    }

    DrawOptions options;
    options.level = level;
    options.smallGrid = grid == "small";
    options.bigGrid = grid == "big";
    options.cellNumbers = args.isSet("numbers");
    options.fitInto = size.value_or(0);
    const Drawing drawing = drawLevel(*store, options);

    writeFile(output, drawing.png);
    std::cout << shownFile(output) << ": level " << level << ", " << drawing.width << " x "
              << drawing.height << " pixels\n";
    return kExitOk;
}

} // namespace

std::vector<Command> renderCommands() {
    return {
        {"render",
         "FILE.LED --level N -o OUT.PNG",
         "Draw a level into a PNG file",
         "Draws a level as the editor's canvas shows it, at the header's cell size, into a "
         "PNG file. Needs no display. A single level file (.SLV) is drawn at 15 x 15 pixels "
         "per cell and needs no --level; a final levelset (.LEV, .L08) at 15 x 15 pixels per "
         "cell, and only when its checksum matches its name unless --force is given.",
         {kColumns,
          kRows,
          {nullptr, "levels", "N", "Number of levels of the file (instead of header line 16)."},
          {nullptr, "level", "N", "The level to draw."},
          kOutput,
          {nullptr, "grid", "none|small|big", "Grid marks: none, small or big (default small).",
           "small"},
          {nullptr, "numbers", nullptr, "Write each cell's value over it."},
          {nullptr, "size", "N",
           "Scale the drawing to fit N x N pixels, keeping its proportions (a thumbnail)."},
          {nullptr, "force", nullptr,
           "Draw a final levelset whose checksum does not match its name, with a warning."}},
         runRender},
    };
}

} // namespace brakkel::tool
