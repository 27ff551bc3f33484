// A levelset of any size made from the editor itself, and two editors side by side.
#include "Desktop.h"

#include "files/WorkFile.h"

#include <algorithm>
#include <cstdio>

using namespace e2e;

namespace {

// The cell the canvas title names: "X: 12  Y: 40   - ..." gives 12, 40.
bool cellOfTitle(const std::string& title, int& column, int& row) {
    return std::sscanf(title.c_str(), "X: %d  Y: %d", &column, &row) == 2;
}

} // namespace

class LevelsetSizeTest : public DesktopTest {};

// File → New levelset… at 100 x 100 x 3, the wheel scrolls down, a filled rectangle is
// dragged, Ctrl+Q: the last-work file holds the rectangle in the cells under the drag.
TEST_F(LevelsetSizeTest, ANewLargeLevelsetFromTheDialogTakesARectangleAfterTheWheel) {
    ASSERT_NO_FATAL_FAILURE(start());
    desktop.activate(editorWindow);
    desktop.key("ctrl+n");
    ASSERT_TRUE(waitFor([&] { return !desktop.windowsNamed("^New levelset$").empty(); }))
        << "no New levelset window";
    // Columns, rows, levels; the first box has the keys.
    for (const char* value : {"100", "100", "3"}) {
        desktop.key("ctrl+a");
        desktop.xdotool({"type", "--delay", "20", value});
        desktop.key("Tab");
    }
    desktop.key("Return");
    ASSERT_TRUE(waitFor([&] {
        desktop.nudgeWindowManager();
        return desktop.clientRect(canvasWindow).width > 466 &&
               desktop.outerRect(editorWindow).y == desktop.outerRect(canvasWindow).bottom();
    })) << "the new grid was not laid out";
    ASSERT_TRUE(waitForWindowAtRest(canvasWindow));

    desktop.activate(canvasWindow);
    desktop.key("ctrl+4"); // filled rectangle
    const Rect c = desktop.clientRect(canvasWindow);
    // The new grid shows from its top left corner at 100 %: the point lies over cell (7, 7).
    // Its title comes after that of the cell the pointer passes first, so the wait is for
    // exactly this cell, never for a title that merely changed.
    const Point from{c.x + 8 + 100 + 7, c.y + 8 + 100 + 7};
    const int column = 7, row = 7;
    desktop.moveTo({from.x + 15, from.y + 15});
    desktop.moveTo(from);
    ASSERT_TRUE(waitFor([&] {
        int shownColumn = -1, shownRow = -1;
        return cellOfTitle(desktop.title(canvasWindow), shownColumn, shownRow) &&
               shownColumn == column && shownRow == row;
    })) << desktop.title(canvasWindow);
    // Five notches down, the mouse resting: the view scrolls, the same point shows a lower row.
    for (int notch = 0; notch < 5; ++notch)
        desktop.xdotool({"click", "5"});
    // Only down: the same column, a lower row (the title may pass the rows of the notches
    // between; the file tells where the view came to rest).
    ASSERT_TRUE(waitFor([&] {
        int scrolledColumn = -1, scrolledRow = -1;
        return cellOfTitle(desktop.title(canvasWindow), scrolledColumn, scrolledRow) &&
               scrolledColumn == column && scrolledRow > row;
    })) << "the wheel did not scroll down alone: "
        << desktop.title(canvasWindow);

    const Point to{from.x + 3 * 15, from.y + 2 * 15};
    desktop.press(1);
    desktop.moveTo({from.x + 20, from.y + 10});
    desktop.moveTo(to);
    int toColumn = -1, toRow = -1;
    ASSERT_TRUE(waitFor([&] {
        return cellOfTitle(desktop.title(canvasWindow), toColumn, toRow) && toColumn == column + 3;
    })) << desktop.title(canvasWindow);
    desktop.release(1);

    desktop.key("ctrl+q");
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not quit";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), 100, 100, 3);
    EXPECT_EQ(work.columnCount, 100);
    // A filled block of 4 x 3 weak platforms in columns 7 to 10, below the rows the view
    // showed there before the wheel.
    int painted = 0, top = 300;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 300; ++y)
            if (work.levelField(x, y) != 0) {
                ++painted;
                top = std::min(top, y);
            }
    EXPECT_EQ(painted, 4 * 3);
    EXPECT_GT(top, row);
    for (int x = column; x <= column + 3; ++x)
        for (int y = top; y <= top + 2; ++y)
            EXPECT_EQ(work.levelField(x, y), 1) << x << "," << y;
}

// A second editor started while the first's windows stand at their places opens a title
// bar's height down and to the right of them.
TEST_F(LevelsetSizeTest, ASecondEditorStartsOffsetFromTheFirst) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Rect firstCanvas = desktop.outerRect(canvasWindow);
    const Rect firstEditor = desktop.outerRect(editorWindow);
    const std::optional<Extents> frame = desktop.frameExtents(canvasWindow);
    ASSERT_TRUE(frame && frame->top > 0);

    Editor other(desktop, scratch / "program");
    other.start();
    unsigned long otherCanvas = 0, otherEditor = 0;
    const bool placed = waitFor(
        [&] {
            desktop.nudgeWindowManager();
            for (unsigned long w : desktop.windowsOfClass("^LevelEditor$")) {
                if (w == canvasWindow || w == editorWindow || !desktop.frameExtents(w))
                    continue;
                const std::string title = desktop.title(w);
                if (title.rfind("Level-Editor for:", 0) == 0)
                    otherEditor = w;
                else if (title.rfind("X: ", 0) == 0)
                    otherCanvas = w;
            }
            if (!otherCanvas || !otherEditor)
                return false;
            const Rect a = desktop.outerRect(otherCanvas);
            const Rect b = desktop.outerRect(otherEditor);
            return a.x == firstCanvas.x + frame->top && a.y == firstCanvas.y + frame->top &&
                   b.x == firstEditor.x + frame->top && b.y == firstEditor.y + frame->top;
        },
        60s);
    EXPECT_TRUE(placed) << "second canvas at " << desktop.outerRect(otherCanvas).x << ","
                        << desktop.outerRect(otherCanvas).y << ", first at " << firstCanvas.x << ","
                        << firstCanvas.y << ", title bar " << frame->top;
    // The first stays where it was.
    EXPECT_EQ(desktop.outerRect(canvasWindow).x, firstCanvas.x);
    EXPECT_EQ(desktop.outerRect(canvasWindow).y, firstCanvas.y);

    // Zoomed in and back, the second editor's windows take their offset places again: a zoom
    // step places them with the other editor found at the start, without asking again.
    const Rect shifted = desktop.outerRect(otherCanvas);
    desktop.activate(otherCanvas);
    desktop.key("ctrl+plus");
    EXPECT_TRUE(waitFor([&] { return desktop.outerRect(otherCanvas).width > shifted.width; }))
        << "the second canvas kept its width " << shifted.width;
    desktop.key("ctrl+minus");
    EXPECT_TRUE(waitFor([&] {
        const Rect a = desktop.outerRect(otherCanvas);
        return a.x == shifted.x && a.y == shifted.y && a.width == shifted.width;
    })) << "second canvas at "
        << desktop.outerRect(otherCanvas).x << "," << desktop.outerRect(otherCanvas).y
        << ", before the zoom at " << shifted.x << "," << shifted.y;
    EXPECT_EQ(desktop.outerRect(canvasWindow).x, firstCanvas.x);
    EXPECT_EQ(desktop.outerRect(canvasWindow).y, firstCanvas.y);
}
