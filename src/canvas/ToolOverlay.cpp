/*
 * Paints the previews and outlines of the drawing tools into a finished frame image, and builds
 * the tools' mouse cursors. For the overlay, drawToolOverlay turns each distinct previewed value
 * into one tinted tile, copies the tiles into the target's pixels and then strokes the outlines on
 * top; toolOverlayBounds works out the covered pixels from the same cell sizes without drawing.
 * The cursors need neither store nor artwork: a cross around a fixed hot spot and the tool's badge
 * are painted into a small transparent picture. No state is kept between calls.
 */
#include "canvas/ToolOverlay.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cstring>

namespace brakkel {

namespace {

const QColor kPutTint(255, 230, 0, 90);
const QColor kEmptyTint(230, 30, 30, 110);
const QColor kBlockOutline(0, 230, 255);

QRect cellRect(const LevelStore& store, const CellRect& rect) {
    return QRect(rect.column * store.cellWidth, rect.row * store.cellHeight,
                 rect.columns * store.cellWidth, rect.rows * store.cellHeight);
}

// The pictures of one cell value, as the frame draws them.
void drawPictures(QPainter& painter, const LevelStore& store, const PictureOptions& options,
                  const Artwork& art, int32_t v, int x, int y) {
    // Either picture may be absent, and the options can switch off each kind. The background goes
    // first because the foreground lies over it.
    const CellPictures pictures = cellPictures(v, store.foregroundUnit);
    const QSize cellSize(store.cellWidth, store.cellHeight);
    if (pictures.background && drawsBackgrounds(options, art))
        drawItemPicture(painter, art.backgrounds, *pictures.background, x, y, cellSize);
    if (pictures.foreground && drawsForegrounds(options, art))
        drawItemPicture(painter, art.foregrounds, *pictures.foreground, x, y, cellSize);
}

// Copies an opaque tile of the target's own format into it, row by row (cheaper than a
// painter's call per cell); the part beyond the target's edges is left out.
void copyTile(QImage& target, const QImage& tile, int x, int y) {
    // Clipping comes first because memcpy below checks no bounds. A tile 16 pixels wide at x = 96
    // on a target 100 pixels wide leaves an area 4 pixels wide.
    const QRect area = QRect(x, y, tile.width(), tile.height()) & target.rect();
    if (area.isEmpty())
        return;
    // Raw bytes can be copied only when a pixel fills whole bytes and both images share a format;
    // otherwise a painter converts the pixels.
    if (target.depth() % 8 != 0 || tile.format() != target.format()) {
        QPainter painter(&target);
        painter.drawImage(x, y, tile);
        return;
    }
    const int bytesPerPixel = target.depth() / 8;
    // The area is in target coordinates, so taking off x and y gives the place inside the tile: at
    // x = -4 the copy starts at the tile's column 4.
    for (int row = area.top(); row <= area.bottom(); ++row)
        std::memcpy(target.scanLine(row) + area.left() * bytesPerPixel,
                    tile.constScanLine(row - y) + (area.left() - x) * bytesPerPixel,
                    static_cast<std::size_t>(area.width() * bytesPerPixel));
}

// An outline of alternating black and white dashes, one pixel inside the rectangle, so it shows
// on any picture.
void drawDashedOutline(QPainter& painter, const QRect& rect) {
    // A pen one pixel wide draws a rectangle of width w over w + 1 pixels, so the size is reduced
    // by one to keep the outline inside.
    const QRect inner = rect.adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(inner);
    // Dash lengths count in pen widths, here pixels: three black, then three left open where the
    // white line beneath shows.
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({3, 3});
    painter.setPen(dashes);
    painter.drawRect(inner);
}

} // namespace

QRect toolOverlayBounds(const LevelStore& store, const ToolOverlay& overlay) {
    // A default QRect is null, and uniting it with another rectangle gives that other one, so an
    // overlay without a preview needs no special case.
    QRect bounds;
    if (!overlay.preview.empty()) {
        int left = overlay.preview.front().cell.column, right = left;
        int top = overlay.preview.front().cell.row, bottom = top;
        for (const CellChange& change : overlay.preview) {
            left = std::min(left, change.cell.column);
            right = std::max(right, change.cell.column);
            top = std::min(top, change.cell.row);
            bottom = std::max(bottom, change.cell.row);
        }
        // Both ends are inclusive, hence the + 1: columns 3 to 5 make 3 columns.
        bounds = cellRect(store, {left, top, right - left + 1, bottom - top + 1});
    }
    for (const auto& outlined : {overlay.selection, overlay.block})
        if (outlined)
            bounds = bounds.united(cellRect(store, *outlined));
    return bounds & QRect(QPoint(), surfaceSize(store));
}

void drawToolOverlay(QImage& target, const LevelStore& store, const PictureOptions& options,
                     const Artwork& art, const ToolOverlay& overlay) {
    if (overlay.empty())
        return;
    const QColor canvas = QColor::fromRgb(store.canvasFillColor & 0xFFFFFF);
    const int cw = store.cellWidth;
    const int ch = store.cellHeight;
    // A preview mostly puts one or two values into many cells: each value's look (the canvas
    // colour, its pictures and the tint) is drawn once into a tile, and the cells get copies.
    // Painting ten thousand cells picture by picture and tint by tint would make the frame
    // late.
    QHash<int32_t, QImage> tiles;
    for (const CellChange& change : overlay.preview) {
        auto tile = tiles.find(change.value);
        if (tile == tiles.end()) {
            QImage picture(cw, ch, target.format());
            picture.fill(canvas);
            QPainter tilePainter(&picture);
            drawPictures(tilePainter, store, options, art, change.value, 0, 0);
            tilePainter.fillRect(0, 0, cw, ch, change.value == 0 ? kEmptyTint : kPutTint);
            tilePainter.end();
            tile = tiles.insert(change.value, picture);
        }
        // The tile is opaque and replaces the cell instead of blending with it, so a cell listed
        // twice shows its later value and is tinted just once.
        copyTile(target, *tile, change.cell.column * cw, change.cell.row * ch);
    }
    // Opened only after the tiles are in place: copyTile writes the target's bytes directly or
    // opens a painter of its own, and an image takes one active painter at a time.
    QPainter painter(&target);
    if (overlay.block) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kBlockOutline, 1));
        painter.drawRect(cellRect(store, *overlay.block).adjusted(0, 0, -1, -1));
    }
    if (overlay.selection)
        drawDashedOutline(painter, cellRect(store, *overlay.selection));
}

namespace {

constexpr int kCursorSize = 32;
constexpr QPoint kHotSpot(8, 8);

// Strokes the path twice, wide in white and narrow in black, so it shows on dark and light
// cells alike.
void haloStroke(QPainter& painter, const QPainterPath& path, const QBrush& fill = Qt::NoBrush) {
    // The wide stroke has no brush, so the fill is painted once, with the black line. The painter
    // keeps the black pen and the given brush afterwards.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(fill);
    painter.drawPath(path);
}

// Each arm runs between 7 and 2 pixels from the hot spot, so the black lines leave the centre
// open; moveTo starts an arm without joining it to the last.
void drawCross(QPainter& painter) {
    QPainterPath cross;
    cross.moveTo(kHotSpot.x(), kHotSpot.y() - 7);
    cross.lineTo(kHotSpot.x(), kHotSpot.y() - 2);
    cross.moveTo(kHotSpot.x(), kHotSpot.y() + 2);
    cross.lineTo(kHotSpot.x(), kHotSpot.y() + 7);
    cross.moveTo(kHotSpot.x() - 7, kHotSpot.y());
    cross.lineTo(kHotSpot.x() - 2, kHotSpot.y());
    cross.moveTo(kHotSpot.x() + 2, kHotSpot.y());
    cross.lineTo(kHotSpot.x() + 7, kHotSpot.y());
    haloStroke(painter, cross);
}

// The arms of the cross end at 15 (8 + 7), so a badge starting at 17 keeps its lines apart from
// them.
void drawBadge(QPainter& painter, DrawingTool tool) {
    // The tool's picture lives in the lower right square from (17, 17) to (30, 30).
    const CursorBadge badge = toolRow(tool).badge;
    switch (badge) {
    case CursorBadge::Pencil: {
        QPainterPath pencil; // a pencil pointing down to the left
        pencil.moveTo(17, 30);
        pencil.lineTo(18, 26);
        pencil.lineTo(27, 17);
        pencil.lineTo(30, 20);
        pencil.lineTo(21, 29);
        pencil.closeSubpath();
        haloStroke(painter, pencil, QColor(250, 200, 40));
        QPainterPath tip;
        tip.moveTo(17, 30);
        tip.lineTo(18, 27);
        tip.lineTo(20, 29);
        tip.closeSubpath();
        // No pen is set here: the tip relies on the thin black pen that haloStroke left in the
        // painter.
        painter.setBrush(Qt::black);
        painter.drawPath(tip);
        break;
    }
    case CursorBadge::Line: {
        QPainterPath line;
        line.moveTo(19, 28);
        line.lineTo(28, 19);
        haloStroke(painter, line);
        for (const QPoint end : {QPoint(17, 27), QPoint(27, 17)}) {
            QPainterPath knob;
            knob.addRect(end.x(), end.y(), 3, 3);
            haloStroke(painter, knob, Qt::black);
        }
        break;
    }
    case CursorBadge::Outline:
    case CursorBadge::FilledBox: {
        QPainterPath box;
        box.addRect(17, 19, 13, 10);
        haloStroke(painter, box,
                   badge == CursorBadge::FilledBox ? QBrush(QColor(60, 110, 230))
                                                   : QBrush(Qt::NoBrush));
        break;
    }
    case CursorBadge::Bucket: {
        QPainterPath bucket; // a tipped bucket pouring a drop
        bucket.moveTo(19, 21);
        bucket.lineTo(25, 17);
        bucket.lineTo(30, 24);
        bucket.lineTo(24, 28);
        bucket.closeSubpath();
        haloStroke(painter, bucket, Qt::white);
        QPainterPath paint;
        paint.moveTo(19, 21);
        paint.lineTo(17, 26);
        paint.quadTo(17, 30, 19, 29);
        paint.lineTo(21, 24);
        paint.closeSubpath();
        haloStroke(painter, paint, QColor(60, 110, 230));
        break;
    }
    case CursorBadge::DashedBox: {
        // The black line of haloStroke is solid, so this box is drawn as in drawDashedOutline:
        // white first, black dashes over it.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(17, 19, 13, 10);
        QPen dashes(Qt::black, 1, Qt::CustomDashLine);
        dashes.setDashPattern({2, 2});
        painter.setPen(dashes);
        painter.drawRect(17, 19, 13, 10);
        break;
    }
    }
}

} // namespace

// A QPixmap needs a running QGuiApplication, so neither this nor toolCursor can be called before
// one exists.
QPixmap toolCursorPicture(DrawingTool tool) {
    QImage picture(kCursorSize, kCursorSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawCross(painter);
    drawBadge(painter, tool);
    painter.end();
    return QPixmap::fromImage(picture);
}

QCursor toolCursor(DrawingTool tool) {
    return QCursor(toolCursorPicture(tool), kHotSpot.x(), kHotSpot.y());
}

} // namespace brakkel
