// The canvas and the pointer as a hand moves it: no move paints after the button is up, and
// the first move after the start names its cell.
#include "Desktop.h"

#include "files/WorkFile.h"

#include <set>
#include <utility>

using namespace e2e;

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 100;
constexpr int kLevels = 50;

std::string cellOf(const std::string& title) {
    return title.substr(0, title.find("   - "));
}

std::string cellText(int column, int row) {
    return "X: " + std::to_string(column) + "  Y: " + std::to_string(row);
}

} // namespace

class MouseTest : public DesktopTest {
protected:
    // A levelset larger than the screen, so that the canvas scrolls.
    void startWithLargeFile() { startWithGrid(kColumns, kRows, kLevels); }
    // Moves the pointer over a cell and waits until the canvas names it.
    ::testing::AssertionResult moveOver(int column, int row) {
        desktop.moveTo(cellCentre(column, row));
        std::string title;
        if (waitFor([&] {
                title = cellOf(desktop.title(canvasWindow));
                return title == cellText(column, row);
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the canvas names " << title;
    }
};

// Twenty strokes, each released and followed by twenty plain moves across the canvas: the
// saved work holds the strokes' cells and nothing the plain moves passed over.
TEST_F(MouseTest, NoPlainMoveAfterAReleasePaints) {
    ASSERT_NO_FATAL_FAILURE(startWithLargeFile());
    std::set<std::pair<int, int>> stroked;
    for (int stroke = 0; stroke < 20; ++stroke) {
        const int row = 2 + 2 * stroke;
        desktop.moveTo(cellCentre(5, row));
        desktop.press(1);
        desktop.moveTo(cellCentre(10, row));
        desktop.moveTo(cellCentre(15, row));
        desktop.release(1);
        for (int column = 5; column <= 15; ++column)
            stroked.insert({column, row});
        for (int move = 0; move < 20; ++move)
            desktop.moveTo(cellCentre(20 + 2 * move, row + 1 + move % 2));
    }
    // Every move is handled before the levelset is kept.
    ASSERT_TRUE(moveOver(62, 30));

    desktop.key("ctrl+q");
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not quit";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), kColumns, kRows, kLevels);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            EXPECT_EQ(work.levelField(column, row) != 0, stroked.count({column, row}) == 1)
                << column << "," << row;
}

// Right after the start, before any click, the first move over the canvas names the cell
// under the pointer in its title.
TEST_F(MouseTest, TheFirstMoveAfterTheStartNamesItsCell) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(moveOver(7, 5));
    EXPECT_TRUE(moveOver(12, 9));
}

// A window manager that takes the screen after the editor's windows are up hands the focus
// to no window as it starts. The first move after that still names its cell, with no click.
TEST_F(MouseTest, TheFirstMoveNamesItsCellWhenTheManagerComesLater) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    // No window of another program: the manager's focus would fall back on the editor's.
    ASSERT_NO_FATAL_FAILURE(desktop.startWindowManager(true));
    ASSERT_TRUE(waitFor(
        [&] {
            desktop.nudgeWindowManager();
            return desktop.frameExtents(canvasWindow) && desktop.frameExtents(editorWindow);
        },
        60s))
        << "the manager framed no window of the editor";
    ASSERT_TRUE(waitForWindowAtRest(canvasWindow));
    EXPECT_TRUE(moveOver(7, 5));
    EXPECT_TRUE(moveOver(12, 9));
}
