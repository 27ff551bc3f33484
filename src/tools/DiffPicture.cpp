#include "tools/DiffPicture.h"

#include "canvas/ChangeMarks.h"
#include "canvas/Fonts.h"
#include "canvas/FrameRenderer.h"
#include "canvas/TileCache.h"
#include "files/LargeBuffer.h"
#include "tools/Drawing.h"
#include "tools/PngWriter.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <future>
#include <unordered_map>

namespace brakkel::tool {

namespace {

constexpr int kMargin = 8; // around the picture and between its two halves
constexpr int kCaptionHeight = kDiffCaptionHeight;
const QColor kPictureBackground(64, 64, 64);
const QColor kCaptionColor(235, 235, 235);

// Where the parts of the picture lie.
struct Layout {
    QSize left, right; // the levels before and after
    int rowHeight = 0; // a caption, the taller level and a margin
    int width = 0, height = 0;

    Layout(const DiffPictureSource& source, int levelsDrawn)
        : left(surfaceSize(source.before)), right(surfaceSize(source.after)),
          rowHeight(kCaptionHeight + std::max(left.height(), right.height()) + kMargin),
          width(kMargin + left.width() + kMargin + right.width() + kMargin),
          height(kMargin + levelsDrawn * rowHeight) {}

    int top(int i) const { return kMargin + i * rowHeight; }
    QPoint beforeAt(int i) const { return {kMargin, top(i) + kCaptionHeight}; }
    QPoint afterAt(int i) const {
        return {kMargin + left.width() + kMargin, top(i) + kCaptionHeight};
    }
};

// The frame options of diff's level i: the canvas's defaults (small grid).
PictureOptions frameOf(const DiffPictureSource& source, int i) {
    PictureOptions frame;
    const auto at = static_cast<std::size_t>(i);
    frame.level =
        source.storeLevels.empty() ? source.diff.levels[at].level : source.storeLevels[at];
    return frame;
}

// Both captions of level i over the row at top.
void writeCaptions(QPainter& painter, const Layout& layout, int level, int top) {
    painter.setPen(kCaptionColor);
    const QString text = QString("level %1").arg(level);
    painter.drawText(QRect(layout.beforeAt(0).x(), top, layout.left.width(), kCaptionHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text + ": before");
    painter.drawText(QRect(layout.afterAt(0).x(), top, layout.right.width(), kCaptionHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text + ": after");
}

// The part of picture at area, as an image of its own over the same pixels: a level is drawn
// straight into its place, clipped to it as into an image of its size.
QImage partOf(QImage& picture, const QRect& area) {
    uchar* const first = picture.bits() +
                         static_cast<qsizetype>(area.top()) * picture.bytesPerLine() +
                         static_cast<qsizetype>(area.left()) * 4;
    return QImage(first, area.width(), area.height(), picture.bytesPerLine(), picture.format());
}

// A picture left uninitialised, in memory that is cheap to fill for its size: a before and
// after picture of the largest grid is tens of megabytes, and clearing fresh small pages
// first costs more than drawing them.
QImage largePicture(int width, int height) {
    const qsizetype bytesPerLine = qsizetype{width} * 4;
    auto* buffer = new LargeBuffer(static_cast<std::size_t>(bytesPerLine) * height);
    return QImage(
        reinterpret_cast<uchar*>(buffer->data()), width, height, bytesPerLine, QImage::Format_RGB32,
        [](void* b) { delete static_cast<LargeBuffer*>(b); }, buffer);
}

// Fills the rows top..bottom - 1 of picture between the columns left and right - 1.
void fillArea(QImage& picture, int left, int top, int right, int bottom, QRgb colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line + std::max(left, 0), line + std::min(right, picture.width()), colour);
    }
}

// The level drawn into target in a few strips of rows at once, one thread each: a strip
// holds exactly what drawing the whole level gives there (renderLevelArea), and each
// strip's painter touches its own rows only.
constexpr int kLeastStripHeight = 16;
constexpr int kMostStrips = 4;
void renderInStrips(QImage& target, const LevelStore& store, const PictureOptions& options,
                    const Artwork& art) {
    const int strips = std::clamp(target.height() / kLeastStripHeight, 1, kMostStrips);
    if (strips == 1) {
        renderLevel(target, store, options, art);
        return;
    }
    uchar* const pixels = target.bits();
    const auto strip = [&](int k) {
        const int top = target.height() * k / strips, bottom = target.height() * (k + 1) / strips;
        // The level's own coordinates, down to the strip's last row.
        QImage upToStrip(pixels, target.width(), bottom, target.bytesPerLine(), target.format());
        renderLevelArea(upToStrip, store, options, art,
                        QRect(0, top, target.width(), bottom - top));
    };
    std::vector<std::future<void>> rest;
    for (int k = 1; k < strips; ++k)
        rest.push_back(std::async(std::launch::async, strip, k));
    strip(0);
    for (std::future<void>& done : rest)
        done.get();
}

// A level's picture after its changes, into target, given its picture before in
// beforePicture. Where both stores draw alike (one grid, cell size, foreground unit and
// fill colour), the level differs only in the changed cells: the picture before is taken
// and only what those cells' drawing reaches is drawn again, which gives what drawing the
// whole level gives. A level with many changed cells is drawn whole.
constexpr std::size_t kMostCellsRedrawn = 256;
void drawAfter(QImage& target, const QImage& beforePicture, const LevelStore& before,
               const LevelStore& after, const PictureOptions& options, const Artwork& art,
               const std::vector<CellChange>& cells) {
    const bool drawnAlike =
        before.columnCount == after.columnCount && before.rowCount == after.rowCount &&
        before.cellWidth == after.cellWidth && before.cellHeight == after.cellHeight &&
        before.foregroundUnit == after.foregroundUnit &&
        before.canvasFillColor == after.canvasFillColor && target.size() == beforePicture.size();
    if (!drawnAlike || cells.size() > kMostCellsRedrawn) {
        renderInStrips(target, after, options, art);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(target.width()) * 4;
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(target.scanLine(y), beforePicture.constScanLine(y), rowBytes);
    const QSize reach = cellReach(after, options, art);
    for (const CellChange& cell : cells)
        renderLevelArea(
            target, after, options, art,
            QRect(QPoint(cell.column * after.cellWidth, cell.row * after.cellHeight), reach));
}

// Every changed cell marked on the level drawn at origin.
void markCells(QPainter& painter, QPoint origin, const LevelStore& store,
               const std::vector<CellChange>& cells) {
    for (const CellChange& cell : cells)
        drawCellChangeMark(painter, store, origin, cell.column, cell.row);
}

} // namespace

int diffLevelsDrawn(const DiffPictureSource& source) {
    // n levels make the picture kMargin + n × rowHeight tall: as many as stay within the limit.
    const Layout layout(source, 0);
    return std::min(static_cast<int>(source.diff.levels.size()),
                    (kDiffPictureHeightLimit - kMargin) / layout.rowHeight);
}

QSize diffPictureSize(const DiffPictureSource& source, int levelsDrawn) {
    const Layout layout(source, levelsDrawn);
    return {layout.width, layout.height};
}

QImage diffPictureInColour(const DiffPictureSource& source, int levelsDrawn) {
    const Layout layout(source, levelsDrawn);
    const QSize left = layout.left, right = layout.right;
    const int width = layout.width, rowHeight = layout.rowHeight;
    QImage picture = largePicture(width, layout.height);
    // The background everywhere the levels do not cover: the margins, the captions' rows
    // and, where one side is taller, below the other.
    const QRgb background = kPictureBackground.rgb();
    fillArea(picture, 0, 0, width, kMargin, background);
    for (int i = 0; i < levelsDrawn; ++i) {
        const int top = layout.top(i), levelsTop = top + kCaptionHeight;
        const int split = kMargin + left.width();
        fillArea(picture, 0, top, width, levelsTop, background);
        fillArea(picture, 0, levelsTop, kMargin, top + rowHeight, background);
        fillArea(picture, split, levelsTop, split + kMargin, top + rowHeight, background);
        fillArea(picture, split + kMargin + right.width(), levelsTop, width, top + rowHeight,
                 background);
        fillArea(picture, kMargin, levelsTop + left.height(), split, top + rowHeight, background);
        fillArea(picture, split + kMargin, levelsTop + right.height(),
                 split + kMargin + right.width(), top + rowHeight, background);
    }

    // The levels first, each straight into its place, then the captions and marks over them.
    for (int i = 0; i < levelsDrawn; ++i) {
        const PictureOptions frame = frameOf(source, i);
        QImage beforePart = partOf(picture, QRect(layout.beforeAt(i), left));
        renderInStrips(beforePart, source.before, frame, source.art);
        QImage afterPart = partOf(picture, QRect(layout.afterAt(i), right));
        drawAfter(afterPart, beforePart, source.before, source.after, frame, source.art,
                  source.diff.levels[static_cast<std::size_t>(i)].cells);
    }
    source.beforeText();
    QPainter painter(&picture);
    painter.setFont(fonts::windowFont());
    for (int i = 0; i < levelsDrawn; ++i) {
        const LevelChange& change = source.diff.levels[static_cast<std::size_t>(i)];
        writeCaptions(painter, layout, change.level, layout.top(i));
        // Marks need only the grid and cell size, alike in every level of a store.
        markCells(painter, layout.beforeAt(i), source.before, change.cells);
        markCells(painter, layout.afterAt(i), source.after, change.cells);
    }
    painter.end();
    return picture;
}

namespace {

// The pieces a palette picture is made of, each a small picture in colour that the whole
// picture holds somewhere whole: a cell's tile, a tile with its change mark, the captions'
// rows, the background.
class Pieces {
public:
    int add(QImage image) {
        images_.push_back(std::move(image));
        return static_cast<int>(images_.size()) - 1;
    }
    const QImage& image(int piece) const { return images_[static_cast<std::size_t>(piece)]; }
    int count() const { return static_cast<int>(images_.size()); }

    // The colours of the pieces used, sorted, as the palette; false when there are more than
    // 256. Then each piece used as palette indexes, row after row. Pieces are flat art:
    // colours are looked up only where they change.
    bool takePalette(const std::vector<bool>& used) {
        std::vector<uint32_t> colours;
        const auto eachPixel = [&](const auto& take) {
            for (int piece = 0; piece < count(); ++piece) {
                if (!used[static_cast<std::size_t>(piece)])
                    continue;
                const QImage& picture = image(piece);
                const auto* pixels = reinterpret_cast<const QRgb*>(picture.constBits());
                const auto size = static_cast<std::size_t>(picture.width()) * picture.height();
                // Pieces are made as RGB32 images of their own: no padding between rows.
                take(piece, pixels, size);
            }
        };
        eachPixel([&](int, const QRgb* pixels, std::size_t size) {
            uint32_t last = 0xffffffffu;
            for (std::size_t i = 0; i < size; ++i)
                if (const uint32_t colour = pixels[i] & 0xffffffu; colour != last) {
                    last = colour;
                    colours.push_back(colour);
                }
        });
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        if (colours.size() > 256)
            return false;
        palette_ = std::move(colours);
        indexes_.assign(images_.size(), {});
        eachPixel([&](int piece, const QRgb* pixels, std::size_t size) {
            std::vector<unsigned char>& out = indexes_[static_cast<std::size_t>(piece)];
            out.resize(size);
            uint32_t last = 0xffffffffu;
            unsigned char index = 0;
            for (std::size_t i = 0; i < size; ++i) {
                if (const uint32_t colour = pixels[i] & 0xffffffu; colour != last) {
                    last = colour;
                    index = static_cast<unsigned char>(
                        std::lower_bound(palette_.begin(), palette_.end(), colour) -
                        palette_.begin());
                }
                out[i] = index;
            }
        });
        return true;
    }
    const std::vector<uint32_t>& palette() const { return palette_; }
    // Row y of a piece, as palette indexes.
    const unsigned char* indexes(int piece, int y) const {
        return indexes_[static_cast<std::size_t>(piece)].data() +
               static_cast<std::size_t>(y) * image(piece).width();
    }

private:
    std::vector<QImage> images_;
    std::vector<uint32_t> palette_;
    std::vector<std::vector<unsigned char>> indexes_;
};

// One side of the picture: its store's level cell by cell as pieces, the changed cells as
// their tiles with the change mark.
class Side {
public:
    Side(const LevelStore& store, const Artwork& art) : store_(store), art_(art) {}

    // The pieces of level's cells, row by row; false where a changed cell lies outside the
    // grid.
    bool cellsOf(const PictureOptions& frame, const std::vector<CellChange>& changed,
                 Pieces& pieces, std::vector<int>& cells) {
        const int columns = store_.columnCount, rows = store_.rowCount;
        const int base = store_.levelBase(frame.level);
        cells.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        int32_t lastValue = 0;
        int lastPiece = -1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int32_t value = store_.levelField.at(c, base + r);
                if (lastPiece < 0 || value != lastValue) {
                    lastValue = value;
                    lastPiece = pieceOf(frame, value, pieces);
                }
                cells[static_cast<std::size_t>(r) * columns + c] = lastPiece;
            }
        for (const CellChange& cell : changed) {
            if (cell.column < 0 || cell.column >= columns || cell.row < 0 || cell.row >= rows)
                return false;
            int& piece = cells[static_cast<std::size_t>(cell.row) * columns + cell.column];
            piece = markedPiece(piece, pieces);
        }
        return true;
    }

private:
    int pieceOf(const PictureOptions& frame, int32_t value, Pieces& pieces) {
        if (const auto known = byValue_.find(value); known != byValue_.end())
            return known->second;
        const QImage& tile = tiles_.tile(store_, frame, art_, value);
        auto [at, added] = byTile_.try_emplace(&tile, 0);
        if (added)
            at->second = pieces.add(tile);
        byValue_.emplace(value, at->second);
        return at->second;
    }
    int markedPiece(int piece, Pieces& pieces) {
        auto [at, added] = marked_.try_emplace(piece, 0);
        if (added) {
            QImage tile = pieces.image(piece).copy();
            QPainter painter(&tile);
            drawChangeMark(painter, tile.rect());
            painter.end();
            at->second = pieces.add(std::move(tile));
        }
        return at->second;
    }

    const LevelStore& store_;
    const Artwork& art_;
    TileCache tiles_;
    std::unordered_map<int32_t, int> byValue_;
    std::unordered_map<const QImage*, int> byTile_;
    std::unordered_map<int, int> marked_; // a tile's piece: its marked tile's
};

} // namespace

std::optional<std::string> diffPictureInPalette(const DiffPictureSource& source, int levelsDrawn) {
    const Layout layout(source, levelsDrawn);
    if (levelsDrawn <= 0 || layout.left.isEmpty() || layout.right.isEmpty())
        return std::nullopt;
    for (int i = 0; i < levelsDrawn; ++i)
        if (!TileCache::appliesTo(source.before, frameOf(source, i), source.art) ||
            !TileCache::appliesTo(source.after, frameOf(source, i), source.art))
            return std::nullopt;

    Pieces pieces;
    QImage backgroundPixel(1, 1, QImage::Format_RGB32);
    backgroundPixel.fill(kPictureBackground);
    const int background = pieces.add(backgroundPixel);
    // The captions' rows on a thread of their own, while the cells are made: they are
    // background but for the captions, written as on the whole picture, at the same columns
    // and one whole number of rows higher.
    std::future<std::vector<QImage>> writing = std::async(std::launch::async, [&] {
        source.beforeText();
        std::vector<QImage> strips;
        for (int i = 0; i < levelsDrawn; ++i) {
            QImage rows(layout.width, kCaptionHeight, QImage::Format_RGB32);
            rows.fill(kPictureBackground);
            QPainter painter(&rows);
            painter.setFont(fonts::windowFont());
            writeCaptions(painter, layout, source.diff.levels[static_cast<std::size_t>(i)].level,
                          0);
            painter.end();
            strips.push_back(std::move(rows));
        }
        return strips;
    });
    Side before(source.before, source.art), after(source.after, source.art);
    // Per level: its captions' rows, and the pieces of its cells before and after.
    std::vector<int> captions(static_cast<std::size_t>(levelsDrawn));
    std::vector<std::vector<int>> cellsBefore(captions.size()), cellsAfter(captions.size());
    bool eachCellInItsGrid = true;
    for (int i = 0; i < levelsDrawn && eachCellInItsGrid; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const PictureOptions frame = frameOf(source, i);
        const std::vector<CellChange>& changed = source.diff.levels[at].cells;
        eachCellInItsGrid = before.cellsOf(frame, changed, pieces, cellsBefore[at]) &&
                            after.cellsOf(frame, changed, pieces, cellsAfter[at]);
    }
    std::vector<QImage> strips = writing.get();
    if (!eachCellInItsGrid)
        return std::nullopt;
    for (std::size_t i = 0; i < strips.size(); ++i)
        captions[i] = pieces.add(std::move(strips[i]));

    std::vector<bool> used(static_cast<std::size_t>(pieces.count()), false);
    used[static_cast<std::size_t>(background)] = true;
    for (const int piece : captions)
        used[static_cast<std::size_t>(piece)] = true;
    for (const std::vector<std::vector<int>>* side : {&cellsBefore, &cellsAfter})
        for (const std::vector<int>& cells : *side)
            for (const int piece : cells)
                used[static_cast<std::size_t>(piece)] = true;
    if (!pieces.takePalette(used))
        return std::nullopt;

    const unsigned char backgroundIndex = *pieces.indexes(background, 0);
    const auto level = [&](unsigned char* out, const LevelStore& store,
                           const std::vector<int>& cells, int y) {
        const int cw = store.cellWidth, ch = store.cellHeight;
        const int* row = cells.data() + static_cast<std::size_t>(y / ch) * store.columnCount;
        for (int c = 0; c < store.columnCount; ++c)
            std::memcpy(out + static_cast<std::size_t>(c) * cw, pieces.indexes(row[c], y % ch),
                        static_cast<std::size_t>(cw));
    };
    const auto width = static_cast<std::size_t>(layout.width);
    return pngOfPaletteRows(
        layout.width, layout.height, pieces.palette(),
        [&](int first, int end, unsigned char* rows, std::size_t stride) {
            for (int y = first; y < end; ++y) {
                unsigned char* const out = rows + static_cast<std::size_t>(y - first) * stride;
                const int i = (y - kMargin) / layout.rowHeight;
                const int within = (y - kMargin) % layout.rowHeight;
                if (y >= kMargin && within < kCaptionHeight) {
                    std::memcpy(out, pieces.indexes(captions[static_cast<std::size_t>(i)], within),
                                width);
                    continue;
                }
                std::memset(out, backgroundIndex, width);
                if (y < kMargin)
                    continue;
                const int levelRow = within - kCaptionHeight;
                const auto at = static_cast<std::size_t>(i);
                if (levelRow < layout.left.height())
                    level(out + layout.beforeAt(i).x(), source.before, cellsBefore[at], levelRow);
                if (levelRow < layout.right.height())
                    level(out + layout.afterAt(i).x(), source.after, cellsAfter[at], levelRow);
            }
        });
}

} // namespace brakkel::tool
