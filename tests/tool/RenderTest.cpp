#include "ToolFixture.h"

#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"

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
    QImage rendered(const std::vector<std::string>& options) {
        const fs::path png = dir / "level.png";
        std::vector<std::string> args{"render", work.string(), "-o", png.string()};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    }
    fs::path work;
};

TEST_F(RenderTest, DrawsTheDonutPictureAtTheHeadersCellSize) {
    const QImage image = rendered({"--level", "2", "--grid", "none"});
    ASSERT_EQ(image.size(), QSize(kColumns * kCellWidth, kRows * kCellHeight));

    const Artwork art = Artwork::load();
    const QImage donut = art.foregrounds.item(2).picture;
    const QImage weak = art.backgrounds.item(0).picture;
    ASSERT_EQ(donut.size(), QSize(15, 15));
    // Over the black canvas the key colour lets the fill through.
    QImage expected(15, 15, QImage::Format_RGB32);
    expected.fill(Qt::black);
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
    EXPECT_EQ(image.copy(6 * kCellWidth, 1 * kCellHeight, 15, 15), expected);
    // Between the 15-pixel pictures and the 20 x 16 cells the canvas shows.
    EXPECT_EQ(image.pixelColor(17, 3), QColor(Qt::black));
}

TEST_F(RenderTest, MatchesTheCanvasDrawingForEachGrid) {
    const Artwork art = Artwork::load();
    struct Case {
        std::vector<std::string> options;
        FrameOptions frame;
    };
    FrameOptions small;
    small.level = 2;
    FrameOptions big = small;
    big.smallGrid = false;
    big.bigGrid = true;
    FrameOptions numbers = small;
    numbers.level = 1;
    numbers.cellNumbers = true;
    const Case cases[] = {
        {{"--level", "2"}, small}, // the editor starts with the small grid
        {{"--level", "2", "--grid", "big"}, big},
        {{"--level", "1", "--numbers"}, numbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        const QImage canvas =
            renderLevel(*store, c.frame, art).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(rendered(c.options), canvas);
    }
}

} // namespace
} // namespace tooltest
