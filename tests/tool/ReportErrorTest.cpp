#include "ToolFixture.h"

#include "files/RecoveryFile.h"
#include "final/LevelCheck.h"

using namespace brakkel;

namespace tooltest {
namespace {

// Level 1 meets every rule; level 2 is empty; level 3 has two Nubos, eleven goals and fewer
// "?" places than random donuts.
class ReportTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        makeValid(1);
        makeValid(3);
        // Eight goals in this row, the two set below and the one makeValid() places make eleven,
        // one over the limit of ten.
        for (int column = 0; column < kColumns; ++column)
            store->cell(3, column, 2) = kGoal;
        store->cell(3, 0, 3) = kGoal;
        store->cell(3, 0, 0) = kGoal;    // the donut gone
        store->cell(3, 7, 4) = kNubo;    // a second Nubo
        store->extraValue(3, 10) = 1002; // two random donuts, one "?"
        // 0xF6 is the ö of Windows-1252, which info has to print as UTF-8. The escape ends before
        // the h, which is no hexadecimal digit.
        store->levelName(1) = "Erste H\xF6hle";
        store->levelName(3) = "Third";
        work = saveWork("levels.LED", 1);
    }
    // Runs the tool with the output names "x.*" placed in the test's folder.
    ToolRun runHere(std::vector<std::string> args) {
        // args is a copy, so a case table can be used again and keep plain names such as "x.png".
        // Only arguments that begin with "x." change; a path that merely contains it does not.
        for (std::string& arg : args)
            if (arg.starts_with("x."))
                arg = (dir / arg).string();
        return run(args);
    }
    fs::path work;
};

// The editor's report lines for a level, as the terminal shows them.
std::string editorReport(const LevelStore& store, int level) {
    std::string report = levelCheckReport(store, level, "");
    // Each round shortens the text by one character and starts again from the front, so the loop
    // ends once no CR LF is left.
    for (std::size_t at; (at = report.find("\r\n")) != std::string::npos;)
        report.replace(at, 2, "\n");
    return report;
}

TEST_F(ReportTest, CheckPrintsTheEditorsReportForEveryFailingLevel) {
    const ToolRun r = run({"check", work.string(), "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Level 1 passes and gets no block of its own. Each failing level is followed by an empty
    // line, and the summary comes last, also on standard output, since a broken rule is a result
    // and not an error.
    EXPECT_EQ(r.out, "Level 2:\n" + editorReport(*store, 2) + "\n\nLevel 3:\n" +
                         editorReport(*store, 3) + "\n\n" + work.string() +
                         ": 2 of levels 1..3 fail: 2, 3\n");
    // The report is the editor's, rule by rule.
    EXPECT_NE(r.out.find("Level 3:\nThe following errors occured:\n"
                         " - You need at least one donut!\n"
                         " - No more than 10 goals!\n"
                         " - More random donuts than `?`!\n"
                         " - You need exactly one Nubo!\n"),
              std::string::npos);

    // With the failing levels left out of the range, the same file passes with status 0.
    const ToolRun first = run({"check", work.string(), "--levels", "1"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, work.string() + ": levels 1..1 are ok\n");
}

// Without --levels or --all, check covers the levels build ships: 1 to the current level
// the header records.
TEST_F(ReportTest, CheckCoversLevelsUpToTheCurrentOneUnlessToldOtherwise) {
    struct Case {
        int currentLevel;
        std::vector<std::string> options;
        int status;
        std::string summary; // after the file name
    };
    // The first three rows move only the header's current level, and the range follows it. The
    // last two show an option winning over the header: --all reaches level 3 although the header
    // says 1, and --levels 1 stops at 1 although it says 3.
    const Case cases[] = {
        {1, {}, 0, ": levels 1..1 are ok"},
        {2, {}, 1, ": 1 of levels 1..2 fail: 2"},
        {3, {}, 1, ": 2 of levels 1..3 fail: 2, 3"},
        {1, {"--all"}, 1, ": 2 of levels 1..3 fail: 2, 3"},
        {3, {"--levels", "1"}, 0, ": levels 1..1 are ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentLevel);
        // Overwrites the file SetUp saved: the levels are the same, and only the recorded current
        // level differs.
        work = saveWork("levels.LED", c.currentLevel);
        std::vector<std::string> args{"check", work.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::vector<std::string> lines = linesOf(r.out);
        // Must be fatal: back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), work.string() + c.summary);
    }
    // A contradiction on the command line is a usage error, so status 2 and not the 1 of a failed
    // check. Only the start of the message is compared.
    const ToolRun both = run({"check", work.string(), "--all", "--levels", "2"});
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(both.err.starts_with("levelset-tool check: --all and --levels exclude each other"))
        << both.err;
}

TEST_F(ReportTest, InfoShowsTheGeometryAndALineForEveryLevel) {
    const ToolRun r = run({"info", work.string(), "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Six lines on the file come first, then one per level. Info lists broken rules in the level's
    // line but still exits with 0, unlike check.
    const std::vector<std::string> expected = {
        "file: " + work.string(),
        "cell size: 20 x 16",
        "grid: 8 columns x 6 rows",
        "levels: 3 (current level 1)",
        "name length: 20",
        "version: 117",
        "1 \"Erste Höhle\"  donuts 1, goals 1, phoenix 1, ? 1, opponents 1, heroes 1: ok",
        "2 \"\"  donuts 0, goals 0, phoenix 0, ? 0, opponents 0, heroes 0: You need at least "
        "one donut!; You need at least one goal!; You need at least one phoenix!; You need at "
        "least one opponent!; You need exactly one Nubo!",
        "3 \"Third\"  donuts 0, goals 11, phoenix 1, ? 1, opponents 1, heroes 2: You need at least "
        "one donut!; No more than 10 goals!; More random donuts than `?`!; You need exactly one "
        "Nubo!",
    };
    EXPECT_EQ(linesOf(r.out), expected);

    // By default only the levels up to the current one, the levels build ships.
    const ToolRun shipped = run({"info", work.string()});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    // The header records level 1 as current, so the six general lines and one level line remain:
    // the first seven of the full list.
    EXPECT_EQ(linesOf(shipped.out),
              std::vector<std::string>(expected.begin(), expected.begin() + 7));
}

// A kept copy says why it was kept, the work file, the level the designer was on and when
// the work was last changed, after the geometry; the levels follow as for any work file.
TEST_F(ReportTest, InfoShowsTheLinesOfEveryKindOfKeptCopy) {
    const struct {
        KeptReason reason;
        std::optional<std::time_t> changed;
        std::string workFile;
        std::vector<std::string> lines;
    } cases[] = {
        {KeptReason::Quit,
         1797277587,
         "/home/d/Wald.LED",
         {"kept: the editor was left", "work file: /home/d/Wald.LED",
          "level the designer was on: 3", "work last changed: 2026-12-14T19:46:27Z"}},
        {KeptReason::Replaced,
         1797277587 + 61,
         "/home/d/\x1b[2J.LED",
         {"kept: replaced by a load", "work file: /home/d/\\x1b[2J.LED",
          "level the designer was on: 3", "work last changed: 2026-12-14T19:47:28Z"}},
        {KeptReason::Declined,
         std::nullopt,
         "",
         {"kept: a recovery that was declined", "work file: (none)", "level the designer was on: 3",
          "work last changed: (not recorded)"}},
        {KeptReason::Running,
         1797277587,
         "/w/B\xE4r\r.LED",
         {"kept: recovery file of a running editor", "work file: /w/B\\xe4r\\x0d.LED",
          "level the designer was on: 3", "work last changed: 2026-12-14T19:46:27Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        WorkSnapshot snapshot{header, *store, kLevels, "117", c.workFile, c.reason, c.changed};
        snapshot.header.currentLevel = 3;
        const fs::path copy = dir / "REPLACED-20261214-194627.LED";
        SaveWorkSnapshot(copy.string(), snapshot);
        const ToolRun r = run({"info", copy.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected = {
            "file: " + copy.string(),      "cell size: 20 x 16", "grid: 8 columns x 6 rows",
            "levels: 3 (current level 3)", "name length: 20",    "version: 117"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        const std::vector<std::string> lines = linesOf(r.out);
        ASSERT_EQ(lines.size(), expected.size() + 3) << r.out;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), expected);
        EXPECT_TRUE(lines[10].starts_with("1 \"Erste H")) << lines[10];
    }
}

TEST_F(ReportTest, HeaderValuesOutOfRangeNameTheirLine) {
    struct Case {
        int line;
        const char* text;
        std::vector<std::string> command;
        const char* message;              // after "levels.LED:"
        std::vector<std::string> fixedBy; // options that make the command work again
    };
    // An override replaces the header value, so the bad line no longer matters. A bad current
    // level can be bypassed by --levels or, for check, by --all, as neither needs it. The two cell
    // size lines have no override, and their fixedBy is empty.
    const Case cases[] = {
        {12,
         "0",
         {"check"},
         "12: column count 0 is outside 1..100 (--columns overrides it)",
         {"--columns", "8"}},
        {13,
         "101",
         {"check"},
         "13: row count 101 is outside 1..100 (--rows overrides it)",
         {"--rows", "6"}},
        {16,
         "abc",
         {"check"},
         "16: 'abc' ist kein gültiger Integerwert (--levels overrides it)",
         {"--levels", "3"}},
        {16,
         "501",
         {"info"},
         "16: number of levels 501 is outside 1..500 (--levels overrides it)",
         {"--levels", "3"}},
        {15,
         "4",
         {"build", "-o", "x.LEV"},
         "15: current level 4 is outside 1..3 (--levels overrides it)",
         {"--levels", "1"}},
        {15,
         "x",
         {"check"},
         "15: 'x' ist kein gültiger Integerwert (--levels overrides it)",
         {"--all"}},
        {10,
         "51",
         {"render", "--level", "1", "-o", "x.png"},
         "10: cell width 51 is outside 1..50",
         {}},
        {11, "", {"info"}, "11: '' ist kein gültiger Integerwert", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path file = dir / "header.LED";
        // A fresh copy for each case, so the damage of one does not carry over into the next.
        fs::copy_file(work, file, fs::copy_options::overwrite_existing);
        replaceLine(file, c.line, c.text);
        std::vector<std::string> args = c.command;
        // The file goes right after the command's name, ahead of its options, so that it cannot be
        // taken for the value of an option such as -o.
        args.insert(args.begin() + 1, file.string());
        const ToolRun r = runHere(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, file.string() + ":" + c.message + "\n");
        if (c.fixedBy.empty())
            continue;
        args.insert(args.end(), c.fixedBy.begin(), c.fixedBy.end());
        const ToolRun fixed = runHere(args);
        // Not 2 rather than 0: once the header is accepted, check may cover levels 2 and 3 and
        // report them with status 1.
        EXPECT_NE(fixed.status, 2) << fixed.err;
        EXPECT_EQ(fixed.err, "");
    }
}

TEST_F(ReportTest, AMalformedLineIsReportedWithFileAndLine) {
    // Header 52 lines, 12 values and a name per level, then the cells row by row.
    const int valueLine = 52 + 12 + 5; // level 2, value 5
    const int cellLine = 52 + 13 * kLevels + (1 * kRows + 2) * kColumns + 3 + 1;
    // The line after the last cell: 52 + 39 + 144 + 1 = 236.
    const int versionLine = 52 + 13 * kLevels + kLevels * kRows * kColumns + 1;
    struct Case {
        int line;
        const char* text;
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {valueLine, "12a", {"check"}},
        {cellLine, "abc", {"info"}},
        {cellLine, " 1 2", {"render", "--level", "2", "-o", "x.png"}},
        {versionLine, "v117", {"build", "-o", "x.LEV", "--levels", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path file = dir / "broken.LED";
        fs::copy_file(work, file, fs::copy_options::overwrite_existing);
        replaceLine(file, c.line, c.text);
        std::vector<std::string> args = c.command;
        args.insert(args.begin() + 1, file.string());
        const ToolRun r = runHere(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, file.string() + ":" + std::to_string(c.line) + ": '" + c.text +
                             "' ist kein gültiger Integerwert\n");
    }
    // The failed build has left no output behind.
    EXPECT_FALSE(fs::exists(dir / "x.LEV"));
}

TEST_F(ReportTest, TextconvOfABrokenFilePrintsTheErrorAlone) {
    // textconv turns the cells into text as it reads them: a line that fails, even in the
    // last level, still leaves standard output empty.
    const int lastCell = 52 + 13 * kLevels + kLevels * kRows * kColumns;
    // The messages spell out the line numbers as a check on the formulas: 52 + 12 + 5 = 69, the
    // first cell is 52 + 39 + 1 = 92 and the last cell is 52 + 39 + 144 = 235.
    const struct {
        int line;
        const char* text;
        const char* message; // after "broken.LED:"
    } cases[] = {
        {13, "x", "13: 'x' ist kein gültiger Integerwert (--rows overrides it)"},
        {16, "0", "16: number of levels 0 is outside 1..500 (--levels overrides it)"},
        {52 + 12 + 5, "12a", "69: '12a' ist kein gültiger Integerwert"},
        {52 + 13 * kLevels + 1, "-", "92: '-' ist kein gültiger Integerwert"},
        {lastCell, "1e3", "235: '1e3' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path file = dir / "broken.LED";
        fs::copy_file(work, file, fs::copy_options::overwrite_existing);
        replaceLine(file, c.line, c.text);
        const ToolRun r = run({"textconv", file.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, file.string() + ":" + c.message + "\n");
    }
    // Cut short in the last level: the first missing line reads as empty.
    const fs::path cut = dir / "cut.LED";
    fs::copy_file(work, cut);
    // A cell's line takes at least three bytes, a digit and CR LF, so level 3's 48 cells fill at
    // least 144. Taking 40 bytes off the end thus cuts inside that level.
    fs::resize_file(cut, fs::file_size(cut) - 40);
    const ToolRun r = run({"textconv", cut.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The line number is left open, as it depends on how long the lost lines were.
    EXPECT_TRUE(r.err.ends_with(": '' ist kein gültiger Integerwert\n")) << r.err;
}

TEST_F(ReportTest, MissingFilesAndUsageErrorsExitWithTwo) {
    const std::string missing = (dir / "missing.LED").string();
    struct Case {
        std::vector<std::string> args;
        const char* err; // the first line of standard error
    };
    // A missing file and a missing folder give different messages. The limit for render's --level
    // comes from the file, which has 3 levels, while --levels is held to the fixed range 1 to 500.
    // Build's --version takes a number, unlike the program's own --version.
    const Case cases[] = {
        {{"check", missing}, "missing.LED: Datei nicht gefunden"},
        {{"info", (dir / "nofolder" / "x.LED").string()}, "x.LED: Ungültiger Dateiname"},
        {{}, "levelset-tool: no command given"},
        {{"frobnicate"}, "levelset-tool: no such command 'frobnicate'"},
        {{"check"}, "levelset-tool check: no work file given"},
        {{"check", work.string(), work.string()},
         "levelset-tool check: one work file expected, not 2"},
        {{"check", work.string(), "--colour"}, "levelset-tool check: Unknown option 'colour'."},
        {{"check", work.string(), "--levels", "0"},
         "levelset-tool check: --levels must be an integer from 1 to 500, not '0'"},
        {{"build", work.string()}, "levelset-tool build: --output is required"},
        {{"build", work.string(), "-o", "x.LEV", "--version", "1.0"},
         "levelset-tool build: --version: '1.0' ist kein gültiger Integerwert"},
        {{"build", work.string(), "-o", "x.LEV", "--name-length", "51"},
         "levelset-tool build: --name-length must be an integer from 1 to 50, not '51'"},
        {{"verify"}, "levelset-tool verify: no levelset given"},
        {{"render", work.string(), "-o", "x.png"}, "levelset-tool render: --level is required"},
        {{"render", work.string(), "--level", "4", "-o", "x.png"},
         "levelset-tool render: --level must be an integer from 1 to 3, not '4'"},
        {{"render", work.string(), "--level", "1", "-o", "x.png", "--grid", "huge"},
         "levelset-tool render: --grid must be none, small or big, not 'huge'"},
        {{"help", "frobnicate"}, "levelset-tool: help: no such command 'frobnicate'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const ToolRun r = runHere(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = linesOf(r.err);
        ASSERT_FALSE(lines.empty());
        // Compares the end of the line, because file errors begin with a path that varies from run
        // to run. A hint may follow on a later line, so only the first one is looked at.
        EXPECT_TRUE(lines[0].ends_with(c.err)) << lines[0];
    }
}

TEST_F(ReportTest, HelpForTheProgramAndForEachCommand) {
    const ToolRun program = run({"--help"});
    EXPECT_EQ(program.status, 0);
    EXPECT_EQ(program.err, "");
    for (const char* command : {"info", "check", "build", "verify", "render"}) {
        SCOPED_TRACE(command);
        // The line break, the two spaces and the space behind the name pin the match to the
        // command list; the word elsewhere in the text would not do.
        EXPECT_NE(program.out.find(std::string("\n  ") + command + " "), std::string::npos);
        const ToolRun viaHelp = run({"help", command});
        const ToolRun viaOption = run({command, "--help"});
        EXPECT_EQ(viaHelp.status, 0);
        EXPECT_EQ(viaOption.status, 0);
        // Both ways to ask for help must give the same text, so one comparison with the usage line
        // covers both.
        EXPECT_EQ(viaHelp.out, viaOption.out);
        EXPECT_TRUE(viaHelp.out.starts_with(std::string("Usage: levelset-tool ") + command))
            << viaHelp.out;
    }
    EXPECT_NE(run({"help", "build"}).out.find("--8bit"), std::string::npos);
    EXPECT_EQ(run({"help"}).out, program.out);
}

TEST_F(ReportTest, VersionIsTheBuildsVersion) {
    const ToolRun r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("levelset-tool ") + BRAKKEL_VERSION + "\n");
    EXPECT_EQ(r.err, "");
    // Answered before the program is set up, and only when asked alone: with anything
    // beside it, it is what it always was.
    const ToolRun more = run({"--version", "--help"});
    EXPECT_EQ(more.status, 2);
    EXPECT_EQ(more.out, "");
    EXPECT_EQ(more.err, "levelset-tool: no such command '--version'\nTry 'levelset-tool help'.\n");
    const ToolRun asOption = run({"verify", "--version"});
    EXPECT_EQ(asOption.status, 2);
    EXPECT_EQ(asOption.out, "");
    EXPECT_EQ(
        asOption.err,
        "levelset-tool verify: Unknown option 'version'.\nTry 'levelset-tool help verify'.\n");
}

} // namespace
} // namespace tooltest
