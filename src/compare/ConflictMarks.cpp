#include "compare/ConflictMarks.h"

#include <charconv>

namespace brakkel {

namespace {

// Reads "<word><number>" at the start of text and moves past it.
bool take(std::string_view& text, std::string_view word, int& number) {
    if (!text.starts_with(word))
        return false;
    const char* first = text.data() + word.size();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end == first)
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

} // namespace

ConflictMarks readConflictMarks(std::string_view text) {
    ConflictMarks marks;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        int level = 0, column = 0, row = 0;
        if (!take(line, "level ", level) || level < 1 || !line.starts_with(", "))
            continue;
        std::set<std::pair<int, int>>& cells = marks.levels[level];
        if (take(line, ", column ", column) && take(line, ", row ", row) && line.starts_with(":") &&
            column >= 0 && row >= 0)
            cells.emplace(column, row);
    }
    return marks;
}

} // namespace brakkel
