/*
 * Draws cyan frames around cells and a summary band over a canvas picture. paintCheckMarks does
 * the painting and checkMarksBounds gives the area to draw again; both take their rectangles from
 * cellRect and bandRect, so the two agree. One frame function keeps its outline inside the
 * rectangle, the other puts it around the cell.
 */
#include "canvas/CheckMarks.h"

#include "canvas/Fonts.h"

#include <QFontMetrics>

namespace brakkel {

namespace {

const QColor kCheckMarkColor(0, 255, 255);
const QColor kBandColor(0, 0, 0, 170);
constexpr int kBandPadding = 3;

QFont summaryFont() {
    return fonts::windowFont();
}

QRect cellRect(const LevelStore& store, CellPlace cell) {
    return QRect(cell.column * store.cellWidth, cell.row * store.cellHeight, store.cellWidth,
                 store.cellHeight);
}

QRect bandRect(const QString& summary) {
    if (summary.isEmpty())
        return {};
    // Measured with the font paintCheckMarks sets, so that the band fits its text.
    const QFontMetrics metrics(summaryFont());
    return QRect(0, 0, metrics.horizontalAdvance(summary) + 2 * kBandPadding,
                 metrics.height() + 2 * kBandPadding);
}

} // namespace

void drawCheckMark(QPainter& painter, const QRect& rect) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCheckMarkColor, 1));
    // With a one-pixel pen drawRect covers one pixel more than the size it is given, hence the -1:
    // a 16 by 16 rect gets one outline on pixels 0 to 15 and a second on 1 to 14.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (rect.width() > 2 && rect.height() > 2)
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
}

void drawSmallCheckMark(QPainter& painter, QPoint origin, int cellSize, CellPlace cell) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCheckMarkColor, 1));
    // With origin 0 and cells of 2 pixels, column 3 fills x 6 and 7, and the ring runs from 5 to
    // 8.
    painter.drawRect(origin.x() + cell.column * cellSize - 1, origin.y() + cell.row * cellSize - 1,
                     cellSize + 1, cellSize + 1);
}

void paintCheckMarks(QImage& surface, const LevelStore& store, const CheckMarksPicture& marks,
                     const QRect& clip) {
    if ((marks.cells.empty() && marks.summary.isEmpty()) || clip.isEmpty())
        return;
    QPainter painter(&surface);
    painter.setClipRect(clip);
    for (const CellPlace& cell : marks.cells)
        if (cell.column < store.columnCount && cell.row < store.rowCount)
            drawCheckMark(painter, cellRect(store, cell));
    if (!marks.summary.isEmpty()) {
        const QRect band = bandRect(marks.summary);
        painter.fillRect(band, kBandColor);
        painter.setFont(summaryFont());
        painter.setPen(kCheckMarkColor);
        painter.drawText(band.adjusted(kBandPadding, kBandPadding, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop, marks.summary);
    }
}

QRect checkMarksBounds(const LevelStore& store, const CheckMarksPicture& marks) {
    // Null for an empty summary, which the unions below ignore.
    QRect bounds = bandRect(marks.summary);
    for (const CellPlace& cell : marks.cells)
        bounds |= cellRect(store, cell);
    return bounds;
}

} // namespace brakkel
