#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brakkel {

// The integer syntax of every setting and file line: optional leading blanks, an optional
// sign, decimal digits, nothing after them, within 32 bits.
std::optional<int32_t> parseInt(std::string_view text);

// parseInt, or ConvertError("'text' ist kein gültiger Integerwert") with the text as given
// (UTF-8).
int32_t strToInt(std::string_view text);
// The same for a line read from a file in Windows-1252; the message shows it as UTF-8.
int32_t ansiStrToInt(std::string_view ansiText);

} // namespace brakkel
