#pragma once

#include "store/LevelStore.h"

#include <QPainter>
#include <QPoint>
#include <QRect>

namespace brakkel {

// Marks what a comparison found: a changed cell in levelset-tool's diff picture, a
// conflicting cell on the canvas, a level with conflicts in the overview. A yellow outline,
// two pixels wide, inside rect, so that neighbouring marks stay apart.
void drawChangeMark(QPainter& painter, const QRect& rect);
// The mark of the cell at column, row of a level drawn at origin, at the store's cell size.
void drawCellChangeMark(QPainter& painter, const LevelStore& store, QPoint origin, int column,
                        int row);

} // namespace brakkel
