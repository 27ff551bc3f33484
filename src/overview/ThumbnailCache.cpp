/*
 * Draws levels as small images and keeps them in little memory. A drawn level is cut into cells,
 * equal cell pictures are stored once for all levels, and each level keeps only one picture number
 * per cell, from which its image is put together again. Images and check results are made when
 * asked for and remade once marked stale. setLevelCount must come before any level is asked for,
 * and changes must be reported through markChanged, which also notices a new grid or cell size.
 */
#include "overview/ThumbnailCache.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brakkel {

namespace {

// Cell picture numbers are 16 bits; a level has at most 100 x 100 cells, far fewer.
constexpr std::size_t kMostPictures = 65536;

// Mixes in a whole pixel per step. The hash only narrows the search; pictureNumber compares the
// pixels before it calls two pictures equal.
uint64_t hashPixels(const QRgb* pixels, std::size_t count) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a over the pixel values
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= pixels[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

ThumbnailCache::ThumbnailCache(const LevelStore& store, const Artwork& art)
    : store_(store), art_(art) {
    // Grid marks and cell numbers would only blur a picture this small.
    options_.smallGrid = false;
    options_.bigGrid = false;
    options_.cellNumbers = false;
    followGeometry();
}

// The largest whole number of pixels per cell that fits both ways. If the maximum were 160 x 120,
// a grid of 20 x 10 would give min(8, 12) = 8. It never goes below 1, so a very large grid may
// exceed the maximum.
int ThumbnailCache::cellSizeFor(int columns, int rows) {
    if (columns <= 0 || rows <= 0)
        return 1;
    return std::max(1, std::min(kMaxThumbnail.width() / columns, kMaxThumbnail.height() / rows));
}

// Returns true when the geometry changed; everything is then already marked stale and the artwork
// rescaled.
bool ThumbnailCache::followGeometry() {
    const Geometry now{store_.cellWidth, store_.cellHeight, store_.columnCount, store_.rowCount};
    if (now == geometry_)
        return false;
    geometry_ = now;
    cellSize_ = cellSizeFor(now.columns, now.rows);
    // The canvas draws its pictures unscaled into cells of the canvas cell size; the thumbnail
    // is that picture at cellSize_ per cell.
    const double xFactor = now.cellWidth > 0 ? double(cellSize_) / now.cellWidth : 1.0;
    // A canvas cell 15 pixels high drawn at 8 gives 8 / 15, about 0.53; a cell size of zero leaves
    // the artwork unscaled.
    const double yFactor = now.cellHeight > 0 ? double(cellSize_) / now.cellHeight : 1.0;
    scaledArt_ = art_.scaled(xFactor, yFactor);
    markAllStale();
    return true;
}

void ThumbnailCache::markAllStale() {
    for (Entry& e : entries_) {
        e.imageStale = true;
        e.checkStale = true;
    }
    // Every thumbnail is drawn again: pictures no level shows any more go now.
    forgetPictures();
}

// The pictures and the levels' cell numbers must go together: an old number would point at another
// picture, or past the end, once new ones are stored. Check results stay valid.
void ThumbnailCache::forgetPictures() {
    pictures_ = {};
    pictureIndex_ = {};
    for (Entry& e : entries_) {
        e.imageStale = true;
        e.cells = {};
    }
}

// Starts all levels afresh, even when the count is the same; a negative count is taken as none.
void ThumbnailCache::setLevelCount(int count) {
    entries_.assign(static_cast<std::size_t>(std::max(0, count)), Entry{});
    forgetPictures();
    followGeometry();
}

ThumbnailCache::Entry& ThumbnailCache::entry(int level) {
    if (level < 1 || level > levelCount())
        throw std::out_of_range("no thumbnail for level " + std::to_string(level));
    return entries_[static_cast<std::size_t>(level - 1)];
}

// A number outside the set is ignored here, whereas entry() throws for it.
void ThumbnailCache::markChanged(int level) {
    if (followGeometry())
        return;
    if (level == kAllLevels) {
        markAllStale();
        return;
    }
    if (level >= 1 && level <= levelCount()) {
        Entry& e = entry(level);
        e.imageStale = true;
        e.checkStale = true;
    }
}

bool ThumbnailCache::thumbnailIsStale(int level) const {
    // Level 0 wraps round to a huge index, so at() throws for it as for a level past the end.
    return entries_.at(static_cast<std::size_t>(level - 1)).imageStale;
}

// At least 1 x 1, because a QImage without width or height is a null image.
QSize ThumbnailCache::thumbnailSize() const {
    return QSize(std::max(1, geometry_.columns * cellSize_),
                 std::max(1, geometry_.rows * cellSize_));
}

// Returns the number of the picture equal to this cell of drawn_, storing it if it is new, or -1
// when all numbers are taken.
int ThumbnailCache::pictureNumber(int column, int row) {
    const int size = cellSize_;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // The cell's pixels, row after row, at the end of the pictures as a candidate.
    const std::size_t candidate = pictures_.size();
    pictures_.resize(candidate + count);
    for (int y = 0; y < size; ++y)
        std::memcpy(&pictures_[candidate + static_cast<std::size_t>(y * size)],
                    reinterpret_cast<const QRgb*>(drawn_.constScanLine(row * size + y)) +
                        column * size,
                    static_cast<std::size_t>(size) * sizeof(QRgb));
    // Taken only after the resize, which may move the whole buffer.
    const QRgb* pixels = &pictures_[candidate];
    const uint64_t hash = hashPixels(pixels, count);
    // Different pictures may share a hash, so each one filed under it is compared.
    const auto [first, last] = pictureIndex_.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (std::equal(pixels, pixels + count, &pictures_[it->second * count])) {
            // The picture is known already; the candidate is cut off again so that the next one
            // starts at a multiple of count.
            pictures_.resize(candidate);
            return it->second;
        }
    const std::size_t number = candidate / count;
    if (number >= kMostPictures) {
        pictures_.resize(candidate);
        return -1;
    }
    pictureIndex_.emplace(hash, static_cast<uint16_t>(number));
    return static_cast<int>(number);
}

// The numbers are gathered in a local list first, so a failure leaves the entry's cells as they
// were.
bool ThumbnailCache::keepDrawn(Entry& e) {
    const int columns = std::max(geometry_.columns, 0);
    const int rows = std::max(geometry_.rows, 0);
    std::vector<uint16_t> numbers(static_cast<std::size_t>(columns) *
                                  static_cast<std::size_t>(rows));
    int largest = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int number = pictureNumber(column, row);
            if (number < 0)
                return false;
            largest = std::max(largest, number);
            numbers[static_cast<std::size_t>(row * columns + column)] =
                static_cast<uint16_t>(number);
        }
    // One byte per cell is enough while no number exceeds 255.
    e.wide = largest > 0xFF;
    e.cells.resize(numbers.size() * (e.wide ? 2 : 1));
    e.cells.shrink_to_fit();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (e.wide) {
            // Low byte first: 300 is kept as 44 and 1, and thumbnail() reads it back as 44 + 1 *
            // 256.
            e.cells[2 * i] = static_cast<uint8_t>(numbers[i] & 0xFF);
            e.cells[2 * i + 1] = static_cast<uint8_t>(numbers[i] >> 8);
        } else {
            e.cells[i] = static_cast<uint8_t>(numbers[i]);
        }
    }
    return true;
}

QImage ThumbnailCache::thumbnail(int level) {
    Entry& e = entry(level);
    const int columns = std::max(geometry_.columns, 0);
    const int rows = std::max(geometry_.rows, 0);
    if (e.imageStale) {
        if (drawn_.size() != thumbnailSize())
            drawn_ = QImage(thumbnailSize(), QImage::Format_RGB32);
        PictureOptions options = options_;
        options.level = level;
        if (level <= store_.maxLevels())
            renderLevel(drawn_, store_, options, scaledArt_, QSize(cellSize_, cellSize_));
        else
            drawn_.fill(Qt::black); // the level field no longer holds it
        if (!keepDrawn(e)) {
            // Pictures of earlier drawings fill the numbers: start afresh with this level,
            // whose cells alone never use them all up. The others are drawn again when asked.
            forgetPictures();
            keepDrawn(e);
        }
        e.imageStale = false;
        // QImage shares its pixels until one side writes, so the next drawing does not alter the
        // image handed out here.
        return drawn_;
    }

    // Put together from the cell pictures, row of pixels by row of pixels.
    QImage image(thumbnailSize(), QImage::Format_RGB32);
    const int size = cellSize_;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const std::size_t at = static_cast<std::size_t>(row * columns + column);
            // Must match the way keepDrawn wrote the cells, in both widths and in byte order.
            const std::size_t number =
                e.wide ? e.cells[2 * at] | std::size_t(e.cells[2 * at + 1]) << 8 : e.cells[at];
            const QRgb* picture = &pictures_[number * count];
            for (int y = 0; y < size; ++y)
                std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(row * size + y)) + column * size,
                            picture + static_cast<std::size_t>(y * size),
                            static_cast<std::size_t>(size) * sizeof(QRgb));
        }
    return image;
}

const LevelCheckResult& ThumbnailCache::check(int level) {
    return checkPlaces(level).result;
}

// The reference points into the level's entry and does not outlive the next setLevelCount.
const LevelCheckPlaces& ThumbnailCache::checkPlaces(int level) {
    Entry& e = entry(level);
    if (e.checkStale) {
        // A level the store no longer holds gets an empty result instead of being checked.
        e.check =
            level <= store_.maxLevels() ? checkLevelPlaces(store_, level) : LevelCheckPlaces{};
        e.checkStale = false;
    }
    return e.check;
}

void ThumbnailCache::rebuildAll() {
    for (int level = 1; level <= levelCount(); ++level) {
        // A fresh thumbnail is skipped, as asking for it would put an image together for nothing;
        // check() makes that test itself. If the numbers run out on the way, levels drawn earlier
        // become stale again and are redrawn when next asked for.
        if (thumbnailIsStale(level))
            thumbnail(level);
        check(level);
    }
}

// An estimate: it counts reserved rather than used space and leaves out the check results.
std::size_t ThumbnailCache::thumbnailBytes() const {
    std::size_t bytes = pictures_.capacity() * sizeof(QRgb) +
                        static_cast<std::size_t>(drawn_.sizeInBytes()) +
                        // a node holds the key, the number and the link; a bucket one pointer
                        pictureIndex_.size() * (sizeof(void*) + sizeof(uint64_t) * 2) +
                        pictureIndex_.bucket_count() * sizeof(void*);
    for (const Entry& e : entries_)
        bytes += sizeof(e.cells) + e.cells.capacity();
    return bytes;
}

} // namespace brakkel
