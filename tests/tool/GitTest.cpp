// levelset-tool as git's textconv and merge driver, in a real repository, set up as the
// README tells a team to.
#include "ToolFixture.h"

#include <algorithm>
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

    // The same with the store's own level count in the header.
    void commitAllLevels(const std::string& message, int currentLevel) {
        WorkFileHeader h = header;
        h.currentLevel = currentLevel;
        h.maxLevels = store->maxLevels();
        SaveWorkFile((repo / "levels.LED").string(), h, *store, store->maxLevels(), "102");
        ASSERT_EQ(git("commit -q -a -m '" + message + "'").status, 0);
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

// Designer A added a level at the end, designer B edited level 3 and pulls.
TEST_F(GitTest, ALevelAddedOnOneBranchAndAnEditOnTheOtherMergeCleanly) {
    const LevelStore base = *store;
    const auto withFour = [](const LevelStore& three) {
        LevelStore four = LevelStore::withGrid(three.columnCount, three.rowCount, 4);
        four.extraValues = three.extraValues;
        four.levelNames = three.levelNames;
        for (int level = 1; level <= 3; ++level)
            for (int c = 0; c < three.columnCount; ++c)
                for (int r = 0; r < three.rowCount; ++r)
                    four.cell(level, c, r) = three.cell(level, c, r);
        four.levelName(4) = "Neu";
        four.cell(4, 3, 3) = kGoal;
        return four;
    };
    ASSERT_EQ(git("checkout -q -b wald").status, 0);
    *store = withFour(base);
    commitAllLevels("level 4 added", 4);

    ASSERT_EQ(git("checkout -q main").status, 0);
    *store = base;
    store->cell(3, 2, 4) = 4;
    store->levelName(3) = "Drei";
    commitAllLevels("a ladder in level 3", 3);

    const ShellRun merge = git("merge --no-edit wald");
    EXPECT_EQ(merge.status, 0) << merge.output;
    EXPECT_NE(merge.output.find("levels.LED: level 4 added at the end by theirs; 4 levels now"),
              std::string::npos)
        << merge.output;
    *store = withFour(*store);
    WorkFileHeader h = header;
    h.currentLevel = 3;
    h.maxLevels = 4;
    SaveWorkFile((dir / "expected.LED").string(), h, *store, 4, "102");
    EXPECT_EQ(readBytes(repo / "levels.LED"), readBytes(dir / "expected.LED"))
        << "main's header with 4 levels, main's edit, wald's level";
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

// Moving a window and saving: without the clean filter the diff shows where the windows went;
// with it, the file is not even modified.
TEST_F(GitTest, WindowPlacesShowInTheDiffOrAreKeptOutByTheCleanFilter) {
    header.canvasTop = 40;
    SaveWorkFile((repo / "levels.LED").string(), header, *store, kLevels, "102");
    ShellRun diff = git("diff --no-color levels.LED");
    EXPECT_NE(diff.output.find("\n-windows: canvas 0 x 0 at 0, 0; editor at 0, 0, 0 high\n"
                               "+windows: canvas 0 x 0 at 0, 40; editor at 0, 0, 0 high\n"),
              std::string::npos)
        << diff.output;

    // The README's clean filter: the committed file gets the fixed window lines.
    const std::string tool = LEVELSET_TOOL;
    git("config filter.brakkel-windows.clean '" + tool + " normalize'");
    writeBytes(repo / ".gitattributes",
               "*.LED diff=brakkel merge=brakkel filter=brakkel-windows\n");
    ASSERT_EQ(git("add -A").status, 0);
    ASSERT_EQ(git("commit -q -m 'windows kept out'").status, 0);
    header.canvasTop = 70;
    header.editorLeft = 12;
    SaveWorkFile((repo / "levels.LED").string(), header, *store, kLevels, "102");
    // git may still list the file by its size until it is added; there is nothing in it to
    // see or to commit.
    diff = git("diff --exit-code --no-color levels.LED");
    EXPECT_EQ(diff.status, 0) << diff.output;
    ASSERT_EQ(git("add -A").status, 0);
    EXPECT_EQ(git("status --porcelain").output, "");
    const std::string committed = git("show HEAD:levels.LED").output;
    EXPECT_TRUE(committed.starts_with("\r\n\r\n466\r\n385\r\n5\r\n0\r\n390\r\n0\r\n161\r\n20\r\n"))
        << committed.substr(0, 40);
}

// The CI script of docs/ci, as the workflow runs it on a pull request of two commits: two
// levels changed, one of them broken.
// The text of a file of the source tree.
std::string sourceFile(const std::string& path) {
    return readBytes(fs::path(BRAKKEL_SOURCE_DIR) / path);
}

// The workflow's own command, in a repository that holds the script where the workflow's
// head tells a team to put it, on the pull request's two commits.
TEST_F(GitTest, TheCiScriptChecksAndReviewsWhatAPullRequestChanged) {
    const std::string baseCommit = git("rev-parse HEAD").output.substr(0, 40);
    store->cell(2, 6, 3) = kDonut + 4;
    store->cell(2, 1, 0) = 0; // level 2's goal: its check fails
    store->cell(3, 7, 2) = kDonut;
    commitLevels("level 2 and 3 changed");
    const std::string headCommit = git("rev-parse HEAD").output.substr(0, 40);

    const std::string workflow = sourceFile("docs/ci/levelsets.yml");
    const std::size_t step = workflow.find("- name: Check and review the changed levelsets");
    ASSERT_NE(step, std::string::npos) << workflow;
    const std::size_t start = workflow.find("run: >", step) + 6;
    std::string command = workflow.substr(start, workflow.find("- name:", start) - start);
    for (const auto& [expression, value] :
         {std::pair<std::string, std::string>("${{ github.event.pull_request.base.sha }}",
                                              baseCommit),
          {"${{ github.event.pull_request.head.sha }}", headCommit}}) {
        ASSERT_NE(command.find(expression), std::string::npos) << command;
        command.replace(command.find(expression), expression.size(), value);
    }
    std::replace(command.begin(), command.end(), '\n', ' ');
    fs::create_directories(repo / "docs" / "ci");
    fs::copy_file(fs::path(BRAKKEL_SOURCE_DIR) / "docs/ci/review-levelsets.sh",
                  repo / "docs/ci/review-levelsets.sh");
    const ShellRun ci = git("version >/dev/null && LEVELSET_TOOL='" + std::string(LEVELSET_TOOL) +
                            "' QT_QPA_PLATFORM=offscreen " + command);
    EXPECT_EQ(ci.status, 1) << "a level fails\n" << ci.output;
    EXPECT_NE(ci.output.find("== levels.LED"), std::string::npos) << ci.output;
    EXPECT_NE(ci.output.find("levels.LED: 1 of levels 1..2 fail: 2"), std::string::npos)
        << ci.output;
    // What the workflow's last step uploads.
    EXPECT_NE(workflow.find("path: levelset-review\n", step), std::string::npos);
    const fs::path review = repo / "levelset-review";
    const std::string index = readBytes(review / "index.md");
    EXPECT_NE(index.find("- [levels.LED](levels.LED/index.md)\n"), std::string::npos) << index;
    const std::string page = readBytes(review / "levels.LED" / "index.md");
    EXPECT_NE(page.find(baseCommit + ":levels.LED → " + headCommit + ":levels.LED"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("![Level 2 before and after](level-2.png)"), std::string::npos);
    EXPECT_NE(page.find("![Level 3 before and after](level-3.png)"), std::string::npos);
    EXPECT_TRUE(fs::exists(review / "levels.LED" / "level-3.png"));
}

// The pre-commit hook as pre-commit runs it: its entry on the staged files that its pattern
// takes. A staged levelset with a failing level stops the commit; passing, it goes through.
TEST_F(GitTest, ThePreCommitHookChecksTheStagedLevelsets) {
    const std::string hooks = sourceFile(".pre-commit-hooks.yaml");
    const std::size_t entryAt = hooks.find("entry: ");
    ASSERT_NE(entryAt, std::string::npos) << hooks;
    const std::string entry = hooks.substr(entryAt + 7, hooks.find('\n', entryAt) - entryAt - 7);
    ASSERT_NE(hooks.find("files: '\\.(LED|led)$'"), std::string::npos) << hooks;
    const std::string run = "version >/dev/null && LEVELSET_TOOL='" + std::string(LEVELSET_TOOL) +
                            "' '" + std::string(BRAKKEL_SOURCE_DIR) + "/" + entry +
                            "' $(git diff --cached --name-only | grep -E '\\.(LED|led)$')";
    writeBytes(repo / "notes.txt", "not a levelset\n");
    store->cell(2, 1, 0) = 0; // level 2's goal
    header.currentLevel = 2;
    SaveWorkFile((repo / "levels.LED").string(), header, *store, kLevels, "102");
    ASSERT_EQ(git("add -A").status, 0);
    const ShellRun failing = git(run);
    EXPECT_EQ(failing.status, 1) << failing.output;
    EXPECT_NE(failing.output.find("levels.LED: 1 of levels 1..2 fail: 2"), std::string::npos)
        << failing.output;
    EXPECT_EQ(failing.output.find("notes.txt"), std::string::npos) << failing.output;

    makeValid(2);
    SaveWorkFile((repo / "levels.LED").string(), header, *store, kLevels, "102");
    ASSERT_EQ(git("add -A").status, 0);
    const ShellRun passing = git(run);
    EXPECT_EQ(passing.status, 0) << passing.output;
}

} // namespace
} // namespace tooltest
