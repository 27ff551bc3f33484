// Two editors on one work folder, ended together or one of them killed, and a recovery file
// given back where the designer was.
#include "Desktop.h"

#include "files/LastWorkCopies.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <csignal>

using namespace e2e;

namespace {

// A levelset of the editor's default grid whose level `level` holds `donuts` donuts in its
// bottom row and whose level 1 has the given name.
void writeLevelset(const fs::path& path, const std::string& name, int level, int donuts) {
    writeWorkFile(path, 30, 24, 50, [&](brakkel::LevelStore& store) {
        store.levelName(1) = name;
        for (int column = 0; column < donuts; ++column)
            store.cell(level, column, 23) = 300; // a donut
    });
}

// The painted cells of a level (every test paints donuts only).
int donutsOn(const brakkel::WorkFileContent& work, int level) {
    int donuts = 0;
    for (int column = 0; column < 30; ++column)
        for (int row = 0; row < 24; ++row)
            donuts += work.levelField(column, (level - 1) * 24 + row) != 0;
    return donuts;
}

} // namespace

class TwoEditorsTest : public DesktopTest {
protected:
    fs::path workFolder() const { return scratch / "program" / "LevelsInProgress"; }

    // The recovery files of every editor, in the work folder's hidden folder.
    std::vector<fs::path> recoveryFiles() const {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& slot : fs::directory_iterator(workFolder() / ".recovery", error))
            if (fs::exists(slot.path() / "RECOVER.LED"))
                files.push_back(slot.path() / "RECOVER.LED");
        return files;
    }
    bool waitForWindows(std::size_t count) {
        return waitFor(
            [&] {
                desktop.nudgeWindowManager();
                return desktop.windowsOfClass("^LevelEditor$").size() >= count;
            },
            60s);
    }
    // Some canvas window's title holds text.
    ::testing::AssertionResult waitForCanvasTitleWith(const std::string& text) {
        std::string titles;
        if (waitFor(
                [&] {
                    titles.clear();
                    for (unsigned long w : desktop.windowsOfClass("^LevelEditor$")) {
                        const std::string title = desktop.title(w);
                        titles += "\"" + title + "\" ";
                        if (title.rfind("X: ", 0) == 0 && title.find(text) != std::string::npos)
                            return true;
                    }
                    return false;
                },
                30s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no title with \"" << text << "\": " << titles;
    }
};

// Editor A is killed with a stroke in its recovery file; editor B, started while A ran,
// quits cleanly. B's quit removes only its own file: A's work is offered at the next start.
TEST_F(TwoEditorsTest, TheOthersQuitKeepsAKilledEditorsRecoveryForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(start());
    strokeOfThreeDonuts();
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 3 "));
    ASSERT_TRUE(waitFor([&] { return recoveryFiles().size() == 1; }, 30s)) << "no recovery file";

    Editor other(desktop, scratch / "program");
    other.start();
    ASSERT_TRUE(waitForWindows(4)) << "the second editor did not come up";
    ASSERT_EQ(::kill(editor->pid(), SIGKILL), 0);
    ASSERT_TRUE(editor->waitForExit(20s));
    ASSERT_EQ(::kill(other.pid(), SIGTERM), 0);
    ASSERT_TRUE(other.waitForExit(20s)) << "the second editor did not leave on SIGTERM";
    EXPECT_TRUE(fs::exists(workFolder() / "LASTWORK.LED"));

    const std::vector<fs::path> left = recoveryFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(donutsOn(brakkel::ReadWorkFile(left[0].string(), 30, 24, 50), 1), 3);

    editor.reset();
    editor.emplace(desktop, scratch / "program");
    editor->start();
    ASSERT_NO_FATAL_FAILURE(answerRestoreWithYes());
    EXPECT_TRUE(waitForCanvasTitleWith("Donuts: 3 "));
}

// A logout with two editors open: both get SIGTERM at the same moment, and the work of both
// sessions is on disk afterwards, one as the last work, the other as its dated copy.
TEST_F(TwoEditorsTest, EditorsEndedTogetherBothKeepTheirWork) {
    fs::create_directories(workFolder());
    writeLevelset(workFolder() / "second.LED", "second session", 1, 7);
    ASSERT_NO_FATAL_FAILURE(start());
    strokeOfThreeDonuts();
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 3 "));

    Editor other(desktop, scratch / "program");
    other.start({(workFolder() / "second.LED").string()});
    ASSERT_TRUE(waitForWindows(4)) << "the second editor did not come up";
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 7 ")) << "the second editor did not load";

    ASSERT_EQ(::kill(editor->pid(), SIGTERM), 0);
    ASSERT_EQ(::kill(other.pid(), SIGTERM), 0);
    ASSERT_TRUE(editor->waitForExit(20s));
    ASSERT_TRUE(other.waitForExit(20s));

    std::vector<fs::path> kept = brakkel::lastWorkCopies(workFolder());
    kept.push_back(workFolder() / "LASTWORK.LED");
    std::vector<int> donuts;
    for (const fs::path& file : kept)
        donuts.push_back(donutsOn(brakkel::ReadWorkFile(file.string(), 30, 24, 50), 1));
    std::sort(donuts.begin(), donuts.end());
    EXPECT_EQ(donuts, (std::vector<int>{3, 7}));
}

// Killed while on level 2 of a file opened at start: the restore goes back to level 2, and
// Ctrl+S saves into that file.
TEST_F(TwoEditorsTest, RecoveryRestoredWithItsFileNameAndLevel) {
    fs::create_directories(workFolder());
    const fs::path file = workFolder() / "a.LED";
    writeLevelset(file, "a", 2, 5);
    ASSERT_NO_FATAL_FAILURE(start(true, {file.string()}));
    // The level arrows' right half: on to level 2.
    const Rect client = desktop.clientRect(editorWindow);
    desktop.click({client.x + 217, client.y + client.height - 161 + 105});
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 5 ")) << "not on level 2";
    strokeOfThreeDonuts();
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 8 "));
    ASSERT_TRUE(waitFor(
        [&] {
            const auto files = recoveryFiles();
            return files.size() == 1 &&
                   donutsOn(brakkel::ReadWorkFile(files[0].string(), 30, 24, 50), 2) == 8;
        },
        30s))
        << "the stroke is in no recovery file";
    ASSERT_EQ(::kill(editor->pid(), SIGKILL), 0);
    ASSERT_TRUE(editor->waitForExit(20s));

    editor.reset();
    editor.emplace(desktop, scratch / "program");
    editor->start();
    ASSERT_NO_FATAL_FAILURE(answerRestoreWithYes());
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 8 ")) << "not back on level 2";

    std::vector<unsigned long> windows = desktop.windowsOfClass("^LevelEditor$");
    for (unsigned long w : windows)
        if (desktop.title(w).rfind("Level-Editor for:", 0) == 0)
            desktop.activate(w);
    desktop.key("ctrl+s");
    EXPECT_TRUE(waitFor(
        [&] { return donutsOn(brakkel::ReadWorkFile(file.string(), 30, 24, 50), 2) == 8; }, 30s))
        << "Ctrl+S did not save into the file the work came from";
}

// A program folder whose name is no UTF-8 still gets its recovery file and, when the editor
// is ended, its last-work file.
TEST_F(TwoEditorsTest, ProgramFolderNamedInAnotherEncoding) {
    const std::string name = "Arbeit-\xe4\xf6\xfc"; // Latin-1 bytes
    ASSERT_NO_FATAL_FAILURE(start(true, {}, name));
    strokeOfThreeDonuts();
    ASSERT_TRUE(waitForCanvasTitleWith("Donuts: 3 "));
    const fs::path work = scratch / name / "LevelsInProgress";
    ASSERT_TRUE(waitFor(
        [&] {
            std::error_code error;
            for (const auto& slot : fs::directory_iterator(work / ".recovery", error))
                if (fs::exists(slot.path() / "RECOVER.LED"))
                    return true;
            return false;
        },
        30s))
        << "no recovery file";
    ASSERT_EQ(::kill(editor->pid(), SIGTERM), 0);
    ASSERT_TRUE(editor->waitForExit(20s));
    EXPECT_EQ(donutsOn(brakkel::ReadWorkFile((work / "LASTWORK.LED").string(), 30, 24, 50), 1), 3);
}
