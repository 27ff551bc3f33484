#pragma once

#include <string>
#include <string_view>

namespace brakkel {

// Level names and the editor's text files use one byte per character in the Windows-1252
// code page. These convert between it and UTF-8 with the C library's iconv.

// Every byte decodes; the five bytes the code page leaves unassigned become U+0081 etc.
std::string ansiToUtf8(std::string_view ansi);
// A character the code page lacks becomes "?" (never byte 26, which ends a text file).
// Invalid UTF-8 bytes are treated the same way.
std::string utf8ToAnsi(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or codes above
// U+10FFFF).
bool isUtf8(std::string_view bytes);

} // namespace brakkel
