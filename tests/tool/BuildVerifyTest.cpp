#include "ToolFixture.h"

#include "checksum/QXRTNoAccess.h"
#include "final/FinalLevelset.h"

#include <algorithm>

using namespace brakkel;

namespace tooltest {
namespace {

struct BuildCase {
    const char* label;
    std::vector<std::string> options;
    const char* outName;  // as given to -o
    const char* fileName; // the file that must appear
    int levelCount;
    int unitWidth;
    bool withLevelInfo;
    int nameLength;
    const char* version;
};

class BuildTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        for (int level = 1; level <= kLevels; ++level)
            makeValid(level);
        store->cell(2, 7, 2) = kOpponent + 4; // the levels differ
        store->cell(3, 6, 2) = kDonut;
        store->levelName(1) = "Gr\xFC\xDF"
                              "e"; // Windows-1252, passed through untouched
        store->levelName(2) = "A name longer than twenty characters";
        store->levelName(3) = "";
    }

    // The file the editor's writer makes for the same levelset and settings, under the same
    // file name in a folder of its own (the checksum depends on the name).
    std::string editorBytes(const BuildCase& c) {
        FinalLevelsetInput input = FinalLevelsetInput::fromStore(*store, c.levelCount);
        input.nameLength = c.nameLength;
        input.unitWidth = c.unitWidth;
        input.withLevelInfo = c.withLevelInfo;
        input.versionText = c.version;
        const fs::path path = folder("editor") / c.fileName;
        TQXRTNoAccess checksum; // the component the editor window owns
        EXPECT_EQ(saveFinalLevelset(input, path.string(), checksum).text, kCreatedText);
        return readBytes(path);
    }
};

const std::string kLevel3LeftOut = ": note: Level 3 holds items but comes after the current level "
                                   "2, so the final levelset holds levels 1 to 2 only.\n";

TEST_F(BuildTest, WritesTheSameBytesAsTheEditorsWriter) {
    const fs::path work = saveWork("levels.LED", /*currentLevel=*/2, /*version=*/"117");
    const BuildCase cases[] = {
        // By default: levels 1 to the header's current level, the version of the last line.
        {"defaults", {}, "set.LEV", "set.LEV", 2, 2, true, 20, "117"},
        {"all levels, own version and name length",
         {"--levels", "3", "--version", "9", "--name-length", "5"},
         "set.LEV",
         "set.LEV",
         3,
         2,
         true,
         5,
         "9"},
        {"8-bit gets the .L08 extension", {"--8bit"}, "Eight", "Eight.L08", 2, 1, true, 20, "117"},
        {"16-bit gets .LEV", {"--no-level-info"}, "plain", "plain.LEV", 2, 2, false, 20, "117"},
        {"8-bit without level info",
         {"--8bit", "--no-level-info", "--levels", "1"},
         "tiny.l08",
         "tiny.l08",
         1,
         1,
         false,
         20,
         "117"},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path out = folder(std::string("tool-") + c.label);
        std::vector<std::string> args{"build", work.string(), "-o", (out / c.outName).string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Level 3 holds items: without --levels the build tells that it is left out.
        const bool picksLevels =
            std::find(c.options.begin(), c.options.end(), "--levels") != c.options.end();
        EXPECT_EQ(r.err, picksLevels ? "" : work.string() + kLevel3LeftOut);
        ASSERT_TRUE(fs::exists(out / c.fileName)) << r.out;
        EXPECT_EQ(readBytes(out / c.fileName), editorBytes(c));
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    }
}

// The golden files of tests/fixtures (see the core's final levelset tests): the tool builds
// them byte for byte from their work file, and verifies them under their own names.
TEST_F(BuildTest, BuildsTheGoldenFiles) {
    const std::string work = std::string(BRAKKEL_FIXTURES) + "/one-valid-level.LED";
    const struct {
        const char* golden;
        std::vector<std::string> options;
        const char* holds; // what verify says the file holds
    } cases[] = {
        {"one-valid-level.LEV", {}, "final levelset, 16-bit, 1 level of 6 x 4"},
        {"one-valid-level.L08", {"--8bit"}, "final levelset, 8-bit, 1 level of 6 x 4"},
        {"one-valid-level-no-info.LEV",
         {"--no-level-info"},
         "no grid or level count can be read from it"},
        {"one-valid-level-no-info.L08",
         {"--8bit", "--no-level-info"},
         "no grid or level count can be read from it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const fs::path golden = fs::path(BRAKKEL_FIXTURES) / c.golden;
        const fs::path out = folder("out") / c.golden;
        std::vector<std::string> args{"build", work, "-o", out.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun built = run(args);
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_TRUE(readBytes(out) == readBytes(golden)) << "differs from " << golden;

        const ToolRun verified = run({"verify", golden.string()});
        EXPECT_EQ(verified.status, 0);
        EXPECT_EQ(verified.out, golden.string() + ": ok (" + c.holds + ")\n");
    }
}

TEST_F(BuildTest, FailingLevelsAreListedAndNothingIsWritten) {
    store->cell(2, 0, 0) = 0; // level 2: no donut
    store->cell(3, 4, 4) = 0; // level 3: no Nubo
    store->cell(3, 1, 0) = 0; // and no goal
    const fs::path work = saveWork("levels.LED", /*currentLevel=*/3);
    const fs::path out = folder("out");
    writeBytes(out / "old.LEV", "the levelset of before");

    // The levels are checked while the file is written: what they say comes first, also
    // before a target that cannot be written.
    for (const std::string name : {"old.LEV", "new.LEV", "no-such-folder/new.LEV"}) {
        SCOPED_TRACE(name);
        const ToolRun r = run({"build", work.string(), "-o", (out / name).string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "The following levels aren`t corrcet: \n\n2, 3\n\nCan`t save levelset!\n");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(readBytes(out / "old.LEV"), "the levelset of before");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);

    // Only the levels written are checked.
    const ToolRun first =
        run({"build", work.string(), "-o", (out / "one.LEV").string(), "--levels", "1"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(fs::exists(out / "one.LEV"));
}

TEST_F(BuildTest, NoteOnLevelsLeftOutKeepsTheExitStatus) {
    const fs::path out = folder("out");
    // Written: the note beside a success.
    const fs::path work = saveWork("levels.LED", /*currentLevel=*/2);
    ToolRun r = run({"build", work.string(), "-o", (out / "a.LEV").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, work.string() + kLevel3LeftOut);
    EXPECT_EQ(r.out, (out / "a.LEV").string() +
                         ": levels 1..2 written (16-bit, with level info, version 117)\n");

    // Refused for a failing level: the note, and still exit status 1.
    store->cell(1, 0, 0) = 0;
    const fs::path failing = saveWork("failing.LED", /*currentLevel=*/2);
    r = run({"build", failing.string(), "-o", (out / "b.LEV").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, failing.string() + kLevel3LeftOut);

    // Nothing after the current level: no note.
    const fs::path last = saveWork("last.LED", /*currentLevel=*/3);
    r = run({"build", last.string(), "-o", (out / "c.LEV").string(), "--levels", "1"});
    EXPECT_EQ(r.err, "");
    store->cell(1, 0, 0) = kDonut;
    const fs::path whole = saveWork("whole.LED", /*currentLevel=*/3);
    r = run({"build", whole.string(), "-o", (out / "d.LEV").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(BuildTest, EightBitLimitsRefuseBeforeWriting) {
    store->cell(1, 0, 1) = 70000; // one cell beyond what 16 bits hold
    const fs::path work = saveWork();
    const ToolRun r = run({"build", work.string(), "-o", (dir / "big.LEV").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("65535"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "big.LEV"));
    const ToolRun unwritable =
        run({"build", work.string(), "-o", (dir / "no-such-folder" / "big.LEV").string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.out, r.out);
    EXPECT_EQ(unwritable.err, r.err);                                    // the note alone
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) // no temporary left
        EXPECT_FALSE(entry.path().filename().string().starts_with(".brakkel-")) << entry.path();
}

TEST_F(BuildTest, VerifyFollowsTheFileName) {
    const fs::path work = saveWork();
    const fs::path a = folder("a");
    ASSERT_EQ(run({"build", work.string(), "-o", (a / "set.LEV").string()}).status, 0);
    ASSERT_EQ(run({"build", work.string(), "-o", (a / "small").string(), "--8bit"}).status, 0);

    fs::copy_file(a / "set.LEV", a / "renamed.LEV");
    std::string bytes = readBytes(a / "set.LEV");
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] + 1);
    writeBytes(folder("changed") / "set.LEV", bytes);
    fs::copy_file(a / "set.LEV", folder("case") / "SET.lev"); // the key ignores letter case

    struct Case {
        fs::path file;
        const char* verdict;
        int status;
    };
    // The verdict, and in the same line what the file holds.
    const std::string holds16 = " (final levelset, 16-bit, 2 levels of 8 x 6)";
    const std::string ok16 = "ok" + holds16;
    const std::string ok8 = "ok (final levelset, 8-bit, 2 levels of 8 x 6)";
    const std::string mismatch =
        "checksum mismatch" + holds16 + ", renamed or changed since it was written";
    const Case cases[] = {
        {a / "set.LEV", ok16.c_str(), 0},
        {a / "small.L08", ok8.c_str(), 0},
        {dir / "case" / "SET.lev", ok16.c_str(), 0},
        {a / "renamed.LEV", mismatch.c_str(), 1},
        {dir / "changed" / "set.LEV", mismatch.c_str(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const ToolRun r = run({"verify", c.file.string()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.file.string() + ": " + c.verdict + "\n");
    }

    // Moved to another folder, it keeps its name and so its key.
    fs::rename(a / "set.LEV", folder("b") / "set.LEV");
    const ToolRun moved = run({"verify", (dir / "b" / "set.LEV").string()});
    EXPECT_EQ(moved.status, 0);
    EXPECT_EQ(moved.out, (dir / "b" / "set.LEV").string() + ": " + ok16 + "\n");

    // Several files: every one reported, the worst verdict decides.
    const ToolRun several =
        run({"verify", (dir / "b" / "set.LEV").string(), (a / "renamed.LEV").string()});
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(linesOf(several.out).size(), 2u);

    const ToolRun missing = run({"verify", (a / "set.LEV").string(), (a / "small.L08").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, (a / "small.L08").string() + ": " + ok8 + "\n");
    EXPECT_EQ(missing.err, (a / "set.LEV").string() + ": cannot be read (status 97)\n");
}

// File names are the bytes given, whatever their encoding: a Latin-1 name is found, written
// under exactly that name, and keyed as the editor keys the same name (ü is 252 either way).
// Printed, a byte that is no UTF-8 shows as \xNN, as every printed text is escaped.
TEST_F(BuildTest, NamesThatAreNoUtf8AreTakenAsTheBytesGiven) {
    const fs::path work = saveWork("Gr\xFCn.LED", 3);
    const std::string latin1 = (folder("out") / "W\xFClt.LEV").string();
    const std::string printed = (dir / "out" / "W\\xfclt.LEV").string();
    const ToolRun built = run({"build", work.string(), "-o", latin1});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out,
              printed + ": levels 1..3 written (16-bit, with level info, version 117)\n");
    ASSERT_TRUE(fs::exists(fs::path(latin1)));
    EXPECT_EQ(fs::directory_iterator(dir / "out")->path().filename().string(), "W\xFClt.LEV");

    const BuildCase utf8Name{"", {}, "", "W\xC3\xBClt.LEV", 3, 2, true, 20, "117"};
    EXPECT_EQ(readBytes(fs::path(latin1)), editorBytes(utf8Name));

    const ToolRun verified = run({"verify", latin1});
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(verified.out, printed + ": ok (final levelset, 16-bit, 3 levels of 8 x 6)\n");
    const ToolRun checked = run({"check", work.string()});
    EXPECT_EQ(checked.status, 0) << checked.err;
}

TEST_F(BuildTest, AFolderThatIsMissingIsAWriteError) {
    const fs::path work = saveWork("levels.LED", /*currentLevel=*/3); // no note on stderr
    const fs::path target = dir / "no-such-folder" / "set.LEV";
    const ToolRun r = run({"build", work.string(), "-o", target.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, target.string() + ": Ungültiger Dateiname\n");
}

} // namespace
} // namespace tooltest
