#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brakkel {

// How the comparison tools name a cell value: the items of the palette by their labels
// ("ladder", "donut in front of a ladder"), and one character per cell for the text form of
// a levelset. Both take the editor's foreground unit of 100; a value whose parts name no
// item (a background part above 8, a foreground kind above 10, a negative value) is unknown.

// The largest value made of known items: the hero in front of a "+ - pole".
inline constexpr int32_t kLargestKnownCell = 1008;

// "empty", "ladder", "donut", "donut in front of a ladder", or "value N" for an unknown one.
std::string cellName(int32_t value);

// Whether the value's parts both name items (or nothing).
bool isKnownCell(int32_t value);

// The character of a known cell in the text form, as UTF-8 (one character, one to three
// bytes); "?" for an unknown one. The table:
//   nothing in front:  "." empty, "-" weak platform, "#" hard platform, "%" background 3,
//                      "H" ladder, "~" "- - pole", "|" "I - pole", "T" "T - pole", "+" "+ - pole"
//   a foreground item: a vowel, alone on an empty cell:
//                      "a" unarmed bomb, "A" armed bomb, "o" donut, "O" goal, "e" phoenix,
//                      "i" "?" place, "u" opponent, "U" opponent 8, "E" opponent 9, "I" Nubo
//   in front of a background item, that vowel with the background's mark:
//                      weak platform macron (ō), hard platform circumflex (ô),
//                      background 3 breve (ŏ), ladder diaeresis (ö), "- - pole" tilde (õ),
//                      "I - pole" acute (ó), "T - pole" grave (ò), "+ - pole" ogonek (ǫ)
std::string_view cellCharacter(int32_t value);

} // namespace brakkel
