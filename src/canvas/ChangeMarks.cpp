#include "canvas/ChangeMarks.h"

namespace brakkel {

namespace {

// Neither the black canvas, the grid's fuchsia nor any item picture uses it.
const QColor kChangeMarkColor(255, 255, 0);

} // namespace

void drawChangeMark(QPainter& painter, const QRect& rect) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kChangeMarkColor, 1));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (rect.width() > 2 && rect.height() > 2)
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
}

void drawCellChangeMark(QPainter& painter, const LevelStore& store, QPoint origin, int column,
                        int row) {
    drawChangeMark(painter,
                   QRect(origin.x() + column * store.cellWidth, origin.y() + row * store.cellHeight,
                         store.cellWidth, store.cellHeight));
}

} // namespace brakkel
