#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brakkel {

// Texts from files (level names, header lines, file names) are printed to terminals and
// written into text files that people read in terminals. Such a text may hold anything, so
// every printed text goes through shownText() first: what could move the cursor, end or
// forge a line, turn the text's direction or reach the terminal as a command is replaced by
// a visible form, and nothing else changes.
//
// The rule, on the text as UTF-8:
//  - a C0 control (U+0000..U+001F, line feed and CR too) and DEL become \xNN (\x1b, \x0a);
//  - a C1 control (U+0080..U+009F), the line and paragraph separators (U+2028, U+2029),
//    the marks and overrides of text direction (U+061C, U+200E, U+200F, U+202A..U+202E,
//    U+2066..U+2069) become \uNNNN (\u0085, \u202e);
//  - a byte that is no part of well-formed UTF-8 becomes \xNN (\xff), so that a name the
//    file system holds in another encoding is shown byte for byte and reaches no terminal
//    as a C1 control;
//  - the backslash itself becomes \\, so that every form reads back one way;
//  - every other character stays as it is.
// unescapeText() gives back the bytes escapeText() was given.
std::string escapeText(std::string_view bytes);
// Whether c is one of the characters escapeText() replaces (the backslash aside).
bool isEscapedCodePoint(char32_t c);
// The inverse of escapeText(); nothing for a text escapeText() cannot have made.
std::optional<std::string> unescapeText(std::string_view escaped);

// A Windows-1252 text (a level name, a line of a work file) as it is printed: decoded to
// UTF-8, then escaped. Bytes 0x80..0x9F that the code page assigns (the euro sign, quotes)
// are those characters; the five it leaves unassigned decode to C1 controls and are escaped
// (\u0081).
std::string escapeAnsiText(std::string_view ansi);

} // namespace brakkel
