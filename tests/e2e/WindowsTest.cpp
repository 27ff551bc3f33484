// The two windows as a window manager and a real mouse and keyboard meet them.
#include "Desktop.h"

#include "files/WorkFile.h"

using namespace e2e;

namespace {

const std::string kEditorTitle = "Level-Editor for: Brakkel Oskel edition.  V1.02";
const std::string kNoItems = "Donuts: 0  Opps: 0  Nubos: 0  Goals: 0  Phoenix: 0  ?: 0";

std::string canvasTitle(int column, int row, const std::string& counts = kNoItems) {
    return "X: " + std::to_string(column) + "  Y: " + std::to_string(row) + "   - " + counts;
}

} // namespace

// What the manager shows in the title bars is the text alone; the program's name stays in
// WM_CLASS, where the desktop looks for it.
TEST_F(DesktopTest, TitlesAreExactlyTheWindowsOwnTexts) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(desktop.title(editorWindow), kEditorTitle);
    EXPECT_TRUE(waitForTitle(canvasWindow, canvasTitle(0, 0)));
    EXPECT_EQ(desktop.property(editorWindow, "WM_CLASS"), "\"LevelEditor\", \"LevelEditor\"");
    EXPECT_EQ(desktop.property(canvasWindow, "WM_CLASS"), "\"LevelEditor\", \"LevelEditor\"");

    // Help > About through the keyboard: Alt enters the menu bar, Left wraps to "Help".
    desktop.activate(editorWindow);
    desktop.key("alt");
    desktop.key("Left");
    desktop.key("Down");
    desktop.key("Return");
    std::vector<unsigned long> about;
    ASSERT_TRUE(waitFor([&] {
        about = desktop.windowsNamed("^Information");
        return !about.empty();
    })) << "no about box";
    EXPECT_EQ(desktop.title(about.front()), "Information");
    EXPECT_EQ(desktop.property(about.front(), "WM_CLASS"), "\"LevelEditor\", \"LevelEditor\"");
    desktop.key("Return");
    EXPECT_TRUE(waitFor([&] { return desktop.windowsNamed("^Information").empty(); }));
}

// Alt+F4 makes openbox send WM_DELETE_WINDOW, whatever the window's hints ask for.
TEST_F(DesktopTest, CanvasWindowRefusesToBeClosed) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(desktop.property(canvasWindow, "_MOTIF_WM_HINTS"), "0x3, 0x4, 0xa, 0x0, 0x0");
    desktop.activate(canvasWindow);
    desktop.key("alt+F4");
    // The manager handles its requests in order: once it has activated the editor window it
    // has sent the close request, and the canvas window received it before the moves below.
    desktop.activate(editorWindow);
    desktop.moveTo(cellCentre(3, 4));
    ASSERT_TRUE(waitForTitle(canvasWindow, canvasTitle(3, 4)));
    EXPECT_TRUE(desktop.isViewable(canvasWindow));
    EXPECT_TRUE(editor->running());
}

// The editor window's frame starts where the canvas window's frame ends, both centred.
TEST_F(DesktopTest, WindowsArePlacedByTheirOuterFrames) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Extents canvasFrame = *desktop.frameExtents(canvasWindow);
    ASSERT_GT(canvasFrame.top, 0) << "openbox draws a title bar";
    Rect canvas, editorFrame;
    const bool placed = waitFor([&] {
        canvas = desktop.outerRect(canvasWindow);
        editorFrame = desktop.outerRect(editorWindow);
        return canvas.y == 5 && editorFrame.y == canvas.height + 5 &&
               canvas.x == (desktop.screenWidth() - canvas.width) / 2 &&
               editorFrame.x == (desktop.screenWidth() - editorFrame.width) / 2;
    });
    EXPECT_TRUE(placed) << "canvas frame " << canvas.x << "," << canvas.y << " " << canvas.width
                        << "x" << canvas.height << ", editor frame " << editorFrame.x << ","
                        << editorFrame.y << " " << editorFrame.width << "x" << editorFrame.height;
    EXPECT_EQ(desktop.clientRect(canvasWindow).width, 466);
    EXPECT_EQ(desktop.clientRect(canvasWindow).height, 385);
}

// Without a manager nothing frames the windows: the client areas are placed.
TEST_F(DesktopTest, WithoutAManagerTheClientAreasArePlaced) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    Rect canvas, editorArea;
    const bool placed = waitFor([&] {
        canvas = desktop.clientRect(canvasWindow);
        editorArea = desktop.clientRect(editorWindow);
        return canvas.x == (1280 - 466) / 2 && canvas.y == 5 && editorArea.y == 385 + 5 &&
               editorArea.x == (1280 - editorArea.width) / 2;
    });
    EXPECT_TRUE(placed) << "canvas " << canvas.x << "," << canvas.y << ", editor " << editorArea.x
                        << "," << editorArea.y;
}

// A back-button click between a stroke and Ctrl+Z takes no undo snapshot of its own.
TEST_F(DesktopTest, BackButtonLeavesTheStrokeUndoable) {
    ASSERT_NO_FATAL_FAILURE(start());
    strokeOfThreeDonuts();
    ASSERT_TRUE(waitForTitle(canvasWindow, canvasTitle(4, 3,
                                                       "Donuts: 3  Opps: 0  Nubos: 0  Goals: 0 "
                                                       " Phoenix: 0  ?: 0")));

    desktop.click(cellCentre(6, 6), 8);
    desktop.key("ctrl+z");
    EXPECT_TRUE(waitForTitle(canvasWindow, canvasTitle(6, 6)));

    // What the editor keeps on leaving agrees.
    desktop.key("ctrl+q");
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not quit";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), 30, 24, 50);
    for (int column = 0; column < 30; ++column)
        for (int row = 0; row < 24; ++row)
            EXPECT_EQ(work.levelField(column, row), 0) << column << "," << row;
}

// Pointer motion arrives as far apart as the hand moves it: a drag across a whole row that
// reaches the editor as one jump from the first cell to the last still fills every cell.
TEST_F(DesktopTest, FastDragAcrossARowPaintsEveryCell) {
    constexpr int kRow = 5;
    constexpr int kLastColumn = 29;
    ASSERT_NO_FATAL_FAILURE(start());
    desktop.click(paletteSlot(1, 0)); // the donut
    desktop.moveTo(cellCentre(0, kRow));
    desktop.press(1);
    desktop.moveTo(cellCentre(kLastColumn, kRow));
    desktop.release(1);
    ASSERT_TRUE(waitForTitle(canvasWindow, canvasTitle(kLastColumn, kRow,
                                                       "Donuts: 30  Opps: 0  Nubos: 0  Goals: 0 "
                                                       " Phoenix: 0  ?: 0")));

    desktop.key("ctrl+q");
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not quit";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), 30, 24, 50);
    const int32_t donut = work.levelField(0, kRow);
    EXPECT_EQ(donut / 100, 3) << "cell value " << donut;
    for (int column = 0; column < 30; ++column)
        for (int row = 0; row < 24; ++row)
            EXPECT_EQ(work.levelField(column, row), row == kRow ? donut : 0)
                << column << "," << row;
}
