#include "overview/ThumbnailCache.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace brakkel {

ThumbnailCache::ThumbnailCache(const LevelStore& store, const Artwork& art)
    : store_(store), art_(art) {
    // Grid marks and cell numbers would only blur a picture this small.
    options_.smallGrid = false;
    options_.bigGrid = false;
    options_.cellNumbers = false;
    followGeometry();
}

int ThumbnailCache::cellSizeFor(int columns, int rows) {
    if (columns <= 0 || rows <= 0)
        return 1;
    return std::max(1, std::min(kMaxThumbnail.width() / columns, kMaxThumbnail.height() / rows));
}

bool ThumbnailCache::followGeometry() {
    const Geometry now{store_.cellWidth, store_.cellHeight, store_.columnCount, store_.rowCount};
    if (now == geometry_)
        return false;
    geometry_ = now;
    cellSize_ = cellSizeFor(now.columns, now.rows);
    // The canvas draws its pictures unscaled into cells of the canvas cell size; the thumbnail
    // is that picture at cellSize_ per cell.
    const double xFactor = now.cellWidth > 0 ? double(cellSize_) / now.cellWidth : 1.0;
    const double yFactor = now.cellHeight > 0 ? double(cellSize_) / now.cellHeight : 1.0;
    scaledArt_ = art_.scaled(xFactor, yFactor);
    for (Entry& e : entries_) {
        e.imageStale = true;
        e.checkStale = true;
    }
    return true;
}

void ThumbnailCache::setLevelCount(int count) {
    entries_.assign(static_cast<std::size_t>(std::max(0, count)), Entry{});
    followGeometry();
}

ThumbnailCache::Entry& ThumbnailCache::entry(int level) {
    if (level < 1 || level > levelCount())
        throw std::out_of_range("no thumbnail for level " + std::to_string(level));
    return entries_[static_cast<std::size_t>(level - 1)];
}

void ThumbnailCache::markChanged(int level) {
    if (followGeometry())
        return;
    if (level == kAllLevels) {
        for (Entry& e : entries_) {
            e.imageStale = true;
            e.checkStale = true;
        }
        return;
    }
    if (level >= 1 && level <= levelCount()) {
        Entry& e = entry(level);
        e.imageStale = true;
        e.checkStale = true;
    }
}

bool ThumbnailCache::thumbnailIsStale(int level) const {
    return entries_.at(static_cast<std::size_t>(level - 1)).imageStale;
}

QSize ThumbnailCache::thumbnailSize() const {
    return QSize(std::max(1, geometry_.columns * cellSize_),
                 std::max(1, geometry_.rows * cellSize_));
}

const QImage& ThumbnailCache::thumbnail(int level) {
    Entry& e = entry(level);
    if (e.imageStale) {
        if (e.image.size() != thumbnailSize())
            e.image = QImage(thumbnailSize(), QImage::Format_RGB32);
        FrameOptions options = options_;
        options.level = level;
        if (level <= store_.maxLevels())
            renderLevel(e.image, store_, options, scaledArt_, QSize(cellSize_, cellSize_));
        else
            e.image.fill(Qt::black); // the level field no longer holds it
        e.imageStale = false;
    }
    return e.image;
}

const LevelCheckResult& ThumbnailCache::check(int level) {
    Entry& e = entry(level);
    if (e.checkStale) {
        e.check = level <= store_.maxLevels() ? CheckLevel(store_, level) : LevelCheckResult{};
        e.checkStale = false;
    }
    return e.check;
}

void ThumbnailCache::rebuildAll() {
    for (int level = 1; level <= levelCount(); ++level) {
        thumbnail(level);
        check(level);
    }
}

} // namespace brakkel
