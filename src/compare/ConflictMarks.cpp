/*
 * Turns the text of a merge's conflicts file back into marks, one line at a time.
 * ConflictMarksReader::feed cuts the incoming bytes at LF and holds an unfinished line in partial_
 * until its end arrives. line() then parses one line and files it under its level in marks_, and
 * finish() handles a last line without LF and hands the marks over. The small parsers work on
 * string_views that take() and skip() shorten from the front, so line() tries each form of a line
 * on a fresh copy.
 */
#include "compare/ConflictMarks.h"

#include "compare/ItemNames.h"
#include "store/Ansi.h"
#include "store/Escape.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace brakkel {

namespace {

// Reads "<word><number>" at the start of text and moves past it.
template <typename Number>
bool take(std::string_view& text, std::string_view word, Number& number) {
    // On failure text stays as it was. from_chars also accepts a minus sign, which is why line()
    // checks the ranges of level, column and row itself.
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

bool skip(std::string_view& text, std::string_view word) {
    if (!text.starts_with(word))
        return false;
    text.remove_prefix(word.size());
    return true;
}

// "base X, ours Y, theirs Z" with X, Y and Z read by side.
template <typename Read>
bool readSides(std::string_view text, ConflictSides& sides, const Read& read) {
    if (!skip(text, "base "))
        return false;
    // Each separator must stand exactly once, ours before theirs; 7 and 9 below are their lengths.
    // In "empty, ours donut, theirs goal" they are found at 5 and 17, so the second part starts at
    // 12 with 5 characters and the third at 26. Read by cellValueNamed, the sides become 0, 300
    // and 400.
    const std::size_t ours = text.find(", ours ");
    const std::size_t theirs = text.find(", theirs ");
    if (ours == std::string_view::npos || theirs == std::string_view::npos || theirs < ours ||
        text.find(", ours ", ours + 1) != std::string_view::npos ||
        text.find(", theirs ", theirs + 1) != std::string_view::npos)
        return false;
    const auto base = read(text.substr(0, ours));
    const auto oursValue = read(text.substr(ours + 7, theirs - ours - 7));
    const auto theirsValue = read(text.substr(theirs + 9));
    if (!base || !oursValue || !theirsValue)
        return false;
    sides = {*base, *oursValue, *theirsValue};
    return true;
}

std::optional<int32_t> readNumber(std::string_view text) {
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text: "12x", an empty text or a number beyond int32_t gives
    // nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

// A name as conflictLine wrote it, escaped and in quotes, back to its Windows-1252 bytes;
// nothing where the text cannot have been written so.
std::optional<std::string> readName(std::string_view quoted) {
    // The size is checked first because front() needs a character, and a lone quote would
    // otherwise count as both ends.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    const std::string_view escaped = quoted.substr(1, quoted.size() - 2);
    const std::optional<std::string> utf8 = unescapeText(escaped);
    if (!utf8)
        return std::nullopt;
    std::string ansi = utf8ToAnsi(*utf8);
    // Escaping the result again must give exactly the text that was read. This turns away a name
    // that changed on its way to Windows-1252, or an escape spelled differently from how
    // escapeAnsiText writes it.
    if (escapeAnsiText(ansi) != escaped)
        return std::nullopt;
    return ansi;
}

// "base "A", ours "B", theirs "C"": each separator must stand once, so that a name holding
// one cannot be read two ways.
std::optional<NameConflictSides> readNames(std::string_view text) {
    if (!skip(text, "base "))
        return std::nullopt;
    const std::size_t ours = text.find("\", ours \"");
    const std::size_t theirs = text.find("\", theirs \"");
    if (ours == std::string_view::npos || theirs == std::string_view::npos || theirs < ours ||
        text.find("\", ours \"", ours + 1) != std::string_view::npos ||
        text.find("\", theirs \"", theirs + 1) != std::string_view::npos)
        return std::nullopt;
    // The separators include the quotes around them, and the offsets leave those quotes to
    // readName: ours is the closing quote of the first name, ours + 8 the opening one of the
    // second, theirs its closing one, and theirs + 10 the opening one of the third.
    const auto base = readName(text.substr(0, ours + 1));
    const auto oursName = readName(text.substr(ours + 8, theirs - ours - 7));
    const auto theirsName = readName(text.substr(theirs + 10));
    if (!base || !oursName || !theirsName)
        return std::nullopt;
    return NameConflictSides{true, *base, *oursName, *theirsName};
}

} // namespace

// Reverses cellName with a table built once, on first use, by naming every known value. Other
// names must be "value N" with nothing after the number, so "value -3" gives -3.
std::optional<int32_t> cellValueNamed(std::string_view name) {
    static const std::unordered_map<std::string, int32_t> known = [] {
        std::unordered_map<std::string, int32_t> names;
        for (int32_t value = 0; value <= kLargestKnownCell; ++value)
            if (isKnownCell(value))
                names.emplace(cellName(value), value);
        return names;
    }();
    if (const auto found = known.find(std::string(name)); found != known.end())
        return found->second;
    int32_t value = 0;
    if (take(name, "value ", value) && name.empty())
        return value;
    return std::nullopt;
}

// The pointer leads into levels and holds only while that cell's entry stays in the map.
const ConflictSides* ConflictMarks::cell(int level, int column, int row) const {
    const auto found = levels.find(level);
    if (found == levels.end())
        return nullptr;
    const auto cell = found->second.cells.find({column, row});
    return cell == found->second.cells.end() ? nullptr : &cell->second;
}

std::size_t ConflictMarks::count() const {
    std::size_t n = 0;
    for (const auto& [level, conflicts] : levels)
        n += conflicts.count();
    return n;
}

ConflictMarks readConflictMarks(std::string_view text) {
    ConflictMarksReader reader;
    reader.feed(text);
    return reader.finish();
}

void ConflictMarksReader::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // A line that lies whole in these bytes, with nothing held over, is parsed in place
        // without a copy.
        if (end != std::string_view::npos && partial_.empty() && !partialCut_) {
            line(piece.substr(0, kLongestLineKept), piece.size() > kLongestLineKept);
            continue;
        }
        if (!partialCut_) {
            // With 1000 bytes held and a piece of 100, room is 24: 24 bytes are added and
            // partialCut_ is set. The rest of that line is then dropped up to its LF, so partial_
            // never outgrows kLongestLineKept.
            const std::size_t room = kLongestLineKept - std::min(kLongestLineKept, partial_.size());
            partial_.append(piece.substr(0, room));
            partialCut_ = piece.size() > room;
        }
        if (end != std::string_view::npos) {
            line(partial_, partialCut_);
            partial_.clear();
            partialCut_ = false;
        }
    }
}

ConflictMarks ConflictMarksReader::finish() {
    if (!partial_.empty())
        line(partial_, partialCut_);
    partial_.clear();
    partialCut_ = false;
    // The marks are moved out, so finish() belongs after the last feed().
    return std::move(marks_);
}

// cut: the line went on beyond the part kept.
void ConflictMarksReader::line(std::string_view text, bool cut) {
    if (!cut && text.ends_with('\r'))
        text.remove_suffix(1);
    int level = 0, column = 0, row = 0, value = 0;
    if (!take(text, "level ", level) || level < 1 || !skip(text, ", "))
        return;
    // This creates the level's entry before the rest is parsed. Each way out below records a cell,
    // a name, a value or a count in otherLines, so no level is listed without a conflict.
    LevelConflicts& conflicts = marks_.levels[level];
    ConflictSides sides;
    std::string_view rest = text;
    // A cut line is refused because its last value may be shortened: "value -35" could read as
    // "value -3". A later line for the same cell replaces the earlier one.
    if (take(rest, "column ", column) && take(rest, ", row ", row) && skip(rest, ": ") &&
        column >= 0 && row >= 0 && !cut && readSides(rest, sides, cellValueNamed)) {
        conflicts.cells[{column, row}] = sides;
        return;
    }
    rest = text;
    if (skip(rest, "name: ")) {
        std::optional<NameConflictSides> names = cut ? std::nullopt : readNames(rest);
        conflicts.name = names ? *names : NameConflictSides{false, {}, {}, {}};
        return;
    }
    rest = text;
    if (take(rest, "value ", value) && value >= 1 && value <= 12 && !cut) {
        // After the number comes either ": " at once or a part in parentheses before it.
        const std::size_t colon = rest.find(": ");
        if (colon != std::string_view::npos && (colon == 0 || rest.starts_with(" (")) &&
            readSides(rest.substr(colon + 2), sides, readNumber)) {
            conflicts.values[value] = sides;
            return;
        }
    }
    ++conflicts.otherLines;
}

} // namespace brakkel
