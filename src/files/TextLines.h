#pragma once

#include "files/LargeBuffer.h"
#include "files/SafeSave.h"
#include "store/Convert.h"
#include "store/Errors.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brakkel {

// The editor's text files hold one value per line. The reading rules are those of the
// runtime the first files were written with, and files in the wild depend on every one:
//  - a line ends at CR, and an LF right after the CR belongs to the line end;
//  - a lone LF is an ordinary byte of the line (a file with LF-only ends is one line);
//  - byte 26 (Ctrl-Z) ends the file, whatever follows it;
//  - lines may be of any length;
//  - reading past the end is no error: every further line is empty.

// A conversion error of one line of a file. The message is the plain conversion message;
// the line number (1-based) lets a caller that names the file say where it went wrong.
class LineConvertError : public ConvertError {
public:
    // ansiText is the line's raw Windows-1252 bytes.
    LineConvertError(std::string_view ansiText, int64_t line)
        : ConvertError(ConvertError::fromAnsi(ansiText)), line_(line) {}
    int64_t line() const { return line_; }

private:
    int64_t line_;
};

// The largest text file the editor reads: the largest work file there can be (500 levels of
// 100 x 100 cells, every line as long as it may be; see workFileSizeLimit in WorkFile.h).
inline constexpr uint64_t kLargestTextFile = 67'188'965;

class ReadableFile;

// How a whole file comes into memory: copied into memory of its own, or mapped from the
// system's file cache. A large file is read faster mapped, since nothing is copied and no
// fresh pages are cleared (which costs more than the parse on some machines); but should
// another program cut the file short while it is mapped, the system ends the process at the
// first touch past the new end (SIGBUS). Only a program that says so and ends on it takes
// Mapped (levelset-tool); the editor, which holds the designer's work, copies.
enum class FileReading { Copied, Mapped };

// The bytes of a file, read in one go.
class TextFile {
public:
    // Reads a regular file of at most maxBytes (see ReadableFile). Failures throw
    // InOutError: a missing file 2, a missing folder 3, too many open files 4, refused
    // access or a folder in place of the file 5, "Keine reguläre Datei" for a FIFO or a
    // device, "Datei zu groß (…)" for a file larger than maxBytes.
    static TextFile read(const std::string& path, uint64_t maxBytes = kLargestTextFile);
    // The same for a file opened already, from its start. Mapped maps a file of 1 MiB and
    // more that has not grown since it was opened; a smaller one is copied.
    static TextFile read(const ReadableFile& file, uint64_t maxBytes,
                         FileReading how = FileReading::Copied);
    static TextFile fromBytes(std::string_view bytes);
    // Only the first `lines` lines of a file opened already, with their line ends: the rest
    // of the file is never read, so that a reader that needs the start of a large file
    // holds no more of it than that. Fewer when the file (or what the reader sees of it,
    // up to a byte 26) holds fewer; InOutError::tooLarge() past maxBytes.
    static TextFile readLines(const ReadableFile& file, int64_t lines, uint64_t maxBytes);

    // Everything the file holds.
    std::string_view bytes() const { return {data_.data(), size_}; }
    // What the reader sees: the bytes before the first byte 26.
    std::string_view text() const { return {data_.data(), textSize_}; }

private:
    void adopt(LargeBuffer data, std::size_t size);

    LargeBuffer data_;
    std::size_t size_ = 0;
    std::size_t textSize_ = 0;
};

// Reads a whole file as TextFile::read does; a test seam where a caller takes one.
using ReadFileFn = std::function<TextFile(const std::string& path)>;

// Hands out the lines of a text as views into it, without copying.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : begin_(text.data()), pos_(begin_), end_(pos_ + text.size()) {}
    explicit LineReader(const TextFile& file) : LineReader(file.text()) {}
    // A part of a text that starts after linesBefore lines of it.
    LineReader(std::string_view text, int64_t linesBefore) : LineReader(text) {
        line_ = linesBefore;
    }

    // The text not handed out yet.
    std::string_view rest() const { return {pos_, static_cast<std::size_t>(end_ - pos_)}; }
    // Goes on where part stops, a reader over the end of this one's rest.
    void continueAfter(const LineReader& part) {
        pos_ = part.pos_;
        line_ = part.line_;
        passedEnd_ = part.passedEnd_;
    }

    bool atEnd() const { return pos_ == end_; }
    // Whether a line past the end was handed out (or skipped): then lineNumber() counts
    // lines the text does not hold.
    bool passedEnd() const { return passedEnd_; }
    // The whole text the lines come from.
    std::string_view text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
    // Number of the line last handed out (or skipped), 1-based; 0 before the first.
    int64_t lineNumber() const { return line_; }

    std::string_view next() {
        ++line_;
        if (pos_ == end_)
            passedEnd_ = true;
        const char* start = pos_;
        const auto* cr = static_cast<const char*>(
            std::memchr(start, '\r', static_cast<std::size_t>(end_ - start)));
        if (cr == nullptr) {
            pos_ = end_;
            return {start, static_cast<std::size_t>(end_ - start)};
        }
        pos_ = cr + 1;
        if (pos_ != end_ && *pos_ == '\n')
            ++pos_;
        return {start, static_cast<std::size_t>(cr - start)};
    }

    void skip(int64_t count) {
        for (; count > 0 && !atEnd(); --count)
            next();
        if (count > 0) {
            line_ += count; // past the end every line is empty
            passedEnd_ = true;
        }
    }

    // The next count lines as integers, as count calls of nextInt would read them: the
    // i-th goes to out[i * stride], and the first line that is no integer throws. Cells
    // come a row of a level at a time, and the level field keeps them column by column:
    // the stride is the field's height.
    void nextInts(int32_t* out, std::ptrdiff_t stride, int count);

    // The next line as an integer in the syntax of parseInt, or LineConvertError. Called
    // once per cell, five million times for the largest levelset: always inlined.
    [[gnu::always_inline]] int32_t nextInt() {
        // Nearly every line of a levelset is a plain cell value: up to nine digits, then
        // CR. Those cannot overflow and need no second look; anything else takes the
        // full syntax. Most are one digit: an empty cell or a bare platform.
        if (end_ - pos_ >= 3) {
            const auto digit = static_cast<unsigned char>(pos_[0] - '0');
            if (digit <= 9 && pos_[1] == '\r') {
                ++line_;
                pos_ += pos_[2] == '\n' ? 3 : 2;
                return digit;
            }
        }
        const char* p = pos_;
        const char* limit = end_ - p > 9 ? p + 9 : end_;
        uint32_t value = 0;
        while (p != limit && static_cast<unsigned char>(*p - '0') <= 9) {
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            ++p;
        }
        if (p != pos_ && (p == end_ || *p == '\r')) {
            ++line_;
            pos_ = p;
            if (p != end_) {
                ++pos_;
                if (pos_ != end_ && *pos_ == '\n')
                    ++pos_;
            }
            return static_cast<int32_t>(value);
        }
        const std::string_view text = next();
        if (auto parsed = parseInt(text))
            return *parsed;
        throw LineConvertError(text, line_);
    }

private:
    const char* begin_;
    const char* pos_;
    const char* end_;
    int64_t line_ = 0;
    bool passedEnd_ = false;
};

// Where the line after the next count lines of text starts (past the CR ending the last of
// them and an LF right after it), or nullptr when the text holds fewer lines.
const char* afterLines(std::string_view text, int64_t count);

// How many CRs, and so how many line ends, the text holds.
int64_t countLineEnds(std::string_view text);

// Writes lines, each followed by CR LF, into a buffer that goes to a SafeSave in blocks
// that grow up to a few MiB.
class LineWriter {
public:
    explicit LineWriter(SafeSave& out);

    void text(std::string_view bytes) {
        if (bytes.size() + 2 > capacity_ - used_) {
            writeLong(bytes);
            return;
        }
        // An empty view may hold no pointer at all, which memcpy must not be given.
        if (!bytes.empty())
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        endLine();
    }
    void integer(int32_t value) {
        if (capacity_ - used_ < kIntRoom)
            drain();
        // Most cells are empty or a lone background item: one digit.
        if (static_cast<uint32_t>(value) < 10) {
            char* at = buffer_.get() + used_;
            at[0] = static_cast<char>('0' + value);
            at[1] = '\r';
            at[2] = '\n';
            used_ += 3;
            return;
        }
        used_ = static_cast<std::size_t>(
            std::to_chars(buffer_.get() + used_, buffer_.get() + capacity_, value).ptr -
            buffer_.get());
        endLine();
    }
    void boolean(bool value) { text(value ? "TRUE" : "FALSE"); }

    // Hands everything to the SafeSave; call before committing it.
    void finish() { handOver(); }

private:
    static constexpr std::size_t kIntRoom = 16; // "-2147483648" and CR LF
    void endLine() {
        buffer_[used_++] = '\r';
        buffer_[used_++] = '\n';
    }
    void writeLong(std::string_view bytes);
    void handOver();
    // Hands the full buffer on and makes it larger for the next lines.
    void drain();

    SafeSave& out_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace brakkel
