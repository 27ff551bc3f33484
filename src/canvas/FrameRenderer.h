#pragma once

#include "canvas/ImageList.h"
#include "store/LevelStore.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

class QPainter;

namespace brakkel {

class TileCache;

enum class GridStyle { None, Small, Big };

// What the editor window's option controls say about the picture.
struct PictureOptions {
    int level = 1;
    bool showBackGraphics = true;
    bool showFrontGraphics = true;
    bool smallGrid = true; // both grid switches are consulted at every grid point
    bool bigGrid = false;
    bool cellNumbers = false;    // "Feldwerte"
    bool numbersForZero = false; // "0": also cells with 0 or a negative number

    bool operator==(const PictureOptions&) const = default;
};

// The pictures a cell value shows, as indexes into the background and foreground lists. The
// background part (the value itself below the foreground unit, the value mod the unit above
// it) b shows background picture b - 1; the foreground kind (the value div the unit) k shows
// foreground picture k - 1. A part of 0, and any value of 0 or below, shows nothing. An index
// may name no picture of its list (only files make such values): drawItemPicture then draws
// the unknown-item mark. The frame and the drawing tools' preview both draw by this rule.
struct CellPictures {
    std::optional<int> background;
    std::optional<int> foreground;
};

inline CellPictures cellPictures(int32_t value, int32_t foregroundUnit) {
    CellPictures pictures;
    if (value <= 0 || foregroundUnit <= 0)
        return pictures;
    if (const int32_t background = backgroundPart(value, foregroundUnit))
        pictures.background = background - 1;
    if (const int32_t kind = foregroundKind(value, foregroundUnit))
        pictures.foreground = kind - 1;
    return pictures;
}

// Whether the pictures of a layer are drawn at all: its switch is on and its list holds a
// picture.
inline bool drawsBackgrounds(const PictureOptions& options, const Artwork& art) {
    return options.showBackGraphics && art.backgrounds.count() > 0;
}
inline bool drawsForegrounds(const PictureOptions& options, const Artwork& art) {
    return options.showFrontGraphics && art.foregrounds.count() > 0;
}

// Draws picture index of list with its top-left corner at x, y, or the unknown-item mark over
// a cell of cellSize when the list has no such picture.
void drawItemPicture(QPainter& painter, const ImageList& list, int index, int x, int y,
                     QSize cellSize);

// The surface size for the store's grid: columns x cell width by rows x cell height.
QSize surfaceSize(const LevelStore& store);

// Rebuilds the whole picture of one level into target (which should have surfaceSize()).
// A cell whose background part or foreground kind names no picture is drawn as the
// "unknown item" mark instead; the rest of the level is drawn as usual.
void renderLevel(QImage& target, const LevelStore& store, const PictureOptions& options,
                 const Artwork& art);

// The same drawing at another cell size (the level overview's thumbnails): cells of cellSize
// pixels, with art holding the pictures scaled to match (Artwork::scaled).
void renderLevel(QImage& target, const LevelStore& store, const PictureOptions& options,
                 const Artwork& art, QSize cellSize);

// Redraws only the part of target inside area (surface pixels): afterwards target holds there
// exactly what the whole picture holds, and elsewhere what it held before. Pictures are drawn
// at their own size and may reach into the cells right of and below their own; every cell
// whose pictures reach into area is drawn again, in the order of the whole picture. Where
// every cell's pixels depend on its own value alone (TileCache::applies) and a tile cache is
// given, each cell is a copy of its value's tile, kept there (the canvas keeps one; a cache is
// for one thread, so threads drawing parts of one picture pass none).
void renderLevelArea(QImage& target, const LevelStore& store, const PictureOptions& options,
                     const Artwork& art, const QRect& area, TileCache* tiles = nullptr);

// How far the drawing of one cell can reach from its top-left pixel: the cell itself, every
// picture of art, and with cell numbers on their text.
QSize cellReach(const LevelStore& store, const PictureOptions& options, const Artwork& art);

// A freshly allocated image of the level, as the canvas shows it.
QImage renderLevel(const LevelStore& store, const PictureOptions& options, const Artwork& art);

// Draws the unknown-item mark into the cell at x, y (also used by the tests to compare).
void drawUnknownItemMark(QPainter& painter, int x, int y, int width, int height);

struct StatusCounts {
    int donuts = 0, opponents = 0, heroes = 0, goals = 0, phoenixes = 0, questions = 0;
};

// Counts the level's items by cell value div 100, as the status line reports them.
StatusCounts countStatus(const LevelStore& store, int level);

// "X: 3  Y: 4  " followed, with the status on, by the counts.
QString statusTitle(int column, int row, const StatusCounts* counts);

} // namespace brakkel
