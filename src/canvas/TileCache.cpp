#include "canvas/TileCache.h"

#include "canvas/ImageList.h"

#include "canvas/FrameRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace brakkel {

bool TileCache::applies(const QImage& target, const LevelStore& store,
                        const PictureOptions& options, const Artwork& art) {
    return target.format() == QImage::Format_RGB32 && target.size() == surfaceSize(store) &&
           appliesTo(store, options, art);
}

bool TileCache::appliesTo(const LevelStore& store, const PictureOptions& options,
                          const Artwork& art) {
    const QSize cell(store.cellWidth, store.cellHeight);
    return !options.cellNumbers && !cell.isEmpty() && cellReach(store, options, art) == cell;
}

TileCache::Inputs TileCache::inputsOf(const LevelStore& store, const PictureOptions& options,
                                      const Artwork& art) {
    Inputs inputs;
    inputs.backgrounds = drawsBackgrounds(options, art);
    inputs.foregrounds = drawsForegrounds(options, art);
    inputs.smallGrid = options.smallGrid;
    inputs.bigGrid = options.bigGrid;
    inputs.fill = store.canvasFillColor & 0xFFFFFF;
    inputs.cellWidth = store.cellWidth;
    inputs.cellHeight = store.cellHeight;
    inputs.foregroundUnit = store.foregroundUnit;
    inputs.listCounts[0] = art.backgrounds.count();
    inputs.listCounts[1] = art.foregrounds.count();
    inputs.listCounts[2] = art.grid.count();
    return inputs;
}

void TileCache::clear() {
    tiles_.clear();
    byPictures_.clear();
    byValue_.clear();
}

const QImage& TileCache::tileOf(int32_t value, const Artwork& art) {
    if (const auto known = byValue_.find(value); known != byValue_.end())
        return tiles_[static_cast<std::size_t>(known->second)];
    if (byValue_.size() >= kMaxValues) // a file may hold every value there is
        byValue_.clear();
    // -1 for no picture, or a layer not drawn; every index a list does not hold draws the same
    // unknown-item mark, and shares the index past the list's last.
    const CellPictures pictures = cellPictures(value, inputs_.foregroundUnit);
    const int background = inputs_.backgrounds && pictures.background
                               ? std::min(*pictures.background, art.backgrounds.count())
                               : -1;
    const int foreground = inputs_.foregrounds && pictures.foreground
                               ? std::min(*pictures.foreground, art.foregrounds.count())
                               : -1;
    const int64_t key =
        (static_cast<int64_t>(background + 1) << 32) | static_cast<int64_t>(foreground + 1);
    auto [at, added] = byPictures_.try_emplace(key, static_cast<int>(tiles_.size()));
    if (added) {
        // The drawing of the whole picture, for one cell at the origin.
        const QSize cell(inputs_.cellWidth, inputs_.cellHeight);
        QImage tile(cell, QImage::Format_RGB32);
        tile.fill(QColor::fromRgb(inputs_.fill));
        QPainter painter(&tile);
        if (inputs_.smallGrid)
            art.grid.draw(painter, 1, 0, 0);
        else if (inputs_.bigGrid)
            art.grid.draw(painter, 0, 0, 0);
        if (background >= 0)
            drawItemPicture(painter, art.backgrounds, background, 0, 0, cell);
        if (foreground >= 0)
            drawItemPicture(painter, art.foregrounds, foreground, 0, 0, cell);
        painter.end();
        tiles_.push_back(std::move(tile));
    }
    byValue_.emplace(value, at->second);
    return tiles_[static_cast<std::size_t>(at->second)];
}

void TileCache::drawFrom(const Inputs& inputs) {
    if (!(inputs == inputs_)) {
        clear();
        inputs_ = inputs;
    }
}

const QImage& TileCache::tile(const LevelStore& store, const PictureOptions& options,
                              const Artwork& art, int32_t value) {
    drawFrom(inputsOf(store, options, art));
    return tileOf(value, art);
}

void TileCache::drawArea(QImage& target, const LevelStore& store, const PictureOptions& options,
                         const Artwork& art, const QRect& area) {
    drawFrom(inputsOf(store, options, art));
    const QRect part = area & target.rect();
    if (part.isEmpty())
        return;
    const int cw = store.cellWidth;
    const int ch = store.cellHeight;
    const int base = store.levelBase(options.level);
    const int firstC = part.left() / cw;
    const int lastC = part.right() / cw;
    std::vector<const QImage*> row(static_cast<std::size_t>(lastC - firstC + 1));
    for (int r = part.top() / ch; r <= part.bottom() / ch; ++r) {
        for (int c = firstC; c <= lastC; ++c)
            row[static_cast<std::size_t>(c - firstC)] =
                &tileOf(store.levelField.at(c, base + r), art);
        const int top = std::max(part.top(), r * ch);
        const int bottom = std::min(part.bottom(), r * ch + ch - 1);
        for (int y = top; y <= bottom; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(target.scanLine(y));
            for (int c = firstC; c <= lastC; ++c) {
                const int left = std::max(part.left(), c * cw);
                const int right = std::min(part.right(), c * cw + cw - 1);
                const auto* tileLine = reinterpret_cast<const uint32_t*>(
                    row[static_cast<std::size_t>(c - firstC)]->constScanLine(y - r * ch));
                std::memcpy(line + left, tileLine + (left - c * cw),
                            static_cast<std::size_t>(right - left + 1) * 4);
            }
        }
    }
}

} // namespace brakkel
