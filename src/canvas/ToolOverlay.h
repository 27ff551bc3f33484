#pragma once

#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "editing/ToolSession.h"

#include <QCursor>
#include <QImage>

namespace brakkel {

// Draws the drawing tools' overlay over a finished frame: every previewed cell as it will
// look (its new pictures on the canvas colour, under a tint: yellow where something is put,
// red where the cell will be empty), then the outlines of the selection and of the block being
// pasted. Cell positions are those of the frame (cell size of the store).
void drawToolOverlay(QImage& target, const LevelStore& store, const PictureOptions& options,
                     const Artwork& art, const ToolOverlay& overlay);

// The surface pixels the overlay covers (empty for none), within the grid.
QRect toolOverlayBounds(const LevelStore& store, const ToolOverlay& overlay);

// The canvas mouse cursor of a tool: a cross whose centre is the hot spot, with a small
// picture of the tool beside it.
QCursor toolCursor(DrawingTool tool);
// The cursor's picture alone, for showing the cursors side by side.
QPixmap toolCursorPicture(DrawingTool tool);

} // namespace brakkel
