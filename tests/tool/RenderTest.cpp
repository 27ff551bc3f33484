/*
 * Runs the tool's render command on small levelsets and compares the PNG it writes with a picture
 * made in the test process. SetUp fills two levels of the fixture's store and saves them as the
 * work file, so store and file describe the same levels. rendered() runs the tool on that file and
 * loads the result, while the expected side comes from the artwork, from renderLevel() on the
 * store or from another run. The tests for single level files, a cut file and an installed folder
 * layout call run() or runProgram() themselves.
 */
#include "ToolFixture.h"

#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "files/SingleLevelFile.h"
#include "files/TextLines.h"

#include <QImage>
#include <QPainter>

using namespace brakkel;

namespace tooltest {
namespace {

class RenderTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        makeValid(1);
        makeValid(2);
        store->cell(2, 6, 1) = kDonut + 1; // a donut on a weak platform, level 2 only
        work = saveWork();
    }
    // One number for all values of a single level file: the expected picture is built from cells
    // alone, so the values have no part in the comparison.
    static std::array<std::string, kValueCount> valueTexts() {
        std::array<std::string, kValueCount> texts;
        texts.fill("7");
        return texts;
    }
    // Each call overwrites level.png, but the returned image is already in memory, so a test may
    // keep one result while asking for the next. The conversion to RGB32 matters because QImage's
    // == also compares formats.
    QImage rendered(const std::vector<std::string>& options) {
        const fs::path png = dir / "level.png";
        std::vector<std::string> args{"render", work.string(), "-o", png.string()};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun r = run(args);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a QImage cannot do.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    }
    fs::path work;
};

TEST_F(RenderTest, DrawsTheDonutPictureAtTheHeadersCellSize) {
    // Without a grid nothing but the pictures lies on the canvas, so a cell can be compared with
    // the bare artwork.
    const QImage image = rendered({"--level", "2", "--grid", "none"});
    ASSERT_EQ(image.size(), QSize(kColumns * kCellWidth, kRows * kCellHeight));

    const Artwork art = Artwork::load();
    const QImage donut = art.foregrounds.item(2).picture;
    const QImage weak = art.backgrounds.item(0).picture;
    ASSERT_EQ(donut.size(), QSize(15, 15));
    // Over the black canvas the key colour lets the fill through.
    QImage expected(15, 15, QImage::Format_RGB32);
    expected.fill(Qt::black);
    // The painter is a temporary and ends with this statement, so expected is complete before it
    // is compared.
    QPainter(&expected).drawImage(0, 0, donut);
    EXPECT_EQ(image.copy(0 * kCellWidth, 0 * kCellHeight, 15, 15), expected);
    EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::black)); // the donut's hole

    // On a platform: the platform first, the donut over it.
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.drawImage(0, 0, weak);
        painter.drawImage(0, 0, donut);
    }
    // Cell (6, 1) starts at pixel (6 * 20, 1 * 16) = (120, 16); it holds the donut SetUp adds to
    // level 2.
    EXPECT_EQ(image.copy(6 * kCellWidth, 1 * kCellHeight, 15, 15), expected);
    // Between the 15-pixel pictures and the 20 x 16 cells the canvas shows.
    EXPECT_EQ(image.pixelColor(17, 3), QColor(Qt::black));
}

TEST_F(RenderTest, MatchesTheCanvasDrawingForEachGrid) {
    const Artwork art = Artwork::load();
    struct Case {
        std::vector<std::string> options;
        PictureOptions frame;
    };
    PictureOptions small;
    small.level = 2;
    PictureOptions big = small;
    // The copied defaults have the small grid on, so it must go off before the big one stands
    // alone.
    big.smallGrid = false;
    big.bigGrid = true;
    PictureOptions numbers = small;
    numbers.level = 1;
    numbers.cellNumbers = true;
    const Case cases[] = {
        {{"--level", "2"}, small}, // the editor starts with the small grid
        {{"--level", "2", "--grid", "big"}, big},
        {{"--level", "1", "--numbers"}, numbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        // Drawn straight from the store, with no file, option parsing or PNG in between: this is
        // the reference the tool's output has to equal.
        const QImage canvas =
            renderLevel(*store, c.frame, art).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(rendered(c.options), canvas);
    }
}

// Thumbnails: the drawing scaled to fit the size asked, keeping its proportions.
TEST_F(RenderTest, SizeScalesTheDrawingToFit) {
    const QImage full = rendered({"--level", "2"});
    ASSERT_EQ(full.size(), QSize(160, 96));
    struct Case {
        int size;
        QSize expected;
    };
    // The size bounds the longer side, here the width: 96 * 64 / 160 = 38.4 gives 38 rows. 160
    // leaves the drawing as it is, and 320 doubles it.
    const Case cases[] = {{64, {64, 38}}, {160, {160, 96}}, {320, {320, 192}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QImage thumbnail = rendered({"--level", "2", "--size", std::to_string(c.size)});
        EXPECT_EQ(thumbnail.size(), c.expected);
        EXPECT_EQ(thumbnail,
                  full.scaled(c.expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// A single level file holds no cell size: drawn at the editor's default, whatever its case.
TEST_F(RenderTest, DrawsASingleLevelFileAtTheDefaultCellSize) {
    const fs::path level = dir / "one.slv";
    SaveSingleLevelFile(level.string(), *store, 2, valueTexts(), "Zwei");
    const fs::path png = dir / "one.png";
    const ToolRun r = run({"render", level.string(), "-o", png.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The file's one level counts as level 1, though it was level 2 in the store, and no --level
    // is needed. 120 x 90 is 8 * 15 by 6 * 15, where the work file gives 160 x 96.
    EXPECT_EQ(r.out, png.string() + ": level 1, 120 x 90 pixels\n");

    LevelStore one = LevelStore::withGrid(kColumns, kRows, 1);
    // Level 2's cells go into level 1 of a fresh store, because the fixture's own store is drawn
    // with cells of 20 x 16.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            one.cell(1, column, row) = store->cell(2, column, row);
    PictureOptions frame;
    frame.level = 1;
    const QImage expected =
        renderLevel(one, frame, Artwork::load()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32),
              expected);
}

// What a file manager's thumbnailer may hand over: each fails with a message, writes nothing.
TEST_F(RenderTest, DamagedSingleLevelFilesFailWithoutOutput) {
    const fs::path good = dir / "good.SLV";
    SaveSingleLevelFile(good.string(), *store, 1, valueTexts(), "Eins");
    const std::string bytes = readBytes(good);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Three cases are cut from the good file's bytes. The second swaps its first line for "0". The
    // last drops three bytes, a one-digit cell and its CR LF, so that the line becomes just "x".
    // The half-length case names no line, as that depends on where the cut falls.
    const Case cases[] = {
        {"empty", "", "bad.SLV:1: '' ist kein gültiger Integerwert"},
        {"grid of no cells", "0\r\n" + bytes.substr(bytes.find('\n') + 1),
         "bad.SLV:1: column count 0 is outside 1..100"},
        {"cut short", bytes.substr(0, bytes.size() / 2), "ist kein gültiger Integerwert"},
        {"a letter in a cell", bytes.substr(0, bytes.size() - 3) + "x\r\n",
         "'x' ist kein gültiger Integerwert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = dir / "bad.SLV";
        writeBytes(bad, c.bytes);
        const fs::path png = dir / "bad.png";
        const ToolRun r = run({"render", bad.string(), "--size", "128", "-o", png.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(png));
    }
}

// A level is drawn from the file as far as that level goes: the thumbnail of level 1 reads
// neither the later levels nor the version line, so damage there draws level 1 still, and
// drawing a later level meets it.
TEST_F(RenderTest, ALevelIsReadOnlyAsFarAsItGoes) {
    const std::string bytes = readBytes(work);
    const int64_t level1End = 52 + 13 * int64_t{kLevels} + int64_t{kColumns} * kRows;
    const char* cut = brakkel::afterLines(bytes, level1End);
    ASSERT_NE(cut, nullptr);
    const fs::path damaged = dir / "damaged.LED";
    writeBytes(damaged, bytes.substr(0, static_cast<std::size_t>(cut - bytes.data())) + "x\r\n");
    const fs::path png = dir / "first.png";
    const ToolRun first = run({"render", damaged.string(), "--level", "1", "-o", png.string()});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32),
              rendered({"--level", "1"}));
    const ToolRun second =
        run({"render", damaged.string(), "--level", "2", "-o", (dir / "second.png").string()});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, damaged.string() + ":" + std::to_string(level1End + 1) +
                              ": 'x' ist kein gültiger Integerwert\n");
    EXPECT_FALSE(fs::exists(dir / "second.png"));
}

// Installed, the tool lives in bin/ and its drawing program in libexec/.
TEST_F(RenderTest, FindsTheDrawingProgramInLibexec) {
    // Both programs are built into one folder; the copies below are split over two, so the tool
    // cannot find its partner beside itself.
    const fs::path built = fs::path(LEVELSET_TOOL).parent_path();
    fs::create_directories(dir / "usr/bin");
    fs::create_directories(dir / "usr/libexec");
    fs::copy_file(built / "levelset-tool", dir / "usr/bin/levelset-tool");
    fs::copy_file(built / "levelset-tool-render", dir / "usr/libexec/levelset-tool-render");
    const fs::path png = dir / "installed.png";
    // Starts the copy by its own path, since run() would not use the installed layout.
    const ToolRun r =
        runProgram((dir / "usr/bin/levelset-tool").string(),
                   {"render", work.string(), "--level", "2", "-o", png.string()}, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32),
              rendered({"--level", "2"}));
}

} // namespace
} // namespace tooltest
