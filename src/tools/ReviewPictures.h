#pragma once

#include "compare/LevelsetDiff.h"
#include "store/LevelStore.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace brakkel::tool {

// The pictures of a review, drawn by the drawing program while levelset-tool reads the two
// files: it is started with kDrawReviewPictures as its one argument as soon as the review
// begins, starts the GUI toolkit, and waits on its standard input for what to draw. The
// toolkit's start then costs no time on top of the reading.

inline constexpr const char* kDrawReviewPictures = "--draw-review-pictures";

// One picture: a changed level before and after, or a level added at the end (after only).
// Each store holds that one level as its level 1.
struct PictureJob {
    std::string file; // where the picture goes
    bool added = false;
    LevelStore before, after;
    LevelChange change; // the level's number and its changed cells
};

// What became of a job: how many levels the picture holds (0: too large to draw), or, with
// drawn below 0, the message of the failure that ended the review there.
struct PictureResult {
    int drawn = 0;
    std::string failure;
    bool failed() const { return drawn < 0; }
};

// A store of one level: the given level of store, with its grid, cell size, foreground unit
// and fill colour.
LevelStore oneLevelOf(const LevelStore& store, int level);

// The jobs as the bytes the drawing program reads, and back.
std::string jobsText(const std::vector<PictureJob>& jobs);
std::vector<PictureJob> jobsOfText(std::string_view text);
std::string resultsText(const std::vector<PictureResult>& results);
std::vector<PictureResult> resultsOfText(std::string_view text);

// The drawing program started with kDrawReviewPictures, its standard input and a channel
// for the results (its descriptor 3) held here. Going away unused, it closes both: the
// program then stops without drawing.
class PictureDrawing {
public:
    // Starts the program found as render's drawing program is.
    PictureDrawing();
    ~PictureDrawing();
    PictureDrawing(const PictureDrawing&) = delete;
    PictureDrawing& operator=(const PictureDrawing&) = delete;

    // Hands the jobs over and waits for the pictures: a result for each job up to the first
    // failure. ToolError when the program ended without saying.
    std::vector<PictureResult> draw(const std::vector<PictureJob>& jobs);

private:
    pid_t pid_ = -1;
    int input_ = -1, results_ = -1;
    bool drawn_ = false;
};

class Drawer;

// Draws the jobs, a few at once (each is a whole level twice, megabytes while it is drawn),
// each written as soon as it is drawn: a result for each, up to the first failure in order.
std::vector<PictureResult> drawJobs(const Drawer& drawer, const std::vector<PictureJob>& jobs);

// The drawing program's side: reads the jobs from standard input, draws and writes them
// (several at once) and writes the results to descriptor 3. Only the drawing program has it.
int drawReviewPictures();

} // namespace brakkel::tool
