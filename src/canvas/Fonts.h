#pragma once

#include <QFont>

// The window design names two Windows bitmap fonts that do not exist here; these stand in
// for them at the same pixel height. Every font the editor uses comes from this file.
namespace brakkel::fonts {

inline constexpr const char* kSansFamily = "Liberation Sans";   // for "MS Sans Serif"
inline constexpr const char* kSerifFamily = "Liberation Serif"; // for "MS Serif"

// The windows' font: "MS Sans Serif", height -11 (11 pixels).
inline QFont windowFont() {
    QFont font(kSansFamily);
    font.setPixelSize(11);
    return font;
}

// The level name edit and the check report: "MS Serif" at the window's height.
inline QFont serifFont() {
    QFont font(kSerifFamily);
    font.setPixelSize(11);
    return font;
}

// The cell numbers on the canvas: "MS Serif" at a size in points.
inline QFont serifFontPoints(int points) {
    QFont font(kSerifFamily);
    font.setPointSize(points > 0 ? points : 1);
    return font;
}

} // namespace brakkel::fonts
