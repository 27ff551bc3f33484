#include "store/Errors.h"

#include "store/Ansi.h"

#include <cerrno>
#include <cstring>

namespace brakkel {

namespace {
std::string invalidIntegerMessage(std::string_view text) {
    std::string message = "'";
    message += text;
    message += "' ist kein gültiger Integerwert";
    return message;
}
} // namespace

InOutError::InOutError(int code) : EditorError(messageFor(code)), code_(code) {}

InOutError::InOutError(int code, int systemError, const std::string& message)
    : EditorError(message), code_(code), systemError_(systemError) {}

InOutError InOutError::fromErrno(int err, int code) {
    if (code == 0)
        code = codeFromErrno(err);
    // A failure the runtime has no code for is told as the runtime tells an unknown code,
    // with the system's number and, after it, the system's own words.
    return InOutError(code, err,
                      code != 0
                          ? messageFor(code)
                          : "E/A-Fehler " + std::to_string(err) + " (" + systemMessage(err) + ")");
}

InOutError InOutError::notRegularFile() {
    return InOutError(5, 0, "Keine reguläre Datei");
}

InOutError InOutError::tooLarge(uint64_t size, uint64_t limit) {
    return InOutError(5, 0,
                      "Datei zu groß (" + std::to_string(size) + " Bytes, höchstens " +
                          std::to_string(limit) + ")");
}

InOutError InOutError::symbolicLink() {
    return InOutError(5, 0, "Symbolischer Link oder keine reguläre Datei, nicht überschrieben");
}

std::string InOutError::systemMessage(int err) {
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return ::strerror_r(err, buffer, sizeof buffer);
}

std::string InOutError::messageFor(int code) {
    switch (code) {
    case 2:
        return "Datei nicht gefunden";
    case 3:
        return "Ungültiger Dateiname";
    case 4:
        return "Zu viele geöffnete Dateien";
    case 5:
        return "Dateizugriff verweigert";
    case 101:
        return "Zu wenig Speicherplatz";
    default:
        return "E/A-Fehler " + std::to_string(code);
    }
}

int InOutError::codeFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    default:
        // The runtime's other codes are its own numbers, not errno values: errno 5 (EIO)
        // is no refused access, so it carries no code and shows the system's message.
        return 0;
    }
}

ConvertError::ConvertError(std::string_view text)
    : EditorError(invalidIntegerMessage(text)), text_(text) {}

ConvertError ConvertError::fromAnsi(std::string_view ansiText) {
    return ConvertError(ansiToUtf8(ansiText));
}

} // namespace brakkel
