// The level overview as a tool window under a real window manager.
#include "Desktop.h"

using namespace e2e;

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: with
// a.right() at 500 and b.x at 500 the result is false.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

std::string text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

} // namespace

// F2 opens it beside the two editor windows, frames included, on the 1280 x 1024 screen;
// Escape closes it.
TEST_F(DesktopTest, OverviewOpensBesideTheEditorWindows) {
    ASSERT_NO_FATAL_FAILURE(start());
    desktop.activate(editorWindow);
    desktop.key("F2");
    std::vector<unsigned long> found;
    ASSERT_TRUE(waitFor([&] {
        found = desktop.windowsNamed("^Level overview$");
        return !found.empty();
    })) << "no overview";
    const unsigned long overview = found.front();

    // Declared outside the lambda so that the rectangles of the last poll remain for the failure
    // message and the width check.
    Rect placed, canvas, editorFrame;
    const bool apart = waitFor([&] {
        // Polls again until the overview has frame extents, because the placement is judged with
        // frames included.
        if (!desktop.frameExtents(overview))
            return false;
        placed = desktop.outerRect(overview);
        canvas = desktop.outerRect(canvasWindow);
        editorFrame = desktop.outerRect(editorWindow);
        // All conditions must hold within one poll; a frame ending exactly at 1280 or 1024 still
        // passes.
        return !overlaps(placed, canvas) && !overlaps(placed, editorFrame) && placed.x >= 0 &&
               placed.y >= 0 && placed.right() <= 1280 && placed.bottom() <= 1024;
    });
    EXPECT_TRUE(apart) << "overview " << text(placed) << ", canvas " << text(canvas) << ", editor "
                       << text(editorFrame);
    EXPECT_GE(placed.width, 230) << "room for a column of thumbnails";

    // The editor window was activated for F2, so the overview is activated before Escape is sent.
    desktop.activate(overview);
    desktop.key("Escape");
    EXPECT_TRUE(waitFor([&] { return desktop.windowsNamed("^Level overview$").empty(); }));
    // Escape must close the overview without ending the editor.
    EXPECT_TRUE(editor->running());
}
