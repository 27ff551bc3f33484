#include "canvas/ImageList.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace brakkel {

namespace {
QImage withKeyTransparent(const QImage& source, bool transparent, QColor key) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (!transparent)
        return image;
    // Alpha is masked off on both sides, so red, green and blue alone decide; a matching pixel
    // becomes 0, which is fully transparent.
    const QRgb keyRgb = key.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == keyRgb)
                line[x] = 0;
    }
    return image;
}
} // namespace

void ImageList::add(const QString& name, const QString& resourcePath, bool transparent,
                    QColor keyColor) {
    Item item{name, QImage(), transparent, keyColor};
    if (!resourcePath.isEmpty()) {
        const QImage source(resourcePath);
        // Thrown before the item is appended, so a failed add leaves the list as it was.
        if (source.isNull())
            throw std::runtime_error("missing picture " + resourcePath.toStdString());
        item.picture = withKeyTransparent(source, transparent, keyColor);
    }
    items_.push_back(std::move(item));
}

const ImageList::Item& ImageList::item(int index) const {
    // Checked before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= count())
        throw std::out_of_range("no such picture");
    return items_[static_cast<std::size_t>(index)];
}

void ImageList::draw(QPainter& painter, int index, int x, int y) const {
    const Item& entry = item(index);
    if (!entry.picture.isNull())
        painter.drawImage(x, y, entry.picture);
}

ImageList ImageList::scaled(double xFactor, double yFactor) const {
    ImageList list;
    for (const Item& entry : items_) {
        Item copy = entry;
        if (!entry.picture.isNull()) {
            // A picture 16 pixels wide at a factor of 0.02 would round to width 0, and scaling to
            // that gives a null image; one pixel is the least.
            const int width = std::max(1, qRound(entry.picture.width() * xFactor));
            const int height = std::max(1, qRound(entry.picture.height() * yFactor));
            // Averaging in premultiplied form keeps the transparent key colour out of the
            // edge pixels.
            copy.picture =
                entry.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        list.items_.push_back(std::move(copy));
    }
    return list;
}

Artwork Artwork::scaled(double xFactor, double yFactor) const {
    Artwork art;
    art.backgrounds = backgrounds.scaled(xFactor, yFactor);
    art.foregrounds = foregrounds.scaled(xFactor, yFactor);
    art.grid = grid.scaled(xFactor, yFactor);
    return art;
}

Artwork Artwork::load() {
    Artwork art;
    // The order is the code: cellPictures turns background part b into index b - 1, so part 4
    // finds the ladder at index 3. The empty entry holds index 2; without it every later picture
    // would move down by one.
    art.backgrounds.add("weak", ":/art/weak.xpm", true, kKeyFuchsia);
    art.backgrounds.add("solid", ":/art/solid.xpm", true, kKeyFuchsia);
    art.backgrounds.add("", "", true, QColor(0, 0, 0)); // code 3 has no picture
    art.backgrounds.add("ladder", ":/art/ladder.xpm", true, kKeyFuchsia);
    art.backgrounds.add("stick", ":/art/pole5.xpm", true, kKeyFuchsia);
    art.backgrounds.add("stick", ":/art/pole6.xpm", true, kKeyFuchsia);
    art.backgrounds.add("stick", ":/art/pole7.xpm", true, kKeyFuchsia);
    art.backgrounds.add("stick", ":/art/pole8.xpm", true, kKeyFuchsia);

    // Foreground kinds count the same way: kind 3 finds the donut at index 2.
    art.foregrounds.add("A-BombeUnscharf", ":/art/bomb_a.xpm", true, kKeyFuchsia);
    art.foregrounds.add("B-BombeScharf", ":/art/bomb_b.xpm", true, kKeyFuchsia);
    art.foregrounds.add("Donut", ":/art/donut.xpm", true, kKeyFuchsia);
    art.foregrounds.add("Goal", ":/art/goal.xpm", true, kKeyGoal);
    art.foregrounds.add("Phoenix", ":/art/phoenix.xpm", true, kKeyPhoenix);
    art.foregrounds.add("?", ":/art/question.xpm", true, kKeyFuchsia);
    art.foregrounds.add("Opponent", ":/art/opponent7.xpm", true, kKeyFuchsia);
    art.foregrounds.add("Opponent", ":/art/opponent8.xpm", true, kKeyFuchsia);
    art.foregrounds.add("Opponent", ":/art/opponent9.xpm", true, kKeyFuchsia);
    art.foregrounds.add("Nubo", ":/art/nubo.xpm", true, kKeyFuchsia);

    // drawLevel asks for index 0 for the big grid and index 1 for the small one, so these two must
    // keep their order.
    art.grid.add("00-Grid", ":/art/grid.xpm", true, kKeyFuchsia);
    art.grid.add("01-Gridsmall", ":/art/gridsmall.xpm", false, kKeyFuchsia);
    return art;
}

} // namespace brakkel
