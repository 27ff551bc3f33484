#pragma once

#include "final/CheckPlaces.h"
#include "store/LevelStore.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

namespace brakkel {

// Frames the cells behind the failed level rules: cyan, two pixels wide, inside rect. Unlike
// the yellow of a comparison's frames, and no item picture, the black canvas or the grid's
// fuchsia uses it.
void drawCheckMark(QPainter& painter, const QRect& rect);
// The frame of a cell in a small picture (an overview thumbnail) of cellSize pixels a cell:
// a one-pixel ring just outside the cell, so that cells of one or two pixels still show.
void drawSmallCheckMark(QPainter& painter, QPoint origin, int cellSize, CellPlace cell);

// What the canvas shows of a check: the marked cells and, when the check follows the
// drawing, a one-line summary in a band at the top left of the picture.
struct CheckMarksPicture {
    std::vector<CellPlace> cells;
    QString summary;
    bool operator==(const CheckMarksPicture&) const = default;
};

// Paints the marks over a canvas picture of the store's grid, only inside clip (the part of
// the picture drawn again this frame), so that the half-transparent band is laid once.
void paintCheckMarks(QImage& surface, const LevelStore& store, const CheckMarksPicture& marks,
                     const QRect& clip);
// The part of the picture the marks cover: what must be drawn again when they go or change.
QRect checkMarksBounds(const LevelStore& store, const CheckMarksPicture& marks);

} // namespace brakkel
