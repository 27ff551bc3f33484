#include "ToolFixture.h"

#include <QColor>
#include <QImage>

#include <functional>

using namespace brakkel;

namespace tooltest {
namespace {

// Two versions of the small levelset: after differs in level 2 (a name, the music, a donut
// put in front of the ladder and a platform removed).
class DiffTest : public ToolTest {
protected:
    // The first file must be saved between the two groups of edits, since both come from the one
    // store. Afterwards the store still holds the second state, and tests that save again build on
    // that.
    void SetUp() override {
        ToolTest::SetUp();
        makeValid(1);
        makeValid(2);
        // Music gets a value the tool prints under its setting's name, so the diff reads "Music: 2
        // → 5" and not a raw value number.
        store->extraValue(2, 7) = 2;
        before = saveWork("before.LED");
        store->levelName(2) = "Leiter";
        store->extraValue(2, 7) = 5;
        // Cell codes add up: 4 alone is a ladder, and kDonut + 4 is a donut in front of it. Levels
        // count from 1, columns and rows from 0.
        store->cell(2, 6, 3) = kDonut + 4;
        store->cell(2, 7, 5) = 0;
        after = saveWork("after.LED");
    }
    fs::path before, after;
};

TEST_F(DiffTest, PrintsWhatChangedWithExitStatus1) {
    const ToolRun r = run({"diff", before.string(), after.string()});
    // Status 1 means that the files differ, not that the run failed, so standard error has to stay
    // empty.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "level 2, name: \"\" → \"Leiter\"\n"
                     "level 2, Music: 2 → 5\n"
                     "level 2, column 6, row 3: ladder → donut in front of a ladder\n"
                     "level 2, column 7, row 5: hard platform → empty\n");

    // The same four changes, counted by kind: one name, one value and two cells. The last line
    // adds up the levels, here just one.
    const ToolRun stat = run({"diff", "--stat", before.string(), after.string()});
    EXPECT_EQ(stat.status, 1);
    EXPECT_EQ(stat.out, "level 2: 1 name, 1 value, 2 cells\n"
                        "1 level changed: 1 name, 1 value, 2 cells\n");
}

TEST_F(DiffTest, ExitStatusSameDifferentAndTrouble) {
    // Status 2 is expected both for a file that does not exist and for a command line with one
    // file too few.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"diff", before.string(), before.string()}, 0},
        {{"diff", "--stat", after.string(), after.string()}, 0},
        {{"diff", before.string(), after.string()}, 1},
        {{"diff", before.string(), (dir / "missing.LED").string()}, 2},
        {{"diff", before.string()}, 2},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out, "");
        }
        // Standard error has text exactly when the status is 2; a plain difference is reported on
        // standard output.
        EXPECT_EQ(r.err.empty(), c.status != 2) << r.err;
    }
}

TEST_F(DiffTest, SaysTheSizeDifferenceFirstAndComparesTheOverlap) {
    // The same levelset with one column and one level more; the extra column holds a donut.
    LevelStore wider = LevelStore::withGrid(kColumns + 1, kRows, kLevels + 1);
    // The cells are copied one at a time through cell(), because the two grids have different
    // column counts.
    for (int level = 1; level <= kLevels; ++level) {
        wider.levelName(level) = store->levelName(level);
        // extraValues is indexed from 0 while levels count from 1, so level 1 is at index 0.
        wider.extraValues[static_cast<std::size_t>(level - 1)] =
            store->extraValues[static_cast<std::size_t>(level - 1)];
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                wider.cell(level, c, r) = store->cell(level, c, r);
        // Column index kColumns is the ninth column, beyond the 8 x 6 overlap. These donuts must
        // not appear in the diff.
        wider.cell(level, kColumns, 0) = kDonut;
    }
    // The one change inside the overlap. The rest of the store still equals the second file, so a
    // single cell line is expected after the two size lines.
    wider.cell(1, 0, 0) = 0;
    // The header carries the grid and level count too, so a copy is adjusted to the wider store
    // and the fixture's header stays as it is.
    WorkFileHeader h = header;
    h.columnCount = kColumns + 1;
    h.maxLevels = kLevels + 1;
    const fs::path widerFile = dir / "wider.LED";
    SaveWorkFile(widerFile.string(), h, wider, kLevels + 1, "102");

    const ToolRun r = run({"diff", after.string(), widerFile.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "grid: 8 x 6 → 9 x 6; compared where they overlap (8 x 6)\n"
                     "levels: 3 → 4; compared where they overlap (levels 1..3)\n"
                     "level 1, column 0, row 0: donut → empty\n");
}

TEST_F(DiffTest, ImageFramesTheChangedCellsBeforeAndAfter) {
    const fs::path png = dir / "changes.png";
    const ToolRun r = run({"diff", before.string(), after.string(), "--image", png.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("changes.png: 1 of 1 changed levels"), std::string::npos) << r.out;
    // Without an alpha channel each pixel reads back as an opaque colour, which can be compared
    // directly with the opaque frame colour. A file that cannot be loaded gives a null image,
    // caught below.
    const QImage image =
        QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());

    // One level: a caption band, then the two drawings side by side, 8 pixels apart.
    const int margin = 8, caption = 18;
    const int levelWidth = kColumns * kCellWidth, levelHeight = kRows * kCellHeight;
    // Margins stand left, between and right, hence three across, but just above and below, hence
    // two down. With cells of 20 x 16 pixels a level is 160 x 96, and the picture 24 + 320 = 344
    // wide and 16 + 18 + 96 = 130 high.
    ASSERT_EQ(image.size(), QSize(3 * margin + 2 * levelWidth, 2 * margin + caption + levelHeight));
    const QColor frame(255, 255, 0);
    // The left edges of the before and after drawings: 8 and, with a level 160 pixels wide, 16 +
    // 160 = 176. Both drawings must carry the frame at the same cell.
    for (const int left : {margin, 2 * margin + levelWidth}) {
        const int top = margin + caption;
        // The ladder cell (6, 3) changed: its edge and the pixel inside it are framed...
        const QPoint ladder(left + 6 * kCellWidth, top + 3 * kCellHeight);
        EXPECT_EQ(image.pixelColor(ladder), frame);
        EXPECT_EQ(image.pixelColor(ladder + QPoint(1, 1)), frame);
        // The last pixel that still belongs to the cell, so the frame lies inside the cell and
        // does not spill over to its neighbours.
        EXPECT_EQ(image.pixelColor(ladder + QPoint(kCellWidth - 1, kCellHeight - 1)), frame);
        // ...its middle shows the drawing, and an unchanged cell carries no frame.
        EXPECT_NE(image.pixelColor(ladder + QPoint(kCellWidth / 2, kCellHeight / 2)), frame);
        // Column 1, row 0 holds the goal in both files, so neither its corner nor the pixel inside
        // may have the frame colour.
        const QPoint goal(left + 1 * kCellWidth, top);
        EXPECT_NE(image.pixelColor(goal), frame);
        EXPECT_NE(image.pixelColor(goal + QPoint(1, 1)), frame);
    }
}

// Each half of the picture is the level as render draws it, before and after, but for the
// frames around the changed cells; after the change too, where only what the changed cells
// reach is drawn again over the picture before.
TEST_F(DiffTest, ImageHalvesAreTheLevelBeforeAndAfterAsRenderDrawsIt) {
    // Besides the fixture's changes, a donut put on the top right corner, whose picture
    // reaches past the level's edge, and one two cells left of it.
    store->cell(2, 7, 0) = kDonut;
    store->cell(2, 5, 0) = kDonut + 1;
    // Cells of 10 x 10 pixels, smaller than the 15 x 15 pictures, which reach into the next.
    constexpr int kCellWidth = 10, kCellHeight = 10;
    header.cellWidth = kCellWidth;
    header.cellHeight = kCellHeight;
    after = saveWork("after.LED");
    std::string bytes = readBytes(before);
    for (int line = 10; line <= 11; ++line) { // the cell size
        std::size_t at = 0;
        for (int i = 1; i < line; ++i)
            at = bytes.find("\r\n", at) + 2;
        bytes.replace(at, bytes.find('\r', at) - at, "10");
    }
    writeBytes(before, bytes);
    const fs::path changes = dir / "changes.png";
    ASSERT_EQ(run({"diff", before.string(), after.string(), "--image", changes.string()}).status,
              1);
    const QImage image = QImage(changes.string().c_str()).convertToFormat(QImage::Format_RGB32);
    const std::vector<QPoint> changed = {{6, 3}, {7, 5}, {7, 0}, {5, 0}};
    const int margin = 8, caption = 18;
    const auto onFrame = [&](int x, int y) {
        for (const QPoint& cell : changed) {
            const int dx = x - cell.x() * kCellWidth, dy = y - cell.y() * kCellHeight;
            if (dx >= 0 && dx < kCellWidth && dy >= 0 && dy < kCellHeight &&
                (dx < 2 || dy < 2 || dx >= kCellWidth - 2 || dy >= kCellHeight - 2))
                return true;
        }
        return false;
    };
    const struct {
        fs::path file;
        int left;
    } halves[] = {{before, margin}, {after, 2 * margin + kColumns * kCellWidth}};
    for (const auto& half : halves) {
        SCOPED_TRACE(half.file.filename().string());
        const fs::path level = dir / "level.png";
        ASSERT_EQ(run({"render", half.file.string(), "--level", "2", "-o", level.string()}).status,
                  0);
        const QImage drawn = QImage(level.string().c_str()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(drawn.size(), QSize(kColumns * kCellWidth, kRows * kCellHeight));
        int differ = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differ += !onFrame(x, y) &&
                          image.pixel(half.left + x, margin + caption + y) != drawn.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(DiffTest, ImageDrawsTheLevelsThatFitUnderTheHeightLimit) {
    // One column of 55 cells 48 pixels high: a level takes 18 + 2640 + 8 = 2666 pixels, so
    // 8 + 12 levels are exactly the 32000 the picture may have, and a thirteenth is left out.
    const int rows = 55, levels = 13;
    LevelStore tall = LevelStore::withGrid(1, rows, levels);
    // Cell size comes from the header, which lets the test reach the height limit with few levels.
    WorkFileHeader h = header;
    h.columnCount = 1;
    h.rowCount = rows;
    h.cellWidth = 4;
    h.cellHeight = 48;
    h.maxLevels = levels;
    const fs::path was = dir / "tall-before.LED";
    // Saved before the donuts go in, so this is the empty state and the same store can serve for
    // the second file.
    SaveWorkFile(was.string(), h, tall, levels, "102");
    // One donut a level makes all 13 levels count as changed. The remainder keeps the row inside
    // the grid; with levels 1 to 13 and 55 rows it is the level number itself.
    for (int level = 1; level <= levels; ++level)
        tall.cell(level, 0, level % rows) = kDonut;
    const fs::path is = dir / "tall-after.LED";
    SaveWorkFile(is.string(), h, tall, levels, "102");

    const fs::path png = dir / "tall.png";
    const ToolRun r = run({"diff", "--stat", was.string(), is.string(), "--image", png.string()});
    // Leaving a level out of the picture does not change the status: 1 still says that the files
    // differ.
    EXPECT_EQ(r.status, 1) << r.err;
    // The width is three margins of 8 and two drawings one cell of 4 pixels wide: 24 + 8 = 32.
    EXPECT_NE(r.out.find("tall.png: 12 of 13 changed levels, before and after, 32 x 32000 pixels"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).size(), QSize(32, 32000));
}

TEST_F(ToolTest, TextconvPrintsEachLevelAsText) {
    makeValid(1);
    store->levelName(1) = "Anfang";
    // A code with no character of its own: the row shows a question mark in its place, and a line
    // below the grid gives the position and the number, so that a change of the number still shows
    // in a text diff.
    store->cell(1, 7, 2) = 1234;
    const fs::path work = saveWork();
    const ToolRun r = run({"textconv", work.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[0], "grid: 8 x 6, 3 levels");
    EXPECT_EQ(lines[2], "level 1 \"Anfang\"");
    // Value n of level 1 is at index n + 2: value 1 at 3, value 10 at 12. A value that fits no
    // setting is printed with its number instead of a name.
    EXPECT_EQ(lines[3], "  value 1: 101");
    // The values of the fixture fit no setting but Random donuts (value 10 is 1000).
    EXPECT_EQ(lines[12], "  Random donuts: 0");
    // Row r of the grid is at index 15 + r, with the row number in front of one character a
    // column.
    EXPECT_EQ(lines[15], "  0 oOeû....");
    EXPECT_EQ(lines[16], "  1 .....i..");
    EXPECT_EQ(lines[17], "  2 .......?");
    EXPECT_EQ(lines[18], "  3 ......H.");
    EXPECT_EQ(lines[19], "  4 ....Ī...");
    EXPECT_EQ(lines[20], "  5 ########");
    EXPECT_EQ(lines[21], "  ? column 7, row 2: 1234");
    EXPECT_EQ(lines[23], "level 2 \"\"");

    EXPECT_EQ(run({"textconv", (dir / "missing.LED").string()}).status, 2);
}

// BASE, OURS and THEIRS of the small levelset, as git hands them to a merge driver.
// A save after the windows moved: only header lines 3 to 9 differ.
TEST_F(DiffTest, WindowPlacesAloneAreNamedAndNormalizedAway) {
    header.canvasTop = 40;
    header.editorTop = 460;
    header.editorLeft = -3;
    const fs::path moved = saveWork("after-moved.LED");
    const ToolRun r = run({"diff", after.string(), moved.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "only the window places changed\n");
    // With the version line changed too, more than the window places changed, though no level
    // did: nothing is named.
    const fs::path newer = saveWork("after-newer.LED", 2, "118");
    const ToolRun versioned = run({"diff", after.string(), newer.string()});
    EXPECT_EQ(versioned.status, 0) << versioned.err;
    EXPECT_EQ(versioned.out, "");

    const ToolRun text = run({"textconv", moved.string()});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(text.out.ends_with("\n\nwindows: canvas 0 x 0 at 0, 40; editor at -3, 460, 0 "
                                   "high\n"))
        << text.out;

    // normalize: lines 3 to 9 as the default layout has them, every other line as it was.
    const fs::path out = dir / "normal.LED";
    const ToolRun normal = run({"normalize", moved.string(), "-o", out.string()});
    EXPECT_EQ(normal.status, 0) << normal.err;
    const std::vector<std::string> was = linesOf(readBytes(moved));
    const std::vector<std::string> is = linesOf(readBytes(out));
    ASSERT_EQ(is.size(), was.size());
    const std::vector<std::string> windows = {"466", "385", "5", "0", "390", "0", "161"};
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (i >= 2 && i <= 8)
            EXPECT_EQ(is[i], windows[i - 2] + "\r") << "line " << i + 1;
        else
            EXPECT_EQ(is[i], was[i]) << "line " << i + 1;
    }
    // Normalized, the moved file and the one before are the same bytes.
    const ToolRun printed = run({"normalize", after.string()});
    EXPECT_EQ(printed.out, readBytes(out));
    EXPECT_EQ(run({"normalize", dir.string()}).status, 2) << "a folder";
    EXPECT_EQ(run({"normalize", moved.string(), after.string()}).status, 2);
}

TEST_F(DiffTest, ReviewWritesAPicturePerChangedLevelAndAPage) {
    // Level 1 too: a goal taken away, so that its check fails.
    store->cell(1, 1, 0) = 0;
    // Overwrites the second file of the fixture, which now differs from the first in level 1 as
    // well as level 2.
    after = saveWork("after.LED");
    const fs::path out = dir / "review";
    const ToolRun r = run({"review", before.string(), after.string(), "-o", out.string()});
    // Unlike diff, review ends with 0 when levels differ, and also when a level fails its check;
    // the failure is told on the page.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (out / "index.md").string() + ": 2 changed levels, 0 added, 2 pictures\n");
    // The whole page is compared: the diff's --stat text in a code block, then a section for each
    // changed level with the check of its after state. The totals add up both levels, 1 + 2 = 3
    // cells.
    EXPECT_EQ(readBytes(out / "index.md"),
              "# Levelset review\n\n" + before.string() + " → " + after.string() +
                  "\n\n```text\n"
                  "level 1: 1 cell\n"
                  "level 2: 1 name, 1 value, 2 cells\n"
                  "2 levels changed: 1 name, 1 value, 3 cells\n"
                  "```\n\n"
                  "## Level 1 \"\"\n\nCheck: You need at least one goal!\n\n"
                  "![Level 1 before and after](level-1.png)\n\n"
                  "## Level 2 \"Leiter\"\n\nCheck: ok\n\n"
                  "![Level 2 before and after](level-2.png)\n");
    for (const char* name : {"level-1.png", "level-2.png"}) {
        const QImage picture((out / name).string().c_str());
        ASSERT_FALSE(picture.isNull()) << name;
        // Before and after side by side, each a whole level at 20 x 16 pixels a cell.
        EXPECT_GT(picture.width(), 2 * kColumns * kCellWidth) << name;
        EXPECT_GT(picture.height(), kRows * kCellHeight) << name;
    }
    // Level 3 is the same in both files and gets no picture.
    EXPECT_FALSE(fs::exists(out / "level-3.png"));
    EXPECT_EQ(run({"review", before.string(), "-o", out.string()}).status, 2);
}

// The review reads only the levels whose lines differ when the two files share grid and
// level count. Its pictures and page are still what reading both files whole gives: a level
// written otherwise is no change, the pictures are diff --image's drawing of the level
// under its own number, and a file the text cannot tell about is read whole, which names
// the line at fault as every other command does.
TEST_F(DiffTest, ReviewOfSomeLevelsIsWhatTheWholeFilesGive) {
    // Level 3's cells written otherwise in after: the same numbers.
    const auto rewritten = [&](const fs::path& from, const std::string& name,
                               const std::function<void(std::string&)>& edit) {
        std::string bytes = readBytes(from);
        edit(bytes);
        const fs::path file = dir / name;
        writeBytes(file, bytes);
        return file;
    };
    // The first cell line of level 3 (52 header lines, 13 lines of values and a name per
    // level, then the cells of levels 1 and 2).
    const int firstCellOfLevel3 = 52 + 13 * kLevels + 2 * kColumns * kRows + 1;
    const auto lineStart = [](const std::string& text, int line) {
        std::size_t at = 0;
        for (int i = 1; i < line; ++i)
            at = text.find("\r\n", at) + 2;
        return at;
    };
    const fs::path otherwise = rewritten(after, "otherwise.LED", [&](std::string& text) {
        text.insert(lineStart(text, firstCellOfLevel3), "+");
    });
    const fs::path review = dir / "review";
    const ToolRun r = run({"review", before.string(), otherwise.string(), "-o", review.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (review / "index.md").string() + ": 1 changed level, 0 added, 1 picture\n");
    const fs::path drawn = dir / "diff.png";
    EXPECT_EQ(run({"diff", "--image", drawn.string(), before.string(), after.string()}).status, 1);
    const QImage expected(drawn.string().c_str());
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(QImage((review / "level-2.png").string().c_str()).convertToFormat(expected.format()),
              expected);

    // A cell that is no number, in level 3 of both: no level changed there, yet the files
    // are damaged, and the review says where as diff does.
    const auto damage = [&](std::string& text) {
        const std::size_t at = lineStart(text, firstCellOfLevel3 + 2);
        text.replace(at, text.find('\r', at) - at, "x7");
    };
    const fs::path damagedBefore = rewritten(before, "damaged-before.LED", damage);
    const fs::path damagedAfter = rewritten(after, "damaged-after.LED", damage);
    const ToolRun failed =
        run({"review", damagedBefore.string(), damagedAfter.string(), "-o", review.string()});
    EXPECT_EQ(failed.status, 2);
    const ToolRun diff = run({"diff", damagedBefore.string(), damagedAfter.string()});
    EXPECT_EQ(diff.status, 2);
    EXPECT_NE(failed.err.find(damagedBefore.string() + ":" + std::to_string(firstCellOfLevel3 + 2)),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.err, diff.err);

    // A level added at the end: another level count, read whole; the new level is drawn.
    store->resizeLevelArrays(kLevels + 1);
    makeValid(1);
    makeValid(2);
    makeValid(4);
    store->levelName(4) = "Neu";
    header.maxLevels = kLevels + 1;
    const fs::path longer = dir / "longer.LED";
    SaveWorkFile(longer.string(), header, *store, kLevels + 1, "117");
    const ToolRun added = run({"review", before.string(), longer.string(), "-o", review.string()});
    EXPECT_EQ(added.status, 0) << added.err;
    const std::string page = readBytes(review / "index.md");
    EXPECT_NE(page.find("## Level 4 \"Neu\", added\n\nCheck: ok\n\n![Level 4](level-4.png)\n"),
              std::string::npos)
        << page;
    EXPECT_FALSE(QImage((review / "level-4.png").string().c_str()).isNull());
}

// Sets up the common ancestor for three-way merges, as a file and as a copy in memory. Tests
// derive both sides from it with version(), which leaves the store at the base again.
class MergeTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        makeValid(1);
        makeValid(2);
        base = saveWork("base.LED");
        baseStore = std::make_unique<LevelStore>(*store);
    }
    // Saves the base with edit applied, and puts the store back to the base.
    fs::path version(const std::string& name, const std::function<void(LevelStore&)>& edit,
                     int currentLevel = 2) {
        // The edit works on the shared store itself. If it were not put back after the save, the
        // next version would contain this one's changes too and the two sides would no longer be
        // independent.
        edit(*store);
        const fs::path path = saveWork(name, currentLevel);
        *store = *baseStore;
        return path;
    }
    fs::path base;
    // A copy of its own, not a second pointer to the store, since the store is changed by each
    // edit and restored from here.
    std::unique_ptr<LevelStore> baseStore;
};

TEST_F(MergeTest, TakesBothSidesChangesAndWritesAsTheEditorDoes) {
    // Kept as named functions because each edit is used twice: to make one side's file and later
    // to build the expected result.
    const auto oursEdit = [](LevelStore& s) {
        s.cell(1, 7, 2) = kDonut;
        s.levelName(1) = "Erster";
    };
    const auto theirsEdit = [](LevelStore& s) {
        s.cell(3, 0, 0) = kGoal;
        s.extraValue(3, 7) = 4;
    };
    const fs::path ours = version("ours.LED", oursEdit, 3); // our header: current level 3
    const fs::path theirs = version("theirs.LED", theirsEdit);
    const fs::path out = dir / "out.LED";

    const ToolRun r =
        run({"merge", base.string(), ours.string(), theirs.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // version() left the store at the base, so both edits together give the merged levels. They
    // touch different levels and cannot overlap.
    oursEdit(*store);
    theirsEdit(*store);
    // Comparing bytes also checks the header: the expected file has current level 3, as ours has,
    // and not the 2 of theirs.
    EXPECT_EQ(readBytes(out), readBytes(saveWork("expected.LED", 3)));
    EXPECT_FALSE(fs::exists(dir / "out.LED.conflicts"));

    // Without -o the result replaces OURS, as git's %A.
    EXPECT_EQ(run({"merge", base.string(), ours.string(), theirs.string()}).status, 0);
    // This run overwrites OURS, so it has to come after the one that needs the original.
    EXPECT_EQ(readBytes(ours), readBytes(out));
}

TEST_F(MergeTest, ConflictsKeepOursAndAreListedOnStandardErrorAndBesideTheResult) {
    // Both sides change the same cell and the same value of level 2 to different things, which
    // gives two conflicts. Each also changes a cell of level 1 that the other leaves alone, and
    // those must merge.
    const fs::path ours = version("ours.LED", [](LevelStore& s) {
        s.cell(2, 6, 3) = kDonut + 4;
        s.extraValue(2, 5) = 2424;
        s.cell(1, 7, 2) = 1;
    });
    const fs::path theirs = version("theirs.LED", [](LevelStore& s) {
        s.cell(2, 6, 3) = 0;
        s.extraValue(2, 5) = 1224;
        s.cell(1, 7, 1) = 2;
    });
    const fs::path out = dir / "merged.LED";
    const ToolRun r =
        run({"merge", base.string(), ours.string(), theirs.string(), "-o", out.string()});
    // Status 1 means merged with conflicts: the result is written all the same, with ours at the
    // places in dispute.
    EXPECT_EQ(r.status, 1);
    const std::string conflicts =
        "level 2, value 5 (Speed Opponents): base 205, ours 2424, theirs 1224\n"
        "level 2, column 6, row 3: base ladder, ours donut in front of a ladder, theirs empty\n";
    // Standard error has the conflict lines first and then the summary; the list file holds the
    // lines without the summary.
    EXPECT_EQ(r.err, conflicts + out.string() + ": 2 conflicts, ours kept; listed in " +
                         out.string() + ".conflicts\n");
    EXPECT_EQ(readBytes(dir / "merged.LED.conflicts"), conflicts);
    // Ours where they conflict, both sides' other changes.
    store->cell(2, 6, 3) = kDonut + 4;
    store->extraValue(2, 5) = 2424;
    store->cell(1, 7, 2) = 1;
    store->cell(1, 7, 1) = 2;
    EXPECT_EQ(readBytes(out), readBytes(saveWork("expected.LED")));

    // --name puts the list beside the levelset's own name (git's %P, a path in the work tree
    // where git runs the driver).
    const ToolRun named = runIn(dir, {"merge", base.string(), ours.string(), theirs.string(), "-o",
                                      out.string(), "--name", "levels.LED"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err,
              conflicts + "levels.LED: 2 conflicts, ours kept; listed in levels.LED.conflicts\n");
    EXPECT_EQ(readBytes(dir / "levels.LED.conflicts"), conflicts);
}

// The store with `levels` levels: its own as far as they go, then empty ones.
LevelStore withLevels(const LevelStore& from, int levels) {
    LevelStore to = LevelStore::withGrid(from.columnCount, from.rowCount, levels);
    // Values and names are taken over whole, whatever the new level count is; the cells alone are
    // copied level by level.
    to.extraValues = from.extraValues;
    to.levelNames = from.levelNames;
    // The smaller count bounds the copy. From 3 levels to 4 it copies 1 to 3 and leaves level 4 as
    // withGrid made it; from 3 to 2 it stops after level 2.
    for (int level = 1; level <= std::min(levels, from.maxLevels()); ++level)
        for (int c = 0; c < from.columnCount; ++c)
            for (int r = 0; r < from.rowCount; ++r)
                to.cell(level, c, r) = from.cell(level, c, r);
    return to;
}

TEST_F(MergeTest, LevelsAddedOrDeletedAtTheEndAreMergedAndTold) {
    // Writes the level count of the given store into a copy of the header, since the versions here
    // have 2, 3 or 4 levels.
    const auto save = [&](const std::string& name, const LevelStore& levels, int currentLevel) {
        WorkFileHeader h = header;
        h.currentLevel = currentLevel;
        h.maxLevels = levels.maxLevels();
        const fs::path path = dir / name;
        SaveWorkFile(path.string(), h, levels, levels.maxLevels(), "117");
        return path;
    };
    // Theirs added level 4 with a donut and made it current; ours put a ladder in level 1.
    LevelStore added = withLevels(*baseStore, 4);
    added.cell(4, 2, 2) = kDonut;
    added.levelName(4) = "Neu";
    const fs::path theirs = save("theirs.LED", added, 4);
    LevelStore edited = *baseStore;
    edited.cell(1, 0, 0) = 4;
    const fs::path ours = save("ours.LED", edited, 1);
    const fs::path out = dir / "merged.LED";

    ToolRun r = run({"merge", base.string(), ours.string(), theirs.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The change of level count is told on standard error even though the merge succeeds with
    // status 0.
    EXPECT_EQ(r.err, out.string() + ": level 4 added at the end by theirs; 4 levels now\n");
    // Theirs has the added level, so ours' ladder on top of it is the full merge. It is saved with
    // current level 1, from ours.
    LevelStore merged = added;
    merged.cell(1, 0, 0) = 4;
    EXPECT_EQ(readBytes(out), readBytes(save("expected.LED", merged, 1)))
        << "ours' header with the new level count";
    EXPECT_FALSE(fs::exists(dir / "merged.LED.conflicts"));

    // Theirs deleted level 3; ours, on level 3, renamed level 1: level 3 is deleted, and ours'
    // current level comes down to the last.
    const fs::path fewer = save("fewer.LED", withLevels(*baseStore, 2), 2);
    // Current level 3 is set on purpose: that level is gone after the merge, so the header cannot
    // be taken over unchanged.
    const fs::path nameOnly = version(
        "name.LED", [](LevelStore& s) { s.levelName(1) = "Eins"; }, 3);
    r = run({"merge", base.string(), nameOnly.string(), fewer.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, out.string() + ": level 3 deleted at the end by theirs; 2 levels now\n");
    LevelStore shorter = withLevels(*baseStore, 2);
    shorter.levelName(1) = "Eins";
    // Two levels remain and the current level is 2, lowered from ours' 3.
    EXPECT_EQ(readBytes(out), readBytes(save("expected.LED", shorter, 2)));
}

TEST_F(MergeTest, WhatCannotBeMergedIsListedBesideTheLevelset) {
    // Ours deleted level 3, theirs changed it: nothing merged, ours left as it was.
    WorkFileHeader h = header;
    h.maxLevels = kLevels - 1;
    const fs::path fewer = dir / "fewer.LED";
    // The store still has three levels; the count passed here and in the header limits the file to
    // the first two.
    SaveWorkFile(fewer.string(), h, *store, kLevels - 1, "102");
    // Kept to prove that a refused merge leaves OURS byte for byte as it was, as OURS would be the
    // output without -o.
    const std::string before = readBytes(fewer);
    // The change is in level 3, the one ours deleted. Dropping the level would lose this edit, so
    // the tool has to refuse.
    const fs::path theirs = version("theirs.LED", [](LevelStore& s) { s.cell(3, 1, 1) = kGoal; });

    // --name is a path in the work tree, where git runs the driver.
    ToolRun r = runIn(
        dir, {"merge", base.string(), fewer.string(), theirs.string(), "--name", "levels.LED"});
    // Status 2 sets this apart from a merge with conflicts, which ends with 1 and does write a
    // result.
    EXPECT_EQ(r.status, 2);
    const std::string listed = "not merged: levels deleted at the end on one side were changed "
                               "on the other (base 3, ours 2, theirs 3 levels)\n"
                               "level 3: deleted by ours, changed by theirs\n";
    EXPECT_EQ(readBytes(dir / "levels.LED.conflicts"), listed);
    // Standard error opens with the same text as the list file, and a line saying where the list
    // is follows.
    EXPECT_EQ(r.err.substr(0, listed.size()), listed);
    EXPECT_NE(r.err.find("listed in levels.LED.conflicts"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(fewer), before) << "nothing written";

    // Another grid.
    LevelStore wider = LevelStore::withGrid(kColumns + 1, kRows, kLevels);
    // Starts again from the fixture's header, because the copy above had its level count lowered
    // to 2.
    h = header;
    h.columnCount = kColumns + 1;
    const fs::path wide = dir / "wide.LED";
    SaveWorkFile(wide.string(), h, wider, kLevels, "102");
    // With neither -o nor --name, the list is named after OURS and lies beside it.
    r = run({"merge", base.string(), wide.string(), theirs.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not merged: ours and theirs differ in size (9 x 6, 3 levels / 8 x 6, "
                         "3 levels)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(dir / "wide.LED.conflicts"),
              "not merged: ours and theirs differ in size (9 x 6, 3 levels / 8 x 6, 3 levels): "
              "levels are merged by position\n");

    EXPECT_EQ(run({"merge", base.string(), (dir / "missing.LED").string(), theirs.string()}).status,
              2);
    // Two files are not enough for a three-way merge, so the command line is refused with the same
    // status as a file that does not exist.
    EXPECT_EQ(run({"merge", base.string(), theirs.string()}).status, 2);
}

// A disk that refuses the merged file (here a file size limit, which every write beyond
// fails, told as a full disk): the merge says so, names the file, and leaves the old one as
// it was and nothing beside it. Both the merge from the text (the file written on a thread of its
// own while the merge goes on) and the whole reading (levels added on both sides).
TEST_F(MergeTest, AFailingDiskLeavesTheOldFileAndNothingBesideIt) {
    const fs::path ours = version("ours.LED", [](LevelStore& s) { s.cell(1, 7, 2) = kDonut; });
    const fs::path theirs = version("theirs.LED", [](LevelStore& s) { s.cell(3, 0, 0) = kGoal; });
    const auto save = [&](const std::string& name, const LevelStore& levels) {
        WorkFileHeader h = header;
        h.maxLevels = levels.maxLevels();
        const fs::path path = dir / name;
        SaveWorkFile(path.string(), h, levels, levels.maxLevels(), "117");
        return path;
    };
    LevelStore oursAdded = withLevels(*baseStore, 4), theirsAdded = withLevels(*baseStore, 4);
    oursAdded.levelName(4) = "Unser";
    theirsAdded.levelName(4) = "Ihr";
    const fs::path oursLonger = save("ours-added.LED", oursAdded);
    const fs::path theirsLonger = save("theirs-added.LED", theirsAdded);

    const fs::path out = folder("out") / "merged.LED";
    writeBytes(out, "what was there");
    for (const auto& [what, sides] : {std::pair("from the text", std::pair(ours, theirs)),
                                      std::pair("whole", std::pair(oursLonger, theirsLonger))}) {
        SCOPED_TRACE(what);
        // Writes beyond 512 bytes fail rather than end the program.
        const ToolRun r =
            runProgram("/bin/sh",
                       {"-c", "trap '' XFSZ; exec prlimit --fsize=512 -- \"$0\" \"$@\"",
                        LEVELSET_TOOL, "merge", base.string(), sides.first.string(),
                        sides.second.string(), "-o", out.string()},
                       scratch);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(out.string() + ": Zu wenig Speicherplatz"), std::string::npos)
            << r.err;
        EXPECT_EQ(readBytes(out), "what was there");
        EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), {}), 1);
    }
}

} // namespace
} // namespace tooltest
