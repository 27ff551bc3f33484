#pragma once

#include <QLabel>

namespace brakkel {

// Sets a label's text; the label grows or shrinks with it, as the design's auto-sized
// labels do, so that "Level No: 500" is not cut off.
inline void setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace brakkel
