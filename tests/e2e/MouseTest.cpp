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
    ~MouseTest() override { other_.stop(); }
    // The editor on a display without a manager, which then starts and frames its windows.
    void startWithTheManagerLate() {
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
    }
    // The window the manager names active, 0 for none.
    unsigned long activeWindow() const {
        const std::string text =
            desktop.run({"xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"}).text;
        const std::size_t at = text.find("0x");
        return at == std::string::npos ? 0 : std::stoul(text.substr(at), nullptr, 16);
    }

private:
    Process other_;

protected:
    // The canvas window active, another program's window is clicked; then it stays active.
    ::testing::AssertionResult anotherProgramKeepsTheFocus() {
        if (!waitFor([&] { return activeWindow() == canvasWindow; }))
            return ::testing::AssertionFailure() << "the canvas window was never active";
        other_.start({"xmessage", "-title", "other-program", "-geometry", "+900+800", "other"},
                     {"DISPLAY=" + desktop.display()}, scratch / "other.log");
        unsigned long other = 0;
        if (!waitFor([&] {
                desktop.nudgeWindowManager();
                const std::vector<unsigned long> found = desktop.windowsNamed("^other-program$");
                other = found.empty() ? 0 : found.front();
                return other != 0 && desktop.frameExtents(other);
            }))
            return ::testing::AssertionFailure() << "the other program's window was not framed";
        const Rect rect = desktop.clientRect(other);
        desktop.click({rect.x + rect.width / 2, rect.y + 4});
        if (!waitFor([&] { return activeWindow() == other; }))
            return ::testing::AssertionFailure() << "the other program was never active";
        if (waitFor([&] { return activeWindow() != other; }, 3s))
            return ::testing::AssertionFailure() << "the editor took the focus back";
        return ::testing::AssertionSuccess();
    }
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
    ASSERT_NO_FATAL_FAILURE(startWithTheManagerLate());
    EXPECT_TRUE(moveOver(7, 5));
    EXPECT_TRUE(moveOver(12, 9));
}

// Whichever came first, the editor or the manager, a designer who turns to another program
// after the start keeps it: the editor asks for the activation at its start only.
TEST_F(MouseTest, AnotherProgramTurnedToAfterTheStartKeepsTheFocus) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(anotherProgramKeepsTheFocus());
}

TEST_F(MouseTest, AnotherProgramTurnedToKeepsTheFocusWhenTheManagerCameLater) {
    ASSERT_NO_FATAL_FAILURE(startWithTheManagerLate());
    EXPECT_TRUE(anotherProgramKeepsTheFocus());
}
