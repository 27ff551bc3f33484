// The canvas's kept cell tiles draw exactly what the picture drawn cell by cell holds, and the
// canvas surface shows it at every zoom exactly as the painter's scaling did.
#include "canvas/TileCache.h"
#include "app/DXDraw.h"
#include "canvas/FrameRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

using namespace brakkel;

namespace {

// Every kind of value: empty, each background and foreground alone and together, pictures
// the lists do not hold (the unknown-item mark), values below 0, a code 3 background (no
// picture), and a value past every list.
const int32_t kValues[] = {0,   1,   2,   3,    4,    8,    9,    100, 101,  305,   405,    506,
                           602, 708, 907, 1000, 1005, 1100, 1204, -5,  -300, 65535, 2000000};

LevelStore storeWithEveryValue(int columns, int rows, QSize cell) {
    LevelStore store = LevelStore::withGrid(columns, rows, 2);
    store.cellWidth = cell.width();
    store.cellHeight = cell.height();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            store.cell(2, c, r) = kValues[(c * 7 + r * 3) % std::size(kValues)];
    return store;
}

// The picture as it is drawn cell by cell, without tiles.
QImage cellByCell(const LevelStore& store, const PictureOptions& options, const Artwork& art) {
    QImage image(surfaceSize(store), QImage::Format_RGB32);
    renderLevel(image, store, options, art, QSize(store.cellWidth, store.cellHeight));
    return image;
}

} // namespace

// One artwork and one cache for every case, so that tiles kept from a case before would show where
// they no longer belong.
TEST(TileCacheTest, TheCanvasDrawsWhatTheCellByCellPictureHolds) {
    const Artwork art = Artwork::load();
    TileCache tiles;
    struct Case {
        const char* what;
        QSize cell;
        uint32_t fill;
        int32_t unit;
        bool back, front, smallGrid, bigGrid, numbers;
        bool tiled; // whether the tiles can draw it
    } cases[] = {
        {"both layers, small grid", {15, 15}, 0x000080, 100, true, true, true, false, false, true},
        {"another fill colour", {15, 15}, 0x800000, 100, true, true, true, false, false, true},
        {"big grid", {15, 15}, 0x800000, 100, true, true, false, true, false, true},
        {"no grid", {15, 15}, 0x800000, 100, true, true, false, false, false, true},
        {"backgrounds off", {15, 15}, 0x800000, 100, false, true, true, false, false, true},
        {"foregrounds off", {15, 15}, 0x800000, 100, true, false, true, false, false, true},
        {"another foreground unit", {15, 15}, 0x800000, 1000, true, true, true, false, false, true},
        {"cells larger than the pictures",
         {21, 17},
         0x102030,
         100,
         true,
         true,
         false,
         true,
         false,
         true},
        {"cells smaller than the pictures",
         {10, 12},
         0x102030,
         100,
         true,
         true,
         true,
         false,
         false,
         false},
        {"cell numbers", {15, 15}, 0x000080, 100, true, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStore store = storeWithEveryValue(13, 11, c.cell);
        store.canvasFillColor = c.fill;
        store.foregroundUnit = c.unit;
        PictureOptions options;
        options.level = 2;
        options.showBackGraphics = c.back;
        options.showFrontGraphics = c.front;
        options.smallGrid = c.smallGrid;
        options.bigGrid = c.bigGrid;
        options.cellNumbers = c.numbers;

        QImage canvas(surfaceSize(store), QImage::Format_RGB32);
        canvas.fill(Qt::green);
        EXPECT_EQ(TileCache::applies(canvas, store, options, art), c.tiled);
        renderLevelArea(canvas, store, options, art, canvas.rect(), &tiles);
        ASSERT_EQ(canvas, cellByCell(store, options, art)) << "whole";
        if (c.tiled) {
            EXPECT_GT(tiles.tileCount(), 1);
        }

        // Parts that cut cells anywhere, after changes inside and outside them.
        const QRect parts[] = {{0, 0, 1, 1}, {7, 3, 29, 31}, {40, 22, 100, 7}, {1, 1, 500, 500}};
        int step = 0;
        for (const QRect& part : parts) {
            for (int i = 0; i < 20; ++i, ++step)
                store.cell(2, (step * 5) % 13, (step * 3) % 11) =
                    kValues[(step * 11) % std::size(kValues)];
            QImage expected = canvas;
            const QImage whole = cellByCell(store, options, art);
            QPainter(&expected).drawImage(part.topLeft(), whole, part);
            renderLevelArea(canvas, store, options, art, part, &tiles);
            ASSERT_EQ(canvas, expected) << "part " << part.x() << "," << part.y() << " "
                                        << part.width() << "x" << part.height();
        }
    }
}

// A file may hold every value there is: all the pictures no list holds draw the same mark and
// share their tiles, so that a level of 10,000 different values keeps no more tiles than
// there are pictures.
TEST(TileCacheTest, ValuesOfPicturesNoListHoldsShareTheirTiles) {
    const Artwork art = Artwork::load();
    TileCache tiles;
    LevelStore store = LevelStore::withGrid(100, 100, 1);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            store.cell(1, c, r) = 100 * (1 + r * 100 + c) + (r + c) % 100;
    PictureOptions options;
    QImage canvas(surfaceSize(store), QImage::Format_RGB32);
    renderLevelArea(canvas, store, options, art, canvas.rect(), &tiles);
    EXPECT_EQ(canvas, cellByCell(store, options, art));
    EXPECT_LE(tiles.tileCount(), (art.backgrounds.count() + 2) * (art.foregrounds.count() + 2));
}

namespace {

// What the canvas painted before it scaled by whole factors itself: the painter's
// nearest-neighbour scaling of the presented picture, shifted by the view offset.
QImage paintedByThePainter(const QImage& presented, QSize widgetSize, int zoom, QPoint offset,
                           const QRect& shown) {
    QImage result(widgetSize, QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.setClipRect(shown);
    const double z = zoom / 100.0;
    const QRect virtualShown = shown.translated(offset);
    const QRect source =
        QRect(QPoint(static_cast<int>(std::floor(virtualShown.left() / z)),
                     static_cast<int>(std::floor(virtualShown.top() / z))),
              QPoint(static_cast<int>(std::ceil((virtualShown.right() + 1) / z)),
                     static_cast<int>(std::ceil((virtualShown.bottom() + 1) / z)))) &
        presented.rect();
    painter.translate(-offset);
    painter.scale(z, z);
    painter.drawImage(source.topLeft(), presented, source);
    painter.end();
    return result.copy(shown);
}

// The canvas's own paint of shown, as the window system asks for it.
QImage paintedByTheCanvas(DXDraw& canvas, const QRect& shown) {
    QImage result(canvas.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    canvas.render(&result, shown.topLeft(), QRegion(shown), QWidget::RenderFlags());
    return result.copy(shown);
}

} // namespace

TEST(TileCacheTest, EveryZoomShowsThePixelsThePainterPutThere) {
    DXDraw canvas;
    std::mt19937 random(7);
    canvas.surface() = QImage(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            canvas.surface().setPixel(x, y, random() & 0xFFFFFF);
    canvas.flip();
    const QImage presented = canvas.presented();
    for (int zoom : {25, 50, 100, 200, 300, 400}) {
        const QSize widget = presented.size() * zoom / 100;
        canvas.resize(widget);
        canvas.setZoom(zoom);
        for (QPoint offset : {QPoint(0, 0), QPoint(1, 2), QPoint(7, 5), QPoint(13, 11)}) {
            if (offset.x() >= widget.width() || offset.y() >= widget.height())
                continue;
            canvas.setViewOffset(offset);
            for (const QRect& shown : {QRect(QPoint(), widget - QSize(offset.x(), offset.y())),
                                       QRect(3, 1, 17, 9), QRect(0, 0, 1, 1)}) {
                ASSERT_EQ(paintedByTheCanvas(canvas, shown),
                          paintedByThePainter(presented, widget, zoom, offset, shown))
                    << "zoom " << zoom << ", offset " << offset.x() << "," << offset.y()
                    << ", shown " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                    << shown.height();
            }
        }
    }
}

// A whole flip hands the picture over without copying it; the back buffer holds it again
// before the next frame draws into it, so that a frame drawing only a part shows the rest of
// the picture unchanged.
TEST(TileCacheTest, AfterAWholeFlipTheBackBufferHoldsThePicture) {
    DXDraw canvas;
    canvas.surface() = QImage(20, 10, QImage::Format_RGB32);
    canvas.surface().fill(Qt::red);
    canvas.flip();
    canvas.surface().fill(Qt::blue); // a second whole picture
    canvas.flip();
    EXPECT_EQ(canvas.surface(), canvas.presented());
    canvas.surface().setPixel(3, 4, qRgb(0, 255, 0));
    canvas.flip(QRect(3, 4, 1, 1));
    QImage expected(20, 10, QImage::Format_RGB32);
    expected.fill(Qt::blue);
    expected.setPixel(3, 4, qRgb(0, 255, 0));
    EXPECT_EQ(canvas.presented(), expected);
    canvas.surface().fill(Qt::yellow); // a whole flip after a part
    canvas.flip();
    expected.fill(Qt::yellow);
    EXPECT_EQ(canvas.presented(), expected);
    EXPECT_EQ(canvas.surface(), expected);
}
