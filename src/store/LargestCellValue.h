#pragma once

#include "store/LevelStore.h"

#include <cstdint>

namespace brakkel {

// The largest cell value a final levelset can hold: its cells are numbers of two bytes. The
// final file refuses a levelset with a larger one; the editor takes none in from outside.
inline constexpr int32_t kLargestFinalCellValue = 65535;

// The largest cell value in levels 1..maxLevels (signed comparison), or 0 when no cell is
// positive. It decides whether the levelset still fits the 8-bit form of the final file.
// Throws std::out_of_range when the level field holds fewer levels or columns than asked.
int32_t LargestCellValue(const LevelStore& store, int maxLevels);

} // namespace brakkel
