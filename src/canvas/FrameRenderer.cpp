#include "canvas/FrameRenderer.h"

#include "canvas/Fonts.h"
#include "canvas/TileCache.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace brakkel {

QSize surfaceSize(const LevelStore& store) {
    return QSize(store.columnCount * store.cellWidth, store.rowCount * store.cellHeight);
}

void drawUnknownItemMark(QPainter& painter, int x, int y, int width, int height) {
    // A loud magenta box with a white cross: no item picture looks like it.
    painter.fillRect(x, y, width, height, QColor(255, 0, 128));
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(x, y, x + width - 1, y + height - 1);
    painter.drawLine(x + width - 1, y, x, y + height - 1);
}

void drawItemPicture(QPainter& painter, const ImageList& list, int index, int x, int y,
                     QSize cellSize) {
    if (index >= 0 && index < list.count())
        list.draw(painter, index, x, y);
    else
        drawUnknownItemMark(painter, x, y, cellSize.width(), cellSize.height());
}

void renderLevel(QImage& target, const LevelStore& store, const PictureOptions& options,
                 const Artwork& art) {
    renderLevel(target, store, options, art, QSize(store.cellWidth, store.cellHeight));
}

namespace {

QSize listReach(const ImageList& list) {
    QSize reach;
    for (int i = 0; i < list.count(); ++i)
        reach = reach.expandedTo(list.item(i).picture.size());
    return reach;
}

// The text box of a cell number is eight cells wide and high.
constexpr int kNumberBoxCells = 8;

// Draws what the whole picture draws, clipped to area; only the cells whose drawing can reach
// into area are visited. With area the whole target this is the whole picture.
void drawLevel(QImage& target, const LevelStore& store, const PictureOptions& options,
               const Artwork& art, QSize cellSize, QSize reach, const QRect& area) {
    const int base = store.levelBase(options.level);
    const int unit = store.foregroundUnit;
    const int cw = cellSize.width();
    const int ch = cellSize.height();
    auto value = [&](int c, int r) { return store.levelField.at(c, base + r); };

    // The cells (and grid points, one more each way) whose drawing may touch area. The
    // division truncates toward zero, so a negative start gives 0 and one cell too many.
    const int firstC = std::max(0, (area.left() - reach.width() + 1) / std::max(cw, 1));
    const int firstR = std::max(0, (area.top() - reach.height() + 1) / std::max(ch, 1));
    const int lastC = std::min(store.columnCount, area.right() / std::max(cw, 1));
    const int lastR = std::min(store.rowCount, area.bottom() / std::max(ch, 1));
    const int lastCellC = std::min(lastC, store.columnCount - 1);
    const int lastCellR = std::min(lastR, store.rowCount - 1);

    // The device value is 0x00RRGGBB: 128 is navy, 128 << 16 maroon.
    const QColor fill = QColor::fromRgb(store.canvasFillColor & 0xFFFFFF);
    if (area.contains(target.rect()))
        target.fill(fill);
    QPainter painter(&target);
    if (!area.contains(target.rect())) {
        painter.setClipRect(area);
        painter.fillRect(area, fill);
    }

    for (int gr = firstR; gr <= lastR; ++gr)
        for (int gc = firstC; gc <= lastC; ++gc) {
            if (options.smallGrid)
                art.grid.draw(painter, 1, gc * cw, gr * ch);
            else if (options.bigGrid)
                art.grid.draw(painter, 0, gc * cw, gr * ch);
        }

    // All backgrounds first, then all foregrounds: a picture may reach into the next cells, and
    // foregrounds lie over every background.
    if (drawsBackgrounds(options, art))
        for (int r = firstR; r <= lastCellR; ++r)
            for (int c = firstC; c <= lastCellC; ++c)
                if (const auto index = cellPictures(value(c, r), unit).background)
                    drawItemPicture(painter, art.backgrounds, *index, c * cw, r * ch, cellSize);

    if (drawsForegrounds(options, art))
        for (int r = firstR; r <= lastCellR; ++r)
            for (int c = firstC; c <= lastCellC; ++c)
                if (const auto index = cellPictures(value(c, r), unit).foreground)
                    drawItemPicture(painter, art.foregrounds, *index, c * cw, r * ch, cellSize);

    if (options.cellNumbers) {
        painter.setFont(fonts::serifFontPoints(std::min(cw, ch) / 2));
        painter.setBrush(Qt::NoBrush);
        for (int pass = 0; pass <= 1; ++pass) {
            // A black shadow first, the white text one pixel right of and below it.
            painter.setPen(pass == 0 ? Qt::black : Qt::white);
            for (int r = firstR; r <= lastCellR; ++r)
                for (int c = firstC; c <= lastCellC; ++c) {
                    const int32_t v = value(c, r);
                    if (v >= 1 || options.numbersForZero)
                        painter.drawText(QRect(c * cw + pass, r * ch + pass, cw * kNumberBoxCells,
                                               ch * kNumberBoxCells),
                                         Qt::AlignLeft | Qt::AlignTop, QString::number(v));
                }
        }
    }
}

QSize reachOf(QSize cellSize, const PictureOptions& options, const Artwork& art) {
    QSize reach = cellSize.expandedTo(listReach(art.grid))
                      .expandedTo(listReach(art.backgrounds))
                      .expandedTo(listReach(art.foregrounds));
    if (options.cellNumbers) // one pixel more for the white pass
        reach = reach.expandedTo(cellSize * kNumberBoxCells + QSize(1, 1));
    return reach;
}

} // namespace

void renderLevel(QImage& target, const LevelStore& store, const PictureOptions& options,
                 const Artwork& art, QSize cellSize) {
    // The whole target: every cell is visited, whatever its pictures reach.
    drawLevel(target, store, options, art, cellSize, QSize(1, 1), target.rect());
}

QSize cellReach(const LevelStore& store, const PictureOptions& options, const Artwork& art) {
    return reachOf(QSize(store.cellWidth, store.cellHeight), options, art);
}

void renderLevelArea(QImage& target, const LevelStore& store, const PictureOptions& options,
                     const Artwork& art, const QRect& area, TileCache* tiles) {
    const QRect clipped = area & target.rect();
    if (clipped.isEmpty())
        return;
    if (tiles && TileCache::applies(target, store, options, art)) {
        tiles->drawArea(target, store, options, art, clipped);
        return;
    }
    const QSize cellSize(store.cellWidth, store.cellHeight);
    drawLevel(target, store, options, art, cellSize, reachOf(cellSize, options, art), clipped);
}

QImage renderLevel(const LevelStore& store, const PictureOptions& options, const Artwork& art) {
    QImage image(surfaceSize(store), QImage::Format_RGB32);
    renderLevel(image, store, options, art);
    return image;
}

StatusCounts countStatus(const LevelStore& store, int level) {
    StatusCounts counts;
    const int base = store.levelBase(level);
    for (int r = 0; r < store.rowCount; ++r)
        for (int c = 0; c < store.columnCount; ++c)
            switch (store.levelField.at(c, base + r) / 100) {
            case 3:
                ++counts.donuts;
                break;
            case 4:
                ++counts.goals;
                break;
            case 5:
                ++counts.phoenixes;
                break;
            case 6:
                ++counts.questions;
                break;
            case 7:
                ++counts.opponents;
                break;
            case 10:
                ++counts.heroes;
                break;
            default:
                break; // bombs, the two further opponent pictures and anything else
            }
    return counts;
}

QString statusTitle(int column, int row, const StatusCounts* counts) {
    QString text;
    if (counts)
        text = QStringLiteral(" - Donuts: %1  Opps: %2  Nubos: %3  Goals: %4  Phoenix: %5  ?: %6")
                   .arg(counts->donuts)
                   .arg(counts->opponents)
                   .arg(counts->heroes)
                   .arg(counts->goals)
                   .arg(counts->phoenixes)
                   .arg(counts->questions);
    return QStringLiteral("X: %1  Y: %2  ").arg(column).arg(row) + text;
}

} // namespace brakkel
