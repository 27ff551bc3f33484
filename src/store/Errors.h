#pragma once

#include <cstdint>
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

// A file operation failed; carries the runtime's error code and its German message, or,
// for a failure of the system that no runtime code describes, "E/A-Fehler <errno>" with the
// system's own message after it in parentheses.
class InOutError : public EditorError {
public:
    explicit InOutError(int code);
    // The runtime's code; 0 for a system failure without one (see systemError()).
    int code() const { return code_; }
    // The errno the failure came from, 0 when the runtime raised it by itself.
    int systemError() const { return systemError_; }
    static std::string messageFor(int code);
    // The runtime's code of an errno value by its meaning (ENOENT -> 2, EACCES -> 5,
    // ENOSPC -> 101 ...); 0 when the runtime has no code that means the same (EIO, EBUSY).
    static int codeFromErrno(int err);
    // The error for a failed system call: the runtime's message where one fits, else
    // "E/A-Fehler 40 (Too many levels of symbolic links)": err and the system's description.
    static InOutError fromErrno(int err, int code = 0);
    // The system's own description of err, in the user's language where the system has it.
    static std::string systemMessage(int err);
    // A path that names no regular file (a FIFO, a device, a socket): refused, code 5,
    // "Keine reguläre Datei".
    static InOutError notRegularFile();
    // A file larger than the largest file of its kind: refused, code 5, "Datei zu groß
    // (3221225472 Bytes, höchstens 67188965)".
    static InOutError tooLarge(uint64_t size, uint64_t limit);
    // A file that must not be written through a symbolic link (or over anything but a
    // regular file) is one: refused, code 5, "Symbolischer Link oder keine reguläre Datei,
    // nicht überschrieben".
    static InOutError symbolicLink();

private:
    InOutError(int code, int systemError, const std::string& message);
    int code_;
    int systemError_ = 0;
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
