#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace brakkel {

// Every failure a command reports to the designer. The message is UTF-8 and is shown
// as it stands (the standard error box adds the full stop).
class EditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file operation failed; carries the runtime's error code and its German message.
class InOutError : public EditorError {
public:
    explicit InOutError(int code);
    int code() const { return code_; }
    static std::string messageFor(int code);
    // Maps an errno value to the runtime's code (ENOENT -> 2, EACCES -> 5, ENOSPC -> 101 ...).
    static int codeFromErrno(int err);
    static InOutError fromErrno(int err) { return InOutError(codeFromErrno(err)); }

private:
    int code_;
};

// A text that should hold an integer but does not.
class ConvertError : public EditorError {
public:
    // text is UTF-8; fromAnsi takes the raw Windows-1252 bytes of a file line.
    explicit ConvertError(std::string_view text);
    static ConvertError fromAnsi(std::string_view ansiText);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace brakkel
