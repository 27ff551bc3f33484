#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;

namespace brakkel {

// An ordered list of named pictures drawn onto the canvas. A picture with transparency on
// leaves the pixels of its key colour undrawn.
class ImageList {
public:
    struct Item {
        QString name;
        QImage picture; // as drawn: key-colour pixels already transparent
        bool transparent = false;
        QColor keyColor;
    };

    // Loads a picture from the resources (empty resourcePath: an item without a picture).
    void add(const QString& name, const QString& resourcePath, bool transparent, QColor keyColor);
    int count() const { return static_cast<int>(items_.size()); }
    const Item& item(int index) const;

    // Draws picture index with its top-left corner at x, y; throws std::out_of_range for an
    // index the list does not hold.
    void draw(QPainter& painter, int index, int x, int y) const;

    // The same list with every picture scaled by the factors, smoothly (for thumbnails).
    ImageList scaled(double xFactor, double yFactor) const;

private:
    std::vector<Item> items_;
};

// The three image lists of the canvas window, in their fixed order.
struct Artwork {
    ImageList backgrounds; // background code b is picture b - 1
    ImageList foregrounds; // foreground kind k is picture k - 1
    ImageList grid;        // 0: big grid mark, 1: small grid dot

    static Artwork load();
    Artwork scaled(double xFactor, double yFactor) const;
};

// Key colours of the item pictures.
inline const QColor kKeyFuchsia(255, 0, 255);
inline const QColor kKeyGoal(141, 155, 167);
inline const QColor kKeyPhoenix(235, 159, 177);

} // namespace brakkel
