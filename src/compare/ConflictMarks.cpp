#include "compare/ConflictMarks.h"

#include <algorithm>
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
    ConflictMarksReader reader;
    reader.feed(text);
    return reader.finish();
}

namespace {
// What of a line the marks need: "level N, column C, row R:" and a little more.
constexpr std::size_t kLineStartKept = 64;
} // namespace

void ConflictMarksReader::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (end != std::string_view::npos && partial_.empty() && !partialCut_) {
            line(piece);
            continue;
        }
        if (!partialCut_) {
            const std::size_t room = kLineStartKept - std::min(kLineStartKept, partial_.size());
            partial_.append(piece.substr(0, room));
            partialCut_ = piece.size() > room;
        }
        if (end != std::string_view::npos) {
            // The start of a line is all its marks need.
            line(partial_);
            partial_.clear();
            partialCut_ = false;
        }
    }
}

ConflictMarks ConflictMarksReader::finish() {
    if (!partial_.empty())
        line(partial_);
    partial_.clear();
    partialCut_ = false;
    return std::move(marks_);
}

void ConflictMarksReader::line(std::string_view text) {
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    int level = 0, column = 0, row = 0;
    if (!take(text, "level ", level) || level < 1 || !text.starts_with(", "))
        return;
    std::set<std::pair<int, int>>& cells = marks_.levels[level];
    if (take(text, ", column ", column) && take(text, ", row ", row) && text.starts_with(":") &&
        column >= 0 && row >= 0)
        cells.emplace(column, row);
}

} // namespace brakkel
