// Files and names from elsewhere: every printed name, file name and quoted line is escaped,
// no reader blocks or reads without bound, and no output goes through a symbolic link.
#include "ToolFixture.h"

#include "files/SafeSave.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace brakkel;

// AddressSanitizer reserves terabytes of address space for its shadow memory: under a
// sanitizer the time bound stays and the memory bound goes.
// The drawing program maps the GUI toolkit's libraries: more address space, still bounded.
#if defined(__SANITIZE_ADDRESS__)
#define kMemoryLimit ""
#define kDrawingMemoryLimit ""
#else
#define kMemoryLimit "ulimit -v 65536; "
#define kDrawingMemoryLimit "ulimit -v 1048576; "
#endif

namespace tooltest {
namespace {

// A level name (Windows-1252) with an OSC title sequence, a line feed that would forge a
// line, DEL and a byte the code page leaves unassigned (a C1 control once decoded).
const std::string kName = "A\x1b]0;x\x07\nlevel 3, column 1, row 1: FAKE\x7f\x81";
const std::string kShownName = "A\\x1b]0;x\\x07\\x0alevel 3, column 1, row 1: FAKE\\x7f\\u0081";
// A file name with a clear-screen sequence, a line feed and a right-to-left override.
const std::string kFile = "w\x1b[2J\n\xe2\x80\xae";
const std::string kShownFile = "w\\x1b[2J\\x0a\\u202e";

class SafetyTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        makeValid(1);
        makeValid(2);
        plain = saveWork("plain.LED");
        store->levelName(2) = kName;
        named = saveWork(kFile + ".LED");
        shownNamed = (dir / (kShownFile + ".LED")).string();
    }
    fs::path plain, named;
    std::string shownNamed;
};

bool holdsLine(const std::string& text, const std::string& line) {
    for (const std::string& l : linesOf(text))
        if (l == line)
            return true;
    return false;
}

// One exact line of each printing command, for a name and a file name that hold ESC, a line
// feed, DEL and U+202E; nothing raw reaches the terminal.
TEST_F(SafetyTest, EveryPrintingCommandEscapesNamesFileNamesAndQuotedLines) {
    fs::copy_file(named, dir / "theirs.LED");
    store->levelName(2) = "other";
    const fs::path ours = saveWork("ours.LED");
    const fs::path damaged = dir / (kFile + "-damaged.LED");
    fs::copy_file(plain, damaged);
    replaceLine(damaged, 70, "1\x1b[2J\n\x81");
    const std::string built = dir / (kFile + ".LEV");
    const std::string shownBuilt = (dir / (kShownFile + ".LEV")).string();
    writeBytes(dir / (kFile + "-cut.LEV"), "seven b");

    struct Case {
        std::vector<std::string> args;
        int status;
        bool onStandardError;
        std::string line;
    };
    const Case cases[] = {
        {{"info", "--all", named}, 0, false, "file: " + shownNamed},
        {{"info", "--all", named},
         0,
         false,
         "2 \"" + kShownName + "\"  donuts 1, goals 1, phoenix 1, ? 1, opponents 1, heroes 1: ok"},
        {{"check", named}, 0, false, shownNamed + ": levels 1..2 are ok"},
        {{"diff", plain, named}, 1, false, "level 2, name: \"\" → \"" + kShownName + "\""},
        {{"textconv", named}, 0, false, "level 2 \"" + kShownName + "\""},
        {{"merge", plain, ours, dir / "theirs.LED", "-o", dir / (kFile + "-merged.LED")},
         1,
         true,
         "level 2, name: base \"\", ours \"other\", theirs \"" + kShownName + "\""},
        {{"merge", plain, ours, dir / "theirs.LED", "-o", dir / (kFile + "-merged.LED")},
         1,
         true,
         (dir / (kShownFile + "-merged.LED")).string() + ": 1 conflict, ours kept; listed in " +
             (dir / (kShownFile + "-merged.LED.conflicts")).string()},
        {{"build", named, "-o", built},
         0,
         false,
         shownBuilt + ": levels 1..2 written (16-bit, with level info, version 117)"},
        {{"verify", built},
         0,
         false,
         shownBuilt + ": ok (final levelset, 16-bit, 2 levels of 8 x 6)"},
        // The final levelset read back.
        {{"info", built}, 0, false, "file: " + shownBuilt},
        {{"unpack", built, "-o", dir / (kFile + "-unpacked.LED")},
         0,
         false,
         (dir / (kShownFile + "-unpacked.LED")).string() + ": levels 1..2 of " + shownBuilt +
             " unpacked (8 x 6, name length 20, version 117); header lines 1-11, 18-39, 41-52 "
             "hold the editor's defaults (the final levelset does not carry them)"},
        {{"render", built, "--level", "2", "-o", dir / (kFile + "-final.png")},
         0,
         false,
         (dir / (kShownFile + "-final.png")).string() + ": level 2, 120 x 90 pixels"},
        {{"unpack", dir / (kFile + "-cut.LEV"), "-o", dir / (kFile + "-x.LED")},
         2,
         true,
         (dir / (kShownFile + "-cut.LEV")).string() +
             ": too short or of odd length for a final levelset"},
        {{"render", named, "--level", "2", "-o", dir / (kFile + ".png")},
         0,
         false,
         (dir / (kShownFile + ".png")).string() + ": level 2, 160 x 96 pixels"},
        {{"check", damaged},
         2,
         true,
         (dir / (kShownFile + "-damaged.LED")).string() +
             ":70: '1\\x1b[2J\\x0a\\u0081' ist kein gültiger Integerwert"},
        {{"check", dir / (kFile + "-missing.LED")},
         2,
         true,
         (dir / (kShownFile + "-missing.LED")).string() + ": Datei nicht gefunden"},
        {{"info", "--levels", "\x1b[2J", named},
         2,
         true,
         "levelset-tool info: --levels must be an integer from 1 to 500, not '\\x1b[2J'"},
        {{"\x1b]0;x\x07"}, 2, true, "levelset-tool: no such command '\\x1b]0;x\\x07'"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        SCOPED_TRACE(c.args.front() + " " + c.line);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(holdsLine(c.onStandardError ? r.err : r.out, c.line)) << r.out << r.err;
        for (const std::string& text : {r.out, r.err}) {
            for (const char ch : text) {
                const auto byte = static_cast<unsigned char>(ch);
                EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << int(byte);
            }
            EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos);
            EXPECT_EQ(text.find("\xc2\x81"), std::string::npos);
        }
    }
    // The conflicts file holds the escaped line too; the levelsets keep their bytes.
    EXPECT_EQ(readBytes(dir / (kFile + "-merged.LED.conflicts")),
              "level 2, name: base \"\", ours \"other\", theirs \"" + kShownName + "\"\n");
    EXPECT_NE(readBytes(named).find(kName + "\r\n"), std::string::npos);
}

// textconv feeds git's diff: apart from the escaped name, its text stays as it was.
TEST_F(SafetyTest, TextconvKeepsItsFormatAroundTheEscapedName) {
    const ToolRun a = run({"textconv", plain});
    const ToolRun b = run({"textconv", named});
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    std::string expected = a.out;
    const std::string empty = "\nlevel 2 \"\"\n";
    ASSERT_NE(expected.find(empty), std::string::npos);
    expected.replace(expected.find(empty), empty.size(), "\nlevel 2 \"" + kShownName + "\"\n");
    EXPECT_EQ(b.out, expected);
}

// Each reader runs under a hang guard and 64 MB of address space: a FIFO, a device, a
// sparse 3 GB file and a levelset followed by 1.5 GB of NUL bytes are refused at once, each
// with its message, also by the thumbnailer's own command.
TEST_F(SafetyTest, FifosDevicesAndHugeFilesAreRefusedWithinBounds) {
    const fs::path fifo = dir / "fifo.LED";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = dir / "sparse.LED";
    writeBytes(sparse, "");
    ASSERT_EQ(::truncate(sparse.c_str(), 3'000'000'000), 0);
    const fs::path padded = dir / "padded.LED";
    fs::copy_file(plain, padded);
    ASSERT_EQ(::truncate(padded.c_str(), 1'500'000'000), 0); // NUL bytes, never written
    const fs::path zero = dir / "zero.LED";
    fs::create_symlink("/dev/zero", zero);

    // 8 x 6 cells, 3 levels: 18 text lines and 218 integer lines at most, and a byte 26.
    const std::string paddedMessage = "Datei zu groß (1500000000 Bytes, höchstens 76599)";
    const struct {
        fs::path file;
        std::string message;
    } inputs[] = {
        {fifo, "Keine reguläre Datei"},
        {zero, "Keine reguläre Datei"},
        {"/dev/null", "Keine reguläre Datei"},
        {sparse, "Datei zu groß (3000000000 Bytes, höchstens 67188965)"},
        {padded, paddedMessage},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"render", "--level", "1", "--grid", "none", "--size", "256", "-o",
         (dir / "thumb.png").string()},
        {"info"},
        {"check"},
        {"textconv"},
        {"build", "-o", (dir / "out.LEV").string()},
        {"diff", plain.string()},
        {"diff", plain.string(), "--image", (dir / "diff.png").string()},
        {"merge", plain.string(), plain.string()},
    };
    for (const auto& input : inputs) {
        for (const auto& command : commands) {
            std::string line = kMemoryLimit "exec timeout 10 '" LEVELSET_TOOL "'";
            for (const std::string& arg : command)
                line += " '" + arg + "'";
            line += " '" + input.file.string() + "'";
            SCOPED_TRACE(line);
            const ToolRun r = runProgram("/bin/sh", {"-c", line}, scratch);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, input.file.string() + ": " + input.message + "\n");
            EXPECT_EQ(r.out, "");
        }
        const ToolRun verify =
            runProgram("/bin/sh",
                       {"-c", kMemoryLimit "exec timeout 10 '" LEVELSET_TOOL "' verify '" +
                                  input.file.string() + "'"},
                       scratch);
        EXPECT_EQ(verify.status, 2) << input.file;
        EXPECT_EQ(verify.err,
                  input.file.string() + ": " +
                      (input.file == padded ? "Datei zu groß (1500000000 Bytes, höchstens 10062012)"
                       : input.file == sparse
                           ? "Datei zu groß (3000000000 Bytes, höchstens 10062012)"
                           : input.message) +
                      "\n");
    }
    EXPECT_FALSE(fs::exists(dir / "thumb.png"));
    // Within what its header allows, a NUL-padded levelset reads, and its NUL bytes are
    // no part of any line that is read.
    fs::resize_file(padded, fs::file_size(plain) + 60000);
    const ToolRun thumb = run({"render", "--level", "1", "--grid", "none", "--size", "256", "-o",
                               (dir / "thumb.png").string(), padded.string()});
    EXPECT_EQ(thumb.status, 0) << thumb.err;
}

// The drawing program takes review's pictures through a pipe from the tool. Whatever comes
// that way, counts and sizes that the bytes after them cannot hold are refused before
// anything is made of them, within a bound of time and memory.
TEST_F(SafetyTest, TheDrawingProgramRefusesPicturesItWasHandedWithoutTheirBytes) {
    const std::string drawing = LEVELSET_TOOL "-render";
    const struct {
        const char* what;
        const char* bytes; // as printf writes them
    } cases[] = {
        {"four thousand million pictures", "\\377\\377\\377\\377"},
        {"a picture of a level of 2147483647 x 2147483647 cells",
         "\\001\\000\\000\\000"
         "\\000\\000\\000\\000"
         "\\001"
         "\\001\\000\\000\\000"
         "\\377\\377\\377\\177\\377\\377\\377\\177"},
        {"a picture of 100 million changed cells", "\\001\\000\\000\\000"
                                                   "\\000\\000\\000\\000"
                                                   "\\001"
                                                   "\\001\\000\\000\\000"
                                                   "\\001\\000\\000\\000\\001\\000\\000\\000"
                                                   "\\001\\000\\000\\000\\001\\000\\000\\000"
                                                   "\\012\\000\\000\\000\\000\\000\\000\\000"
                                                   "\\000\\000\\000\\000"
                                                   "\\000\\341\\365\\005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = runProgram("/bin/sh",
                                     {"-c", kDrawingMemoryLimit "printf '" + std::string(c.bytes) +
                                                "' | QT_QPA_PLATFORM=offscreen exec timeout 10 '" +
                                                drawing + "' --draw-review-pictures"},
                                     scratch);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    }
}

// Every output beside the inputs is refused when its name is a symbolic link; the file the
// link names stays as it was.
TEST_F(SafetyTest, OutputsAreNeverWrittenThroughALink) {
    const fs::path outside = folder("outside") / "bashrc";
    writeBytes(outside, "mine\n");
    const std::string refused =
        ": Symbolischer Link oder keine reguläre Datei, nicht überschrieben";
    store->levelName(2) = "other";
    const fs::path ours = saveWork("ours.LED");
    const struct {
        std::string link;
        std::vector<std::string> args;
    } cases[] = {
        {"out.LEV", {"build", plain, "-o", dir / "out.LEV"}},
        {"out.png", {"render", plain, "--level", "1", "-o", dir / "out.png"}},
        {"diff.png", {"diff", plain, ours, "--image", dir / "diff.png"}},
        {"merged.LED", {"merge", plain, ours, named, "-o", dir / "merged.LED"}},
        {"unpacked.LED", {"unpack", dir / "out" / "plain.LEV", "-o", dir / "unpacked.LED"}},
    };
    ASSERT_EQ(run({"build", plain, "-o", folder("out") / "plain.LEV"}).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(outside, dir / c.link);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, (dir / c.link).string() + refused + "\n");
        EXPECT_EQ(readBytes(outside), "mine\n");
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
    }
}

// The conflicts file refused (a link, here): the conflict lines still go to standard error,
// then why the list is missing, with exit status 2.
TEST_F(SafetyTest, ConflictLinesAreShownWhenTheConflictsFileCannotBeWritten) {
    store->levelName(2) = "other";
    const fs::path ours = saveWork("ours.LED");
    const fs::path outside = folder("outside") / "bashrc";
    writeBytes(outside, "mine\n");
    fs::create_symlink(outside, dir / "levels.LED.conflicts");
    const ToolRun r =
        runIn(dir, {"merge", plain, ours, named, "-o", dir / "merged.LED", "--name", "levels.LED"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "level 2, name: base \"\", ours \"other\", theirs \"" + kShownName +
                         "\"\n"
                         "levels.LED: 1 conflict, ours kept; not listed in levels.LED.conflicts\n"
                         "levels.LED.conflicts: Symbolischer Link oder keine reguläre Datei, "
                         "nicht überschrieben\n");
    EXPECT_EQ(readBytes(outside), "mine\n");
    EXPECT_TRUE(fs::exists(dir / "merged.LED")) << "the merge itself is written";
}

// --name is a path in the work tree: an absolute path, "..", or a folder that is a link to
// elsewhere is refused before anything is written.
TEST_F(SafetyTest, MergeNameIsConfinedToTheWorkTree) {
    store->levelName(2) = "other";
    const fs::path ours = saveWork("ours.LED");
    const fs::path tree = folder("tree");
    const fs::path outside = folder("outside");
    fs::create_directory_symlink(outside, tree / "away");
    fs::create_directory(tree / "sub");
    for (const std::string& name :
         {(outside / "levels.LED").string(), std::string("../levels.LED"),
          std::string("sub/../../levels.LED"), std::string("away/levels.LED")}) {
        SCOPED_TRACE(name);
        const ToolRun r =
            runIn(tree, {"merge", plain, ours, named, "-o", dir / "merged.LED", "--name", name});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "levelset-tool merge: --name must be a path inside the work tree (the "
                         "current folder), not '" +
                             name + "'\nTry 'levelset-tool help merge'.\n");
        EXPECT_FALSE(fs::exists(dir / "merged.LED"));
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(dir / "levels.LED.conflicts"));

    const ToolRun inside = runIn(
        tree, {"merge", plain, ours, named, "-o", dir / "merged.LED", "--name", "sub/levels.LED"});
    EXPECT_EQ(inside.status, 1) << inside.err;
    EXPECT_TRUE(fs::exists(tree / "sub" / "levels.LED.conflicts"));
}

// "--" ends the options of every command: a file whose name starts with "-" is a file.
TEST_F(SafetyTest, DoubleDashEndsTheOptions) {
    fs::copy_file(plain, dir / "-dash.LED");
    const ToolRun check = runIn(dir, {"check", "--", "-dash.LED"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "-dash.LED: levels 1..2 are ok\n");
    const ToolRun info = runIn(dir, {"info", "--all", "--", "-dash.LED"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(linesOf(info.out).front(), "file: -dash.LED");
    EXPECT_EQ(runIn(dir, {"textconv", "--", "-dash.LED"}).status, 0);
    EXPECT_EQ(runIn(dir, {"diff", "--", "-dash.LED", "plain.LED"}).status, 0);
    EXPECT_EQ(
        runIn(dir, {"merge", "-o", "dash-out.LED", "--", "-dash.LED", "plain.LED", "plain.LED"})
            .status,
        0);
    EXPECT_TRUE(fs::exists(dir / "dash-out.LED"));
    EXPECT_EQ(runIn(dir, {"build", "-o", "set.LEV", "--", "-dash.LED"}).status, 0);
    EXPECT_EQ(runIn(dir, {"verify", "--", "set.LEV"}).out,
              "set.LEV: ok (final levelset, 16-bit, 2 levels of 8 x 6)\n");
    EXPECT_EQ(runIn(dir, {"render", "--level", "1", "-o", "x.png", "--", "-dash.LED"}).status, 0);
    // Without "--" it is an unknown option, and "--" alone names no file.
    EXPECT_EQ(runIn(dir, {"check", "-dash.LED"}).err,
              "levelset-tool check: Unknown option 'dash.LED'.\nTry 'levelset-tool help check'.\n");
    EXPECT_EQ(runIn(dir, {"check", "--"}).err,
              "levelset-tool check: no work file given\nTry 'levelset-tool help check'.\n");
}

} // namespace
} // namespace tooltest
