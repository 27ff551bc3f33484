#pragma once

#include "compare/LevelsetDiff.h"
#include "store/LevelStore.h"

#include <memory>
#include <string>

namespace brakkel::tool {

// Only render draws, and drawing needs the GUI toolkit with its fonts and paint engine.
// Loading that costs every other command more than its own work, so the drawing lives in a
// program of its own, levelset-tool-render, built from the same sources plus the canvas
// code and installed beside levelset-tool. `levelset-tool render` replaces itself with it,
// passing its arguments on unchanged.
inline constexpr const char* kDrawingProgram = "levelset-tool-render";

struct DrawOptions {
    int level = 1;
    bool smallGrid = true;
    bool bigGrid = false;
    bool cellNumbers = false;
    int fitInto = 0; // when above 0: scaled to fit fitInto x fitInto pixels
};

struct Drawing {
    std::string png; // the file's bytes
    int width = 0;
    int height = 0;
};

// True in the program that holds the drawing code.
bool drawingLinked();

// Draws a level as the editor's canvas shows it, at the store's cell size, as a PNG file's
// bytes. Only the drawing program has it.
Drawing drawLevel(const LevelStore& store, const DrawOptions& options);

// The changed levels of a diff, each drawn twice as the canvas shows it (small grid),
// before on the left and after on the right, with every changed cell framed on both
// sides; one level under the other, each under a caption. Levels that would make the
// picture taller than kDiffPictureHeightLimit are left out: levelsDrawn says how many
// made it. Each store draws at its own cell size.
inline constexpr int kDiffPictureHeightLimit = 32000;
Drawing drawDiff(const LevelStore& before, const LevelStore& after, const LevelsetDiff& diff,
                 int& levelsDrawn);

// The GUI toolkit started and the artwork loaded once, for several drawings. Made on the
// main thread; its drawings may then be made on several threads at once. drawLevel and
// drawDiff above make one for each drawing. Only the drawing program has it.
class Drawer {
public:
    Drawer();
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    Drawing level(const LevelStore& store, const DrawOptions& options) const;
    // As drawDiff. Where the stores hold only some levels of the levelsets, storeLevels
    // gives the store level of each of diff's levels, in order (empty: diff's own numbers,
    // which the captions show in either case).
    Drawing diff(const LevelStore& before, const LevelStore& after, const LevelsetDiff& diff,
                 int& levelsDrawn, const std::vector<int>& storeLevels = {}) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Replaces the running program with the drawing program found beside it, with the same
// arguments. Returns only by throwing ToolError, when that program cannot be started.
[[noreturn]] void startDrawingProgram(char** argv);

// Where the drawing program lies: beside the running program, or in libexec/ when installed;
// and what to say when it cannot be started, with the system's error. Only the plain tool has
// them.
std::string drawingProgramPath();
std::string cannotStartDrawing(int error);

} // namespace brakkel::tool
