// The drawing tools with real X input: shapes and fills reach the saved work, and a block
// travels from one running editor to another through the X clipboard.
#include "Desktop.h"

#include "files/WorkFile.h"

using namespace e2e;

namespace {

std::string canvasTitle(int column, int row, int donuts) {
    return "X: " + std::to_string(column) + "  Y: " + std::to_string(row) +
           "   - Donuts: " + std::to_string(donuts) +
           "  Opps: 0  Nubos: 0  Goals: 0  Phoenix: 0  ?: 0";
}

} // namespace

class DrawingToolsTest : public DesktopTest {
protected:
    void drag(Point from, Point to) {
        desktop.moveTo(from);
        desktop.press(1);
        desktop.moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        desktop.moveTo(to);
        desktop.release(1);
    }
    brakkel::WorkFileContent quitAndReadLastWork(Editor& which) {
        desktop.key("ctrl+q");
        EXPECT_TRUE(which.waitForExit(20s)) << "the editor did not quit";
        return brakkel::ReadWorkFile(which.lastWorkFile().string(), 30, 24, 50);
    }
};

TEST_F(DrawingToolsTest, FilledRectangleAndFillClickReachTheSavedWork) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The weak platform, chosen at start, as a filled rectangle over columns 2..5, rows 2..4.
    desktop.activate(canvasWindow);
    desktop.key("ctrl+4");
    drag(cellCentre(5, 4), cellCentre(2, 2));
    ASSERT_TRUE(waitForTitle(canvasWindow, canvasTitle(2, 2, 0)));

    // The donut poured into the empty cells around it: all but the twelve platforms.
    desktop.click(paletteSlot(1, 0));
    desktop.key("ctrl+5");
    desktop.click(cellCentre(20, 20));
    ASSERT_TRUE(waitForTitle(canvasWindow, canvasTitle(20, 20, 720 - 12)));

    const brakkel::WorkFileContent work = quitAndReadLastWork(*editor);
    const int32_t donut = work.levelField(20, 20);
    EXPECT_EQ(donut / 100, 3) << "cell value " << donut;
    for (int column = 0; column < 30; ++column)
        for (int row = 0; row < 24; ++row) {
            const bool platform = column >= 2 && column <= 5 && row >= 2 && row <= 4;
            EXPECT_EQ(work.levelField(column, row), platform ? 1 : donut) << column << "," << row;
        }
}

TEST_F(DrawingToolsTest, ABlockCopiedInOneEditorPastesInAnother) {
    ASSERT_NO_FATAL_FAILURE(start());
    strokeOfThreeDonuts(); // cells 2..4 of row 3
    ASSERT_TRUE(waitForTitle(canvasWindow, canvasTitle(4, 3, 3)));
    // Selected from (1, 2) to (4, 3): an empty row above the donuts, and an empty column left.
    desktop.key("ctrl+6");
    drag(cellCentre(1, 2), cellCentre(4, 3));
    desktop.key("ctrl+shift+c");

    // A second editor beside the first; both stay running, the first owns the clipboard.
    Editor second(desktop, scratch / "second");
    second.start();
    unsigned long secondCanvas = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            desktop.nudgeWindowManager();
            for (unsigned long w : desktop.windowsOfClass("^LevelEditor$"))
                if (w != canvasWindow && w != editorWindow && desktop.title(w).rfind("X: ", 0) == 0)
                    secondCanvas = w;
            return secondCanvas != 0 && desktop.frameExtents(secondCanvas).has_value();
        },
        60s))
        << "the second editor's canvas did not appear";
    const unsigned long firstCanvas = canvasWindow;
    canvasWindow = secondCanvas; // cellCentre() now points into the second editor

    desktop.activate(secondCanvas);
    desktop.key("ctrl+shift+v");
    desktop.moveTo(cellCentre(10, 11));
    desktop.click(cellCentre(10, 10));
    ASSERT_TRUE(waitForTitle(secondCanvas, canvasTitle(10, 10, 3)));

    const brakkel::WorkFileContent work = quitAndReadLastWork(second);
    const int32_t donut = work.levelField(11, 11);
    EXPECT_EQ(donut / 100, 3) << "cell value " << donut;
    for (int column = 0; column < 30; ++column)
        for (int row = 0; row < 24; ++row)
            EXPECT_EQ(work.levelField(column, row),
                      row == 11 && column >= 11 && column <= 13 ? donut : 0)
                << column << "," << row;
    canvasWindow = firstCanvas;
}
