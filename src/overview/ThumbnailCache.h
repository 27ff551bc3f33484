#pragma once

#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "final/CheckPlaces.h"
#include "store/LevelStore.h"
#include "store/LevelsetChanges.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brakkel {

// The overview's picture and check state of every level, kept until the level changes. A
// change only marks a level stale; its thumbnail is drawn again when it is next asked for, so
// that a stroke costs one small drawing and a new levelset only the thumbnails on screen.
//
// A thumbnail is kept as one number per cell: cells of a thumbnail repeat the same few
// pictures over and over, so each distinct cell picture is held once, for all levels, and a
// level keeps which one each of its cells shows, in a byte while the pictures are few. The picture
// handed out is put together again from them, pixel for pixel the one drawn.
class ThumbnailCache {
public:
    ThumbnailCache(const LevelStore& store, const Artwork& art);

    // The number of levels shown (MaxLevels). A new count makes every level stale.
    void setLevelCount(int count);
    int levelCount() const { return static_cast<int>(entries_.size()); }

    // A level's cells, name or values changed; kAllLevels for every level. Also notices a new
    // grid or cell size, which makes every thumbnail stale.
    void markChanged(int level);
    bool thumbnailIsStale(int level) const;

    // The thumbnail, drawn now if it is stale.
    QImage thumbnail(int level);
    // The level check, computed now if it is stale.
    const LevelCheckResult& check(int level);
    // The check with the cells behind its failed rules, computed now if it is stale.
    const LevelCheckPlaces& checkPlaces(int level);

    // Size of every thumbnail and the cell size it is drawn at.
    QSize thumbnailSize() const;
    int cellSize() const { return cellSize_; }

    // Draws and checks every stale level at once.
    void rebuildAll();

    // The bytes the thumbnails take: every level's cell numbers and the shared cell pictures.
    std::size_t thumbnailBytes() const;

    // The largest cell size at which a level of the grid fits into a thumbnail of at most
    // kMaxThumbnail pixels, and at least 1.
    static int cellSizeFor(int columns, int rows);
    static constexpr QSize kMaxThumbnail{150, 120};

private:
    struct Entry {
        // Which cell picture each cell shows, row after row: one byte a cell while every
        // number is below 256, two (low byte first) otherwise.
        std::vector<uint8_t> cells;
        bool wide = false;
        LevelCheckPlaces check;
        bool imageStale = true;
        bool checkStale = true;
    };
    struct Geometry {
        int cellWidth = 0, cellHeight = 0, columns = 0, rows = 0;
        bool operator==(const Geometry&) const = default;
    };

    Entry& entry(int level);
    // Rescales the artwork when the grid or the canvas cell size changed; true if it did.
    bool followGeometry();
    void markAllStale();
    // The number of the cell picture at column, row of drawn_, added if it is new; -1 when
    // the numbers are used up.
    int pictureNumber(int column, int row);
    // Takes drawn_ apart into e's cell numbers; false when the numbers ran out.
    bool keepDrawn(Entry& e);
    void forgetPictures();

    const LevelStore& store_;
    const Artwork& art_;
    Artwork scaledArt_;
    Geometry geometry_;
    int cellSize_ = 1;
    PictureOptions options_;
    std::vector<Entry> entries_;
    QImage drawn_; // the last level drawn, before it is taken apart
    // The distinct cell pictures, cellSize_ x cellSize_ pixels each, one after the other,
    // and where to find one by the hash of its pixels.
    std::vector<QRgb> pictures_;
    std::unordered_multimap<uint64_t, uint16_t> pictureIndex_;
};

} // namespace brakkel
