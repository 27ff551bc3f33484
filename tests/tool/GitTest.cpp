// levelset-tool as git's textconv and merge driver, in a real repository, set up as the
// README tells a team to.
#include "ToolFixture.h"

#include <cstdio>

using namespace brakkel;

namespace tooltest {
namespace {

struct ShellRun {
    int status = -1;
    std::string output; // standard output and error together
};

class GitTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        repo = folder("repo");
        const std::string tool = LEVELSET_TOOL;
        git("init -q -b main .");
        git("config user.name Designer");
        git("config user.email designer@example.org");
        git("config diff.brakkel.textconv '" + tool + " textconv'");
        git("config merge.brakkel.name 'Brakkel levelset merge'");
        git("config merge.brakkel.driver '" + tool + " merge %O %A %B --name %P'");
        writeBytes(repo / ".gitattributes", "*.LED diff=brakkel merge=brakkel\n");
        makeValid(1);
        makeValid(2);
        makeValid(3);
        commitLevels("the base", 2);
    }

    // Runs a git command in the repository, with no user or system configuration.
    ShellRun git(const std::string& args) {
        const std::string command = "cd '" + repo.string() + "' && HOME='" + dir.string() +
                                    "' GIT_CONFIG_NOSYSTEM=1 git " + args + " 2>&1";
        ShellRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            throw std::runtime_error("cannot run git");
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.output.append(buffer, got);
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Saves the store as repo/levels.LED and commits it with everything else.
    void commitLevels(const std::string& message, int currentLevel = 2) {
        header.currentLevel = currentLevel;
        SaveWorkFile((repo / "levels.LED").string(), header, *store, kLevels, "102");
        const ShellRun add = git("add -A");
        ASSERT_EQ(add.status, 0) << add.output;
        const ShellRun commit = git("commit -q -m '" + message + "'");
        ASSERT_EQ(commit.status, 0) << commit.output;
    }

    std::string expectedFile(int currentLevel) {
        return readBytes(saveWork("expected.LED", currentLevel, "102"));
    }

    fs::path repo;
};

TEST_F(GitTest, BranchesEditingDifferentLevelsMergeCleanly) {
    const LevelStore base = *store;
    ASSERT_EQ(git("checkout -q -b wald").status, 0);
    store->cell(1, 7, 2) = kDonut;
    store->levelName(1) = "Wald";
    commitLevels("a donut in level 1");

    ASSERT_EQ(git("checkout -q main").status, 0);
    *store = base;
    store->cell(3, 2, 4) = 4;
    store->extraValue(3, 7) = 6;
    commitLevels("a ladder and music 6 in level 3", 3);

    const ShellRun merge = git("merge --no-edit wald");
    EXPECT_EQ(merge.status, 0) << merge.output;
    store->cell(1, 7, 2) = kDonut;
    store->levelName(1) = "Wald";
    EXPECT_EQ(readBytes(repo / "levels.LED"), expectedFile(3)) << "main's header, both edits";
    EXPECT_FALSE(fs::exists(repo / "levels.LED.conflicts"));
    EXPECT_EQ(git("status --porcelain").output, "");
}

TEST_F(GitTest, TheSameCellChangedOnBothBranchesIsAConflictNamingTheCell) {
    const LevelStore base = *store;
    ASSERT_EQ(git("checkout -q -b wald").status, 0);
    store->cell(2, 6, 3) = kGoal + 4;
    commitLevels("a goal on the ladder");

    ASSERT_EQ(git("checkout -q main").status, 0);
    *store = base;
    store->cell(2, 6, 3) = kDonut + 4;
    store->cell(3, 0, 2) = 1;
    commitLevels("a donut on the ladder");

    const ShellRun merge = git("merge --no-edit wald");
    EXPECT_NE(merge.status, 0);
    const std::string conflict = "level 2, column 6, row 3: base ladder, ours donut in front of "
                                 "a ladder, theirs goal in front of a ladder";
    EXPECT_NE(merge.output.find(conflict), std::string::npos) << merge.output;
    EXPECT_NE(merge.output.find("CONFLICT"), std::string::npos) << merge.output;
    EXPECT_EQ(readBytes(repo / "levels.LED.conflicts"), conflict + "\n");
    EXPECT_EQ(readBytes(repo / "levels.LED"), expectedFile(2)) << "ours kept";
    EXPECT_NE(git("status --porcelain").output.find("UU levels.LED"), std::string::npos);
}

// A hostile repository commits levels.LED.conflicts as a symbolic link to a file outside
// it (~/.bashrc, say) and a level name that would plant a command line there. A conflicting
// merge leaves that file as it was, and says why the list is missing.
TEST_F(GitTest, AConflictsFileCommittedAsALinkIsNeverWrittenThrough) {
    const fs::path outside = folder("home") / ".bashrc";
    writeBytes(outside, "alias ll='ls -l'\n");
    fs::create_symlink(outside, repo / "levels.LED.conflicts");
    const LevelStore base = *store;
    commitLevels("a conflicts file that points home");
    ASSERT_TRUE(fs::is_symlink(repo / "levels.LED.conflicts"));

    ASSERT_EQ(git("checkout -q -b wald").status, 0);
    store->levelName(2) = "x\ntouch PWNED; \"\"";
    commitLevels("a name with a line feed");
    ASSERT_EQ(git("checkout -q main").status, 0);
    *store = base;
    store->levelName(2) = "Leiter";
    commitLevels("another name");

    const ShellRun merge = git("merge --no-edit wald");
    EXPECT_NE(merge.status, 0);
    EXPECT_EQ(readBytes(outside), "alias ll='ls -l'\n");
    EXPECT_TRUE(fs::is_symlink(repo / "levels.LED.conflicts"));
    // The conflict line, escaped, and why it is in no file.
    EXPECT_NE(merge.output.find("level 2, name: base \"\", ours \"Leiter\", theirs "
                                "\"x\\x0atouch PWNED; \"\"\"\n"),
              std::string::npos)
        << merge.output;
    EXPECT_NE(merge.output.find("levels.LED.conflicts: Symbolischer Link oder keine reguläre "
                                "Datei, nicht überschrieben"),
              std::string::npos)
        << merge.output;
    EXPECT_EQ(merge.output.find("\ntouch PWNED"), std::string::npos) << merge.output;
    EXPECT_EQ(readBytes(repo / "levels.LED"), expectedFile(2)) << "ours kept";
}

TEST_F(GitTest, DiffThroughTextconvShowsTheChangedRow) {
    store->cell(2, 6, 3) = kDonut + 4;
    store->extraValue(2, 7) = 3;
    header.currentLevel = 2;
    SaveWorkFile((repo / "levels.LED").string(), header, *store, kLevels, "102");

    const ShellRun diff = git("diff --no-color levels.LED");
    EXPECT_EQ(diff.status, 0) << diff.output;
    EXPECT_NE(diff.output.find("\n-  3 ......H.\n+  3 ......ö.\n"), std::string::npos)
        << diff.output;
    EXPECT_NE(diff.output.find("\n-  value 7: 207\n+  Music: 3\n"), std::string::npos)
        << diff.output;
    // Only level 2 changed: level 1's rows are no part of the diff.
    EXPECT_EQ(diff.output.find("level 1 "), std::string::npos) << diff.output;
}

} // namespace
} // namespace tooltest
