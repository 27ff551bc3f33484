// How the editor ends when it is not quit: a signal from outside, or a crash.
#include "Desktop.h"

#include "files/WorkFile.h"

#include <csignal>
#include <sys/stat.h>

using namespace e2e;

namespace {

const std::string kThreeDonuts = "Donuts: 3  Opps: 0  Nubos: 0  Goals: 0  Phoenix: 0  ?: 0";

} // namespace

class EndOfRunTest : public DesktopTest {
protected:
    void strokeOfDonuts() {
        strokeOfThreeDonuts();
        ASSERT_TRUE(waitForTitle(canvasWindow, "X: 4  Y: 3   - " + kThreeDonuts));
    }
    fs::path workFolder() const { return editor->programFolder() / "LevelsInProgress"; }
    // Whether the editor's recovery file (in its folder of the hidden recovery folder) exists.
    bool recoveryFileExists() const {
        std::error_code error;
        for (const auto& slot : fs::directory_iterator(workFolder() / ".recovery", error))
            if (fs::exists(slot.path() / "RECOVER.LED"))
                return true;
        return false;
    }
};

TEST_F(EndOfRunTest, TerminateSignalLeavesTheStrokeInTheLastWorkFile) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(strokeOfDonuts());
    // Once the recovery file is there, leaving must also remove it.
    ASSERT_TRUE(waitFor([&] { return recoveryFileExists(); }, 30s)) << "no recovery file";

    ASSERT_EQ(::kill(editor->pid(), SIGTERM), 0);
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not leave on SIGTERM";
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), 30, 24, 50);
    for (int column = 2; column <= 4; ++column)
        EXPECT_NE(work.levelField(column, 3), 0) << column;
    EXPECT_EQ(work.levelField(5, 3), 0);
    // Left as by "Quit": nothing to recover.
    EXPECT_FALSE(recoveryFileExists());
}

TEST_F(EndOfRunTest, AfterAKillTheNextStartOffersTheStrokeBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(strokeOfDonuts());
    // A few seconds after the stroke the recovery file holds it.
    ASSERT_TRUE(waitFor([&] { return recoveryFileExists(); }, 30s)) << "no recovery file";
    ASSERT_EQ(::kill(editor->pid(), SIGKILL), 0);
    ASSERT_TRUE(editor->waitForExit(20s));
    EXPECT_FALSE(fs::exists(editor->lastWorkFile()));

    const fs::path program = editor->programFolder();
    editor.reset();
    editor.emplace(desktop, program);
    editor->start();
    ASSERT_NO_FATAL_FAILURE(answerRestoreWithYes());

    // The restored level 1 shows the stroke in the canvas window's title.
    std::string titles;
    EXPECT_TRUE(waitFor(
        [&] {
            titles.clear();
            for (unsigned long w : desktop.windowsOfClass("^LevelEditor$")) {
                const std::string title = desktop.title(w);
                titles += "\"" + title + "\" ";
                if (title.find("- " + kThreeDonuts) != std::string::npos)
                    return true;
            }
            return false;
        },
        30s))
        << "the restored stroke does not show; titles " << titles;
}

// A FIFO named on the command line would hold the start in open() until a writer came, with
// the signals unread. It is refused unopened: both windows come up with the error box over
// them, and SIGTERM then leaves as "Quit" does, writing the last work.
TEST_F(EndOfRunTest, AFifoOnTheCommandLineIsRefusedAndTerminateKeepsTheLastWork) {
    const fs::path fifo = scratch / "fifo.LED";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(start(true, {fifo.string()}));
    std::vector<unsigned long> box;
    ASSERT_TRUE(waitFor(
        [&] {
            box = desktop.windowsNamed("^LevelEditor$");
            return !box.empty();
        },
        20s))
        << "no error box";
    EXPECT_FALSE(fs::exists(editor->lastWorkFile()));

    ASSERT_EQ(::kill(editor->pid(), SIGTERM), 0);
    ASSERT_TRUE(editor->waitForExit(20s)) << "the editor did not leave on SIGTERM";
    EXPECT_EQ(editor->exitStatus(), 0);
    ASSERT_TRUE(fs::exists(editor->lastWorkFile()));
    const brakkel::WorkFileContent work =
        brakkel::ReadWorkFile(editor->lastWorkFile().string(), 30, 24, 50);
    EXPECT_EQ(work.levelField(2, 3), 0);
}
