#include "compare/WorkFileText.h"

#include "files/TextLines.h"
#include "store/Convert.h"
#include "store/LevelStore.h"

#include <cstring>

namespace brakkel::worktext {

namespace {
bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
}

} // namespace

WrittenLines asWrittenIntegers(const char* text, std::size_t size, int64_t maxLines) {
    const char* p = text;
    const char* const end = text + size;
    int64_t lines = 0;
    while (lines < maxLines) {
        // Most cells are one digit: an empty cell or a bare platform.
        if (end - p >= 3 && isDigit(p[0]) && p[1] == '\r' && p[2] == '\n') {
            p += 3;
            ++lines;
            continue;
        }
        // Up to nine digits, the first not 0, with a minus sign or none: no overflow.
        const char* digits = p != end && *p == '-' ? p + 1 : p;
        if (digits == end || *digits < '1' || *digits > '9')
            break;
        const char* d = digits + 1;
        while (d != end && d - digits < 10 && isDigit(*d))
            ++d;
        if (d - digits > 9 || end - d < 2 || d[0] != '\r' || d[1] != '\n')
            break;
        p = d + 2;
        ++lines;
    }
    return {static_cast<std::size_t>(p - text), lines};
}

const char* skipLines(const char* p, const char* end, int64_t n) {
    // The line reader's own pass over whole lines; none to pass leaves p where it is.
    return n == 0 ? p : afterLines(std::string_view(p, static_cast<std::size_t>(end - p)), n);
}

// Whether every line of lines, a run of whole lines, holds an integer as the reader reads
// it. Most are written as the editor writes them and pass in bulk.
bool allIntegers(std::string_view lines) {
    while (!lines.empty()) {
        const WrittenLines written = asWrittenIntegers(lines.data(), lines.size(), INT64_MAX);
        lines.remove_prefix(written.bytes);
        if (lines.empty())
            return true;
        // One line written otherwise: read as the reader reads it.
        const std::size_t cr = lines.find('\r');
        if (cr == std::string_view::npos || !parseInt(lines.substr(0, cr)))
            return false;
        lines.remove_prefix(cr + 1);
        if (!lines.empty() && lines.front() == '\n')
            lines.remove_prefix(1);
    }
    return true;
}

std::optional<LevelPlaces> findLevels(const char* text, const char* end, int levels,
                                      int64_t cellsPerLevel) {
    LevelPlaces places;
    const char* p = text;
    const auto mark = [&](std::vector<const char*>& at, int64_t lines) {
        at.push_back(p);
        for (int level = 1; level <= levels && p != nullptr; ++level) {
            p = skipLines(p, end, lines);
            at.push_back(p);
        }
        return p != nullptr;
    };
    if (!mark(places.values, kValueCount) || !mark(places.names, 1) ||
        !mark(places.cells, cellsPerLevel))
        return std::nullopt;
    return places;
}

} // namespace brakkel::worktext
