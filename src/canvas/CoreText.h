#pragma once

#include "store/Ansi.h"

#include <QString>

#include <string>
#include <string_view>

namespace brakkel {

// Texts between the core and Qt, converted here alone. The core's own texts (messages,
// setting names and codes) are UTF-8; the levelset's texts (level names, value captions and
// edits, the version) are Windows-1252 bytes, as the files hold them.

// A text of the core (UTF-8) as Qt keeps it.
inline QString fromCore(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Windows-1252 bytes of the levelset as Qt keeps them.
inline QString fromAnsi(std::string_view ansi) {
    return fromCore(ansiToUtf8(ansi));
}

// A text typed into the window as the levelset keeps it (Windows-1252 bytes); a character
// that Windows-1252 lacks becomes "?".
inline std::string toAnsi(const QString& text) {
    return utf8ToAnsi(text.toStdString());
}

} // namespace brakkel
