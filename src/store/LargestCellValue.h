#pragma once

#include "store/LevelStore.h"

#include <cstdint>

namespace brakkel {

// The largest cell value in levels 1..maxLevels (signed comparison), or 0 when no cell is
// positive. It decides whether the levelset still fits the 8-bit form of the final file.
// Throws std::out_of_range when the level field holds fewer levels or columns than asked.
int32_t LargestCellValue(const LevelStore& store, int maxLevels);

} // namespace brakkel
