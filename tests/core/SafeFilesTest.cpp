// Files and texts from elsewhere: what is printed is escaped, what is read is a regular file
// of bounded size, and what is written beside another file never goes through a link.
#include "FileTestSupport.h"

#include "checksum/QXRTNoAccess.h"
#include "files/BoundedRead.h"
#include "files/RecoveryFile.h"
#include "files/SafeSave.h"
#include "files/SingleLevelFile.h"
#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "final/FinalLevelset.h"
#include "store/Errors.h"
#include "store/Escape.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace brakkel {
namespace {

using namespace filetest;

TEST(Escape, ReplacesControlsBidiAndLineBreaksByOneVisibleForm) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Grüner Anfang", "Grüner Anfang"},
        {"", ""},
        {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"}, // an OSC title sequence
        {"\x1b[2J", "\\x1b[2J"},                        // clear screen
        {"line\nFAKE LINE", "line\\x0aFAKE LINE"},
        {"cr\rlf", "cr\\x0dlf"},
        {"tab\tnul", "tab\\x09nul"},
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"back\bspace\x7f", "back\\x08space\\x7f"},
        {"\xc2\x85", "\\u0085"}, // NEL
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},              // a C1 CSI
        {"\xe2\x80\xa8", "\\u2028"}, // line separator
        {"\xe2\x80\xa9", "\\u2029"}, // paragraph separator
        {"\xe2\x80\xae"
         "abc",
         "\\u202eabc"}, // right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
        {"a\\x1b", "a\\\\x1b"},     // a backslash is doubled, so the text reads back one way
        {"\xff\xfe", "\\xff\\xfe"}, // no UTF-8
        {"\xc3", "\\xc3"},          // cut short
        {"\xc0\xaf", "\\xc0\\xaf"}, // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"€ „x“ ✓ \xf0\x9f\x98\x80", "€ „x“ ✓ \xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeText(c.in), c.out) << c.out;
        EXPECT_EQ(unescapeText(c.out), c.in) << c.out;
    }
    // Windows-1252: the code page's characters in 0x80..0x9F are shown, the five it leaves
    // unassigned are C1 controls.
    EXPECT_EQ(escapeAnsiText("\x80\x84\x93x\x94\x81\x8d\x8f\x90\x9d\xfc\x1b\n"),
              "€„“x”\\u0081\\u008d\\u008f\\u0090\\u009d\u00fc\\x1b\\x0a");
    for (const char* bad : {"\\", "\\q", "\\x1", "\\xzz", "\\u12", "\\ud800"})
        EXPECT_EQ(unescapeText(bad), std::nullopt) << bad;
}

TEST(Escape, EveryByteAndEveryEscapedCodePointReadsBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string escaped = escapeText(all);
    for (const char c : escaped)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(static_cast<unsigned char>(c));
    EXPECT_EQ(unescapeText(escaped), all);
}

// A FIFO, a device, a link loop and a file larger than its kind are refused before they are
// read, with their message; a link to a regular file reads as the file.
TEST(BoundedRead, RefusesWhatIsNoRegularFileOrTooLarge) {
    TempFolder folder;
    writeBytes(folder / "plain", "bytes");
    ASSERT_EQ(::symlink("plain", (folder / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("loop", (folder / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder / "zero").c_str()), 0);
    {
        // Sparse: three gigabytes that take no space, never read.
        writeBytes(folder / "sparse", "");
        ASSERT_EQ(::truncate((folder / "sparse").c_str(), 3'000'000'000), 0);
    }
    EXPECT_EQ(readRegularFile(folder / "link", 5), "bytes");
    EXPECT_EQ(TextFile::read(folder / "link").bytes(), "bytes");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {folder / "fifo", "Keine reguläre Datei"},
        {folder / "zero", "Keine reguläre Datei"},
        {"/dev/null", "Keine reguläre Datei"},
        {folder / "loop", "E/A-Fehler 40 (Too many levels of symbolic links)"},
        {folder / "sparse", "Datei zu groß (3000000000 Bytes, höchstens 67188965)"},
        {folder.path.string(), "Dateizugriff verweigert"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf<InOutError>([&] { TextFile::read(c.path); }), c.message) << c.path;
        EXPECT_EQ(messageOf<InOutError>([&] { readRegularFile(c.path, kLargestTextFile); }),
                  c.message)
            << c.path;
    }
    EXPECT_EQ(messageOf<InOutError>([&] { readRegularFile(folder / "plain", 4); }),
              "Datei zu groß (5 Bytes, höchstens 4)");
    EXPECT_EQ(messageOf<InOutError>([&] { ReadSingleLevelFile(folder / "sparse", 30, 24); }),
              "Datei zu groß (3000000000 Bytes, höchstens 183301)");
}

// The header's grid bounds the file: a levelset with a megabyte of NUL bytes after it is
// refused unread, one that fits is read whole, and a header that records no grid allows the
// largest work file.
TEST(BoundedRead, AWorkFileIsReadUpToTheSizeItsHeaderAllows) {
    TempFolder folder;
    const std::string small = fixture("small.LED"); // 3 x 2 cells, 2 levels
    const uint64_t limit = workFileSizeLimit({3, 2, 2});
    EXPECT_EQ(limit, 70629u);
    EXPECT_EQ(workFileSizeLimit(kLargestWorkFileGrid), kLargestTextFile);

    writeBytes(folder / "fits.LED", small + std::string(limit - small.size(), '\0'));
    EXPECT_EQ(ReadWorkFileText(folder / "fits.LED").bytes().size(), limit);

    writeBytes(folder / "padded.LED", small + std::string(1 << 20, '\0'));
    EXPECT_EQ(messageOf<InOutError>([&] { ReadWorkFileText(folder / "padded.LED"); }),
              "Datei zu groß (" + std::to_string(small.size() + (1 << 20)) +
                  " Bytes, höchstens 70629)");
    // A reader that reads it in a larger grid allows that grid's size.
    EXPECT_EQ(ReadWorkFileText(folder / "padded.LED", {3, 2, 500}).bytes().size(),
              small.size() + (1 << 20));
    EXPECT_THROW(ReadWorkFile(folder / "padded.LED", 3, 2, 2), InOutError);

    // Line 12 damaged: no grid recorded, the largest size allowed.
    std::string damaged = small;
    damaged.replace(damaged.find("\r\n3\r\n2\r\n1\r\n") + 2, 1, "x");
    writeBytes(folder / "damaged.LED", damaged + std::string(1 << 20, '\0'));
    EXPECT_EQ(ReadWorkFileText(folder / "damaged.LED").bytes().size(), damaged.size() + (1 << 20));
}

// The start of a file, read without the rest: exactly its first lines with their line ends,
// by the reading rules, also where a CR and its LF lie in two blocks of the read.
TEST(BoundedRead, TheFirstLinesOfAFileAreReadWithoutTheRest) {
    TempFolder folder;
    const std::string block(1 << 20, 'x');
    const struct {
        const char* what;
        std::string bytes;
        int64_t lines;
        std::string read;
    } cases[] = {
        {"CR LF ends", "a\r\nb\r\nc\r\n", 2, "a\r\nb\r\n"},
        {"a bare CR ends a line, a bare LF does not", "a\rb\nc\rd\r\n", 2, "a\rb\nc\r"},
        {"none asked", "a\r\n", 0, ""},
        {"fewer lines than asked, the last without an end", "a\r\nb", 5, "a\r\nb"},
        {"a byte 26 ends what is read", "a\r\nb\x1a\r\nc\r\n", 3, "a\r\nb"},
        {"a CR at the end of a block, its LF in the next", block.substr(1) + "\r\nrest\r\n", 1,
         block.substr(1) + "\r\n"},
        {"a CR at the end of a block, a line in the next", block.substr(1) + "\rz\r\n", 1,
         block.substr(1) + "\r"},
        {"lines over several blocks", block + block + "\r\n" + block + "\r\n", 2,
         block + block + "\r\n" + block + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "f", c.bytes);
        const ReadableFile file(folder / "f");
        EXPECT_EQ(TextFile::readLines(file, c.lines, kLargestTextFile).bytes(), c.read);
    }
    writeBytes(folder / "f", block + "\r\n");
    const ReadableFile file(folder / "f");
    EXPECT_THROW(TextFile::readLines(file, 1, 1000), InOutError);
}

TEST(BoundedRead, ChecksumsReadOnlyRegularFilesOfAFinalLevelsetsSize) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo.LEV").c_str(), 0600), 0);
    writeBytes(folder / "big.LEV", "");
    ASSERT_EQ(::truncate((folder / "big.LEV").c_str(), kLargestFinalLevelset + 1), 0);
    EXPECT_EQ(verifyFinalLevelset(folder / "fifo.LEV"), TQXRTNoAccess::kStatusNoFile);
    EXPECT_EQ(verifyFinalLevelset("/dev/zero"), TQXRTNoAccess::kStatusNoFile);
    EXPECT_EQ(verifyFinalLevelset(folder / "big.LEV"), TQXRTNoAccess::kStatusNoFile);
}

// Saved with Links::Refuse, a name that is a link is refused and the file it points to stays
// as it was; a new name is written, and an existing regular file replaced.
TEST(SafeSaveLinks, RefusesToWriteThroughALinkOrOverAFifo) {
    TempFolder folder;
    TempFolder outside;
    writeBytes(outside / "bashrc", "mine\n");
    ASSERT_EQ(::symlink((outside / "bashrc").c_str(), (folder / "x.conflicts").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "new").c_str(), (folder / "dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const auto save = [](const std::string& path, SafeSave::Links links) {
        SafeSave out(path, {}, links);
        out.write("conflict\n");
        out.commit();
    };
    for (const char* name : {"x.conflicts", "dangling", "fifo"}) {
        EXPECT_EQ(messageOf<InOutError>([&] { save(folder / name, SafeSave::Links::Refuse); }),
                  "Symbolischer Link oder keine reguläre Datei, nicht überschrieben")
            << name;
    }
    EXPECT_EQ(readBytes(outside / "bashrc"), "mine\n");
    EXPECT_FALSE(fs::exists(outside / "new"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dangling", "fifo", "x.conflicts"}));

    save(folder / "fresh", SafeSave::Links::Refuse);
    EXPECT_EQ(readBytes(folder / "fresh"), "conflict\n");
    writeBytes(folder / "old", "old\n");
    save(folder / "old", SafeSave::Links::Refuse);
    EXPECT_EQ(readBytes(folder / "old"), "conflict\n");

    // A kept copy of the work (a recovery file, the last work, a replaced levelset) is the
    // editor's own file: a link in its place is refused too.
    WorkSnapshot snapshot;
    snapshot.store = LevelStore::withGrid(3, 2, 1);
    snapshot.maxLevels = 1;
    snapshot.header.columnCount = 3;
    snapshot.header.rowCount = 2;
    snapshot.header.maxLevels = 1;
    EXPECT_THROW(SaveWorkSnapshot(folder / "x.conflicts", snapshot), InOutError);
    EXPECT_EQ(readBytes(outside / "bashrc"), "mine\n");
    SaveWorkSnapshot(folder / "kept.LED", snapshot);
    EXPECT_TRUE(fs::is_regular_file(folder / "kept.LED"));

    // A target the user names is still saved through its link.
    save(folder / "x.conflicts", SafeSave::Links::Follow);
    EXPECT_EQ(readBytes(outside / "bashrc"), "conflict\n");
    EXPECT_TRUE(fs::is_symlink(folder / "x.conflicts"));

    // A link loop is told in the system's words after the code.
    ASSERT_EQ(::symlink("loop", (folder / "loop").c_str()), 0);
    EXPECT_EQ(messageOf<InOutError>([&] { save(folder / "loop", SafeSave::Links::Follow); }),
              "E/A-Fehler 40 (Too many levels of symbolic links)");
}

} // namespace
} // namespace brakkel
