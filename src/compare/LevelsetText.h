#pragma once

#include "store/LevelStore.h"

#include <string>

namespace brakkel {

// A levelset as readable text, for line-by-line tools such as git's diff (UTF-8, LF):
//   grid: 30 x 24, 50 levels
//
//   level 1 "Grüner Anfang"
//     value 1: 2016
//     Opponent steals donuts: yes
//     ...
//      0 ..............................
//      1 ....o.....H...................
//     ...
//     ? column 4, row 2: 1234
// Every level has a header line with its number and name, then its named values
// (ValueNames.h), then one text row per grid row with the row number and one character per
// cell (cellCharacter, ItemNames.h), then the unknown values the rows show as "?".
std::string levelsetText(const LevelStore& store);

} // namespace brakkel
