#include "compare/WindowLines.h"

#include "store/Convert.h"

#include <cstring>
#include <vector>

namespace brakkel {

namespace {

// The byte ranges of lines 1..count of text (before any byte 26), without their line ends;
// nothing when the text ends before line `count` has ended with its CR.
std::optional<std::vector<std::string_view>> firstLines(std::string_view bytes, int count) {
    const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (static_cast<int>(lines.size()) < count) {
        const std::size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos)
            return std::nullopt;
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace

std::string normalizeWindowLines(std::string_view bytes) {
    const auto lines = firstLines(bytes, kLastWindowLine);
    if (!lines)
        return std::string(bytes);
    const std::string_view first = (*lines)[kFirstWindowLine - 1];
    const std::string_view last = (*lines)[kLastWindowLine - 1];
    const auto offset = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - bytes.data());
    };
    // The lines between keep their own line ends; only their texts change.
    std::string out(bytes.substr(0, offset(first)));
    for (int line = kFirstWindowLine; line <= kLastWindowLine; ++line) {
        const std::string_view was = (*lines)[static_cast<std::size_t>(line - 1)];
        out +=
            std::to_string(kDefaultWindowLines[static_cast<std::size_t>(line - kFirstWindowLine)]);
        const std::size_t end = offset(was) + was.size();
        const std::size_t next =
            line < kLastWindowLine ? offset((*lines)[static_cast<std::size_t>(line)]) : end;
        out += bytes.substr(end, next - end);
    }
    out += bytes.substr(offset(last) + last.size());
    return out;
}

bool onlyWindowLinesDiffer(std::string_view a, std::string_view b) {
    if (a == b)
        return false;
    const auto la = firstLines(a, kLastWindowLine);
    const auto lb = firstLines(b, kLastWindowLine);
    if (!la || !lb)
        return false;
    return normalizeWindowLines(a) == normalizeWindowLines(b);
}

std::optional<std::string> windowLinesText(std::string_view text) {
    const auto lines = firstLines(text, kLastWindowLine);
    if (!lines)
        return std::nullopt;
    // Only integers go out as they are: anything else in a hostile file is "?".
    const auto line = [&](int n) {
        const std::optional<int32_t> value = parseInt((*lines)[static_cast<std::size_t>(n - 1)]);
        return value ? std::to_string(*value) : std::string("?");
    };
    return "canvas " + line(3) + " x " + line(4) + " at " + line(6) + ", " + line(5) +
           "; editor at " + line(8) + ", " + line(7) + ", " + line(9) + " high";
}

} // namespace brakkel
