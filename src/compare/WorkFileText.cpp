#include "compare/WorkFileText.h"

#include "files/LineBlocks.h"
#include "files/TextLines.h"
#include "store/Convert.h"
#include "store/LevelStore.h"

#include <bit>
#include <cstring>

namespace brakkel::worktext {

namespace {
bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
}

// One line at p written as the editor writes it: the bytes after it, or nullptr.
const char* afterWrittenLine(const char* p, const char* end) {
    // Most cells are one digit: an empty cell or a bare platform.
    if (end - p >= 3 && isDigit(p[0]) && p[1] == '\r' && p[2] == '\n')
        return p + 3;
    // Up to nine digits, the first not 0, with a minus sign or none: no overflow.
    const char* digits = p != end && *p == '-' ? p + 1 : p;
    if (digits == end || *digits < '1' || *digits > '9')
        return nullptr;
    const char* d = digits + 1;
    while (d != end && d - digits < 10 && isDigit(*d))
        ++d;
    if (d - digits > 9 || end - d < 2 || d[0] != '\r' || d[1] != '\n')
        return nullptr;
    return d + 2;
}

#if defined(__SSE2__)
// The lines written as the editor writes them, without a sign, that end within the 64
// bytes at p, which start a line: bit i is set for the CR of each, up to the first line
// that is not. A line that is not (a sign, a leading zero, ten digits or more, an empty
// line, a lone CR or LF, any other byte) and the line the block cuts are left to the
// byte-by-byte reading.
uint64_t writtenLineEnds(const char* p) {
    using namespace lineblocks;
    const BlockBytes bytes = classify(p);
    const uint64_t digits = bytes.digits;
    // A 0 that starts a line of more digits, and the tenth digit in a row.
    const uint64_t leadingZeros = lineStarts(lineEnds(bytes)) & bytesEqual(p, '0') & (digits >> 1);
    const uint64_t two = digits & (digits >> 1);
    const uint64_t four = two & (two >> 2);
    const uint64_t eight = four & (four >> 4);
    return digitLineEnds(bytes, leadingZeros | ((eight & (two >> 8)) << 9));
}
#endif

} // namespace

// Counting a block's lines takes one instruction where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
WrittenLines
asWrittenIntegers(const char* text, std::size_t size, int64_t maxLines) {
    const char* p = text;
    const char* const end = text + size;
    int64_t lines = 0;
    while (lines < maxLines) {
#if defined(__SSE2__)
        // 64 bytes at a time, about twenty cell lines, while they are all plain.
        if (end - p >= lineblocks::kBlock) {
            uint64_t ends = writtenLineEnds(p);
            if (ends != 0) {
                auto taken = static_cast<int64_t>(std::popcount(ends));
                for (; taken > maxLines - lines; --taken)
                    ends &= ~(uint64_t{1} << (63 - std::countl_zero(ends)));
                p += 63 - std::countl_zero(ends) + 2;
                lines += taken;
                continue;
            }
        }
#endif
        const char* const after = afterWrittenLine(p, end);
        if (after == nullptr)
            break;
        p = after;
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
