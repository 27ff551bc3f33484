#pragma once

#include "canvas/CoreText.h"

#include <QLabel>
#include <QString>

#include <string_view>

namespace brakkel {

// Sets a label's text; the label grows or shrinks with it, as the design's auto-sized
// labels do, so that "Level No: 500" is not cut off.
inline void setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// A level setting's name (store/SettingCodes.h) as the window shows it: as it is on a check
// box; with a colon on a track bar's label, and then the position where the label shows it.
inline QString settingName(std::string_view name) {
    return fromCore(name);
}
inline QString settingLabel(std::string_view name) {
    return settingName(name) + QLatin1Char(':');
}
inline QString settingLabel(std::string_view name, int position) {
    return settingLabel(name) + QLatin1Char(' ') + QString::number(position);
}

} // namespace brakkel
