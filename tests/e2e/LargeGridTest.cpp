// A level of 100 x 100 cells on a screen of 1280 x 1024: more than the screen shows.
#include "Desktop.h"

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace e2e;

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 100;
constexpr int kLevels = 50; // the editor's own count: only the grid is new

std::string cellOf(const std::string& title) {
    return title.substr(0, title.find("   - "));
}

} // namespace

class LargeGridTest : public DesktopTest {
protected:
    void startWithLargeFile() { startWithGrid(kColumns, kRows, kLevels); }
    // The visible part of the surface: from 8, 8 in the client area to the scroll bars.
    Rect client() const { return desktop.clientRect(canvasWindow); }
};

TEST_F(LargeGridTest, BothWindowsLieOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(startWithLargeFile());
    const Rect canvas = desktop.outerRect(canvasWindow);
    const Rect editorFrame = desktop.outerRect(editorWindow);
    EXPECT_GE(canvas.x, 0);
    EXPECT_GE(canvas.y, 0);
    EXPECT_LE(canvas.right(), 1280);
    EXPECT_GE(editorFrame.x, 0);
    EXPECT_LE(editorFrame.right(), 1280);
    EXPECT_LE(editorFrame.bottom(), 1024);
    EXPECT_EQ(editorFrame.y, canvas.bottom());
    const fs::path shot = fs::current_path() / "large-grid-1280x1024.png";
    desktop.screenshot(shot);
}

// The bars lie right of and below the visible part.
TEST_F(LargeGridTest, AStrokeInTheBottomRightCellReachedByScrollingLandsInTheFile) {
    ASSERT_NO_FATAL_FAILURE(startWithLargeFile());
    const Rect c = client();
    const int barBottom = c.y + c.height - 8 - 9 - 1; // above the strip and the frame
    const int barRight = c.x + c.width - 8 - 1;       // left of the frame: the vertical bar
    // Each bar's handle, near its start (it covers most of the bar), dragged past the end.
    auto drag = [&](Point from, Point to) {
        desktop.moveTo(from);
        desktop.press(1);
        desktop.moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        desktop.moveTo(to);
        desktop.release(1);
    };
    drag({c.x + 8 + 60, barBottom - 5}, {1279, barBottom - 5});
    drag({barRight - 5, c.y + 8 + 60}, {barRight - 5, 1023});
    // The last visible cell lies left of and above the corner where the bars meet.
    const Point lastCell{barRight - 20 - 7, barBottom - 20 - 7};
    desktop.moveTo(lastCell);
    ASSERT_TRUE(waitFor([&] { return cellOf(desktop.title(canvasWindow)) == "X: 99  Y: 99"; }))
        << desktop.title(canvasWindow);
    desktop.click(lastCell);

    // Handled in order: the click is in the store before the quit.
    desktop.key("ctrl+q");
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not quit";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), kColumns, kRows, kLevels);
    EXPECT_EQ(work.levelField(99, 99), 1); // the weak platform
    int painted = 0;
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            painted += work.levelField(column, row) != 0;
    EXPECT_EQ(painted, 1);
}

TEST_F(LargeGridTest, ZoomChangesTheCanvasAndActualSizeRestoresIt) {
    ASSERT_NO_FATAL_FAILURE(startWithLargeFile());
    const Rect before = client();
    // A point over the surface names a cell; zoomed in about the middle of the view, the same
    // point names another, and zoomed out the window shrinks.
    const Point over{before.x + 8 + 300 + 7, before.y + 8 + 300 + 7};
    desktop.moveTo(over);
    ASSERT_TRUE(waitFor([&] { return cellOf(desktop.title(canvasWindow)) == "X: 20  Y: 20"; }))
        << desktop.title(canvasWindow);

    desktop.activate(canvasWindow);
    desktop.key("ctrl+plus");
    desktop.moveTo({over.x + 1, over.y});
    desktop.moveTo(over);
    ASSERT_TRUE(waitFor([&] { return cellOf(desktop.title(canvasWindow)) != "X: 20  Y: 20"; }))
        << "Ctrl++ did not zoom: " << desktop.title(canvasWindow);
    // The title names the cell under the mouse once two polls in a row agree.
    std::string zoomed, previous;
    ASSERT_TRUE(waitFor([&] {
        zoomed = cellOf(desktop.title(canvasWindow));
        return std::exchange(previous, zoomed) == zoomed;
    }));

    // Actual size with the mouse over the canvas keeps the cell under it.
    desktop.key("ctrl+0");
    desktop.moveTo({over.x + 1, over.y});
    desktop.moveTo(over);
    EXPECT_TRUE(waitFor([&] { return cellOf(desktop.title(canvasWindow)) == zoomed; }))
        << desktop.title(canvasWindow) << ", zoomed in: " << zoomed;
    EXPECT_EQ(client().width, before.width);
    EXPECT_EQ(client().height, before.height);

    // Zoomed out to a quarter the whole level fits: the window takes its size and back.
    desktop.key("ctrl+minus");
    desktop.key("ctrl+minus");
    EXPECT_TRUE(waitFor([&] { return client().width == 375 + 16; })) << "width " << client().width;
    desktop.key("ctrl+0");
    EXPECT_TRUE(waitFor([&] {
        return client().width == before.width && client().height == before.height;
    })) << "width "
        << client().width << ", height " << client().height;
}

// Zoomed in, a filled rectangle whose drag rests past the right edge of the canvas scrolls the
// view on to the last column, and the whole rectangle lands in the saved work.
TEST_F(LargeGridTest, ARectangleDraggedPastTheEdgeOfAZoomedCanvasLandsWhole) {
    ASSERT_NO_FATAL_FAILURE(startWithLargeFile());
    desktop.activate(canvasWindow);
    desktop.key("ctrl+plus");
    desktop.key("ctrl+4"); // filled rectangle
    // The zoom keeps the view's middle: the press lands on whatever cell lies under it.
    const Rect c = client();
    const Point start{c.x + 8 + 100, c.y + 8 + 100};
    desktop.moveTo(start);
    desktop.moveTo({start.x + 1, start.y});
    int column = -1, row = -1;
    ASSERT_TRUE(waitFor([&] {
        return std::sscanf(desktop.title(canvasWindow).c_str(), "X: %d  Y: %d", &column, &row) ==
                   2 &&
               column >= 0 && column < 60;
    })) << desktop.title(canvasWindow);
    desktop.press(1);
    // Two rows down inside the view (30 pixels a cell), then right past the window's edge,
    // where the mouse rests.
    desktop.moveTo({start.x + 20, start.y + 60});
    desktop.moveTo({c.x + c.width + 30, start.y + 60});
    // The title may still name the cell under the mouse before the zoom when it was read
    // above, so the rows are taken from the saved rectangle below, not from the title.
    ASSERT_TRUE(
        waitFor([&] { return cellOf(desktop.title(canvasWindow)).starts_with("X: 99 "); }, 20s))
        << "the view stopped at " << desktop.title(canvasWindow);
    desktop.release(1);

    desktop.key("ctrl+q");
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not quit";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), kColumns, kRows, kLevels);
    int painted = 0;
    int left = kColumns, top = kRows;
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y)
            if (work.levelField(x, y) != 0) {
                ++painted;
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_LT(left, 60) << "the press lay inside the first view";
    for (int x = left; x < kColumns; ++x)
        for (int y = top; y <= top + 2 && y < kRows; ++y)
            EXPECT_EQ(work.levelField(x, y), 1) << x << "," << y;
    EXPECT_EQ(painted, (kColumns - left) * 3);
}
