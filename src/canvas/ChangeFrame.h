#pragma once

#include "store/LevelStore.h"

#include <QPainter>
#include <QPoint>
#include <QRect>

namespace brakkel {

// Frames what a comparison found: a changed cell in levelset-tool's diff picture, a
// conflicting cell on the canvas, a level with conflicts in the overview. Yellow, two pixels
// wide, inside rect, so that neighbouring frames stay apart.
void drawChangeFrame(QPainter& painter, const QRect& rect);
// The frame of the cell at column, row of a level drawn at origin, at the store's cell size.
void drawCellChangeFrame(QPainter& painter, const LevelStore& store, QPoint origin, int column,
                         int row);

} // namespace brakkel
