// A shipped final levelset read back: info, verify, render and unpack of a .LEV.
#include "ToolFixture.h"

#include <QImage>
#include <QString>

using namespace brakkel;

namespace tooltest {
namespace {

// Every test here starts with a work file of three valid levels and the final levelset the tool
// built from it. When the build fails, the assertion in SetUp keeps the test body from running.
class UnpackTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        for (int level = 1; level <= kLevels; ++level)
            makeValid(level);
        // This is 300 + 4, the donut base plus the ladder value. With the extra opponent in level
        // 3, the levels differ in their counts, so info's lines for them can't be confused.
        store->cell(2, 7, 2) = kDonut + 4; // a donut on a ladder, level 2 only
        store->cell(3, 0, 2) = kOpponent + 4;
        store->levelName(1) = "Wald";
        // The name holds one byte for each umlaut, FC and F6. The info test expects the same
        // letters in UTF-8, as C3 BC and C3 B6. Level 3 gets no name and is listed with empty
        // quotes.
        store->levelName(2) = "Gr\xFCne H\xF6hle";
        work = saveWork("levels.LED", kLevels);
        built = folder("out") / "Wald.LEV";
        const ToolRun r = run({"build", work.string(), "-o", built.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    fs::path work;
    fs::path built;
};

constexpr const char* kHolds = "final levelset, 16-bit, 3 levels of 8 x 6";

// Four files are compared: the built one, a copy under another name, one with a changed cell and
// one cut to 100 bytes. The middle two remain readable, so info reports on them with status 0
// while verify ends with 1. For the cut one info ends with 2, but verify still with 1.
TEST_F(UnpackTest, InfoAndVerifyTellAValidARenamedAndADamagedLevelset) {
    const fs::path renamed = dir / "out" / "Berg.LEV";
    fs::copy_file(built, renamed);
    std::string bytes = readBytes(built);
    // Flipping a single bit keeps the file's length, so only the checksum can tell the change.
    bytes[bytes.size() - 12] ^= 1; // a cell of level 3
    const fs::path changed = folder("changed") / "Wald.LEV";
    writeBytes(changed, bytes);
    const fs::path cut = folder("cut") / "Wald.LEV";
    writeBytes(cut, readBytes(built).substr(0, 100));

    const ToolRun valid = run({"info", built.string()});
    EXPECT_EQ(valid.status, 0) << valid.err;
    const std::vector<std::string> lines = linesOf(valid.out);
    // The checks below index up to lines[9], so fewer than ten lines must stop the test here.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[1], std::string("kind: ") + kHolds);
    EXPECT_EQ(lines[2], "grid: 8 columns x 6 rows");
    EXPECT_EQ(lines[3], "levels: 3");
    EXPECT_EQ(lines[4], "name length: 20");
    EXPECT_EQ(lines[5], "version: 117");
    EXPECT_EQ(lines[6], "checksum: matches its file name");
    EXPECT_EQ(lines[7], "1 \"Wald\"  donuts 1, goals 1, phoenix 1, ? 1, opponents 1, heroes 1: ok");
    EXPECT_EQ(lines[8],
              "2 \"Gr\xC3\xBCne H\xC3\xB6hle\"  donuts 2, goals 1, phoenix 1, ? 1, opponents 1, "
              "heroes 1: ok");
    EXPECT_EQ(lines[9], "3 \"\"  donuts 1, goals 1, phoenix 1, ? 1, opponents 2, heroes 1: ok");

    for (const fs::path& file : {renamed, changed}) {
        SCOPED_TRACE(file.string());
        const ToolRun info = run({"info", file.string()});
        EXPECT_EQ(info.status, 0);
        EXPECT_NE(info.out.find("checksum: does not match its file name (renamed or changed "
                                "since it was written)\n"),
                  std::string::npos)
            << info.out;
        const ToolRun verify = run({"verify", file.string()});
        EXPECT_EQ(verify.status, 1);
        EXPECT_EQ(verify.out, file.string() + ": checksum mismatch (" + kHolds +
                                  "), renamed or changed since it was written\n");
    }
    const ToolRun verified = run({"verify", built.string()});
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(verified.out, built.string() + ": ok (" + kHolds + ")\n");

    // Cut short: no final levelset can be read from it.
    const ToolRun info = run({"info", cut.string()});
    EXPECT_EQ(info.status, 2);
    EXPECT_EQ(info.out, "");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the file's path.
    EXPECT_EQ(info.err.rfind(cut.string() + ": ", 0), 0u) << info.err;
    const ToolRun verify = run({"verify", cut.string()});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, cut.string() +
                              ": checksum mismatch (no grid or level count can be read from it), "
                              "renamed or changed since it was written\n");
}

// Built, unpacked and built again: the same final levelset; the work file holds every level,
// name and value, and says which header lines are defaults.
TEST_F(UnpackTest, UnpackedAndBuiltAgainGivesTheSameLevelset) {
    const fs::path unpacked = dir / "unpacked.LED";
    const ToolRun r = run({"unpack", built.string(), "-o", unpacked.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, unpacked.string() + ": levels 1..3 of " + built.string() +
                         " unpacked (8 x 6, name length 20, version 117); header lines 1-11, "
                         "18-39, 41-52 hold the editor's defaults (the final levelset does not "
                         "carry them)\n");

    const WorkFileContent back = ReadWorkFile(unpacked.string(), kColumns, kRows, kLevels);
    for (int level = 1; level <= kLevels; ++level) {
        // The content read back counts levels from 0 and the store from 1, hence the level - 1.
        EXPECT_EQ(back.levelNames[static_cast<std::size_t>(level - 1)], store->levelName(level));
        for (int k = 1; k <= kValueCount; ++k)
            EXPECT_EQ(back.extraValues[static_cast<std::size_t>(level - 1)]
                                      [static_cast<std::size_t>(k - 1)],
                      store->extraValue(level, k));
        // The levels lie below one another in one tall field: row 3 of level 2 is field row 1 * 6
        // + 3 = 9.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                EXPECT_EQ(back.levelField(column, (level - 1) * kRows + row),
                          store->cell(level, column, row));
    }
    EXPECT_EQ(back.versionText, "117");

    // The checksum is tied to the file name, so the second build goes to a folder of its own and
    // keeps the name Wald.LEV. The two files can then be compared byte for byte.
    const fs::path again = folder("again") / "Wald.LEV";
    const ToolRun rebuilt = run({"build", unpacked.string(), "-o", again.string()});
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_EQ(readBytes(again), readBytes(built));
}

TEST_F(UnpackTest, AMismatchedChecksumIsRefusedUnlessForced) {
    const fs::path renamed = dir / "out" / "Berg.LEV";
    fs::copy_file(built, renamed);
    const fs::path unpacked = dir / "unpacked.LED";
    const ToolRun refused = run({"unpack", renamed.string(), "-o", unpacked.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(unpacked));

    const ToolRun forced = run({"unpack", renamed.string(), "-o", unpacked.string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.err, renamed.string() + ": warning: the checksum does not match the file's "
                                             "name; unpacked all the same\n");
    EXPECT_TRUE(fs::exists(unpacked));

    const ToolRun notFinal = run({"unpack", work.string(), "-o", unpacked.string()});
    EXPECT_EQ(notFinal.status, 2);

    // render draws what it holds only when told to, as unpack does.
    const fs::path picture = dir / "renamed.png";
    const ToolRun notDrawn =
        run({"render", renamed.string(), "--level", "1", "-o", picture.string()});
    EXPECT_EQ(notDrawn.status, 2);
    EXPECT_EQ(notDrawn.out, "");
    EXPECT_EQ(notDrawn.err, renamed.string() + ": the checksum does not match the file's name "
                                               "(renamed or damaged); --force draws it all the "
                                               "same\n");
    EXPECT_FALSE(fs::exists(picture));
    const ToolRun drawn =
        run({"render", renamed.string(), "--level", "1", "-o", picture.string(), "--force"});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err, renamed.string() + ": warning: the checksum does not match the file's "
                                            "name; drawn all the same\n");
    EXPECT_TRUE(fs::exists(picture));
}

// A level of the final levelset is drawn as the work file's level at the same cell size.
TEST_F(UnpackTest, RenderOfALevelDrawsTheWorkFilesLevel) {
    // Sets the work file's cell size from 20 x 16 to 15 x 15, the size at which the final levelset
    // is drawn. SetUp has already built the .LEV, so this edit doesn't reach it.
    replaceLine(work, 10, "15");
    replaceLine(work, 11, "15");
    for (const char* level : {"2", "3"}) {
        SCOPED_TRACE(level);
        // Both picture paths are used again for the next level, so the images are loaded and
        // compared within the same pass.
        const fs::path fromFinal = dir / "final.png";
        const fs::path fromWork = dir / "work.png";
        const ToolRun a =
            run({"render", built.string(), "--level", level, "-o", fromFinal.string()});
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.err, "");
        const ToolRun b = run({"render", work.string(), "--level", level, "-o", fromWork.string()});
        ASSERT_EQ(b.status, 0) << b.err;
        const QImage final = QImage(QString::fromStdString(fromFinal.string()));
        // Eight columns and six rows of 15 pixels give 120 x 90.
        EXPECT_EQ(final.size(), QSize(8 * 15, 6 * 15));
        // QImage's comparison also takes the pixel format into account, so both pictures are
        // brought to the same one first.
        EXPECT_EQ(final.convertToFormat(QImage::Format_RGB32),
                  QImage(QString::fromStdString(fromWork.string()))
                      .convertToFormat(QImage::Format_RGB32));
    }
    // The levelset has levels 1 to 3, so 4 is the first number past the end.
    const ToolRun outside = run({"render", built.string(), "--level", "4", "-o", "x.png"});
    EXPECT_EQ(outside.status, 2);
}

} // namespace
} // namespace tooltest
