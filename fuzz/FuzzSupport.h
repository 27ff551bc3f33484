#pragma once

// Shared by the fuzz targets: input slicing, a scratch folder, a check that stops the run,
// and a plain line splitter to hold the fast readers against.

#include "store/Convert.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

// A broken property is a finding like a crash: libFuzzer stores the input that shows it.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::fail(#condition, __FILE__, __LINE__);                                          \
    } while (false)

// Takes control bytes off the front of an input; past the end it hands out zeros, so that
// every input, however short, still runs.
class Input {
public:
    Input(const uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    uint8_t byte() {
        if (rest_.empty())
            return 0;
        const auto value = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }
    uint32_t u32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(byte()) << (8 * i);
        return value;
    }
    std::string_view take(std::size_t count) {
        const std::string_view part = rest_.substr(0, count);
        rest_.remove_prefix(part.size());
        return part;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A private folder for the files a target must hand over by path, on tmpfs when there is
// one: a fuzz run writes it hundreds of thousands of times.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
        if (base.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        }
        std::string pattern = base + "/brakkel-fuzz.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

inline void writeWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::perror("write");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The editor's reading rules written the slow, obvious way: the text ends at the first
// byte 26, a line ends at CR, an LF right after a CR belongs to the line end, and every
// line past the end is empty.
class PlainLines {
public:
    explicit PlainLines(std::string_view bytes) {
        const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t cr = text.find('\r', start);
            if (cr == std::string_view::npos) {
                lines_.push_back(text.substr(start));
                break;
            }
            lines_.push_back(text.substr(start, cr - start));
            start = cr + 1;
            if (start < text.size() && text[start] == '\n')
                ++start;
        }
    }
    // Line n, 1-based.
    std::string_view operator[](int64_t n) const {
        return n >= 1 && n <= static_cast<int64_t>(lines_.size())
                   ? lines_[static_cast<std::size_t>(n - 1)]
                   : std::string_view();
    }
    int64_t count() const { return static_cast<int64_t>(lines_.size()); }

private:
    std::vector<std::string_view> lines_;
};

// The integer syntax of a file line, from its definition: blanks, an optional sign,
// one or more decimal digits and nothing else, within 32 bits.
inline bool plainInt(std::string_view text, int32_t& out) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > (int64_t{1} << 31))
            return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace fuzz
