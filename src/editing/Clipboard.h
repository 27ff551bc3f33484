#pragma once

#include "store/LevelStore.h"

#include <array>
#include <string>

namespace brakkel {

// The level clipboard: the cells go into the copy buffer, the twelve values as the texts
// their edits showed (not as numbers, so "0712" stays "0712"). The level name is not copied.
void CopyLevel(LevelStore& store, int level,
               const std::array<std::string, kValueCount>& valueTexts);

// Every cell of the level := the copied cell, empty copied cells included. The values travel
// through the value edits, which their owner sets from copiedValues.
void PasteLevelCells(LevelStore& store, int level);

// Only the level's empty cells receive the copied cell; an occupied cell keeps its whole value.
void MergeLevel(LevelStore& store, int level);

// Every level 1..maxLevels receives the copied cells, then the copied values read as integers,
// level by level and value by value. An invalid text throws ConvertError after the cells of all
// levels and every value before it have been written.
void InsertToAllLevels(LevelStore& store);

// MergeLevel over every level 1..maxLevels; values and names stay.
void MergeWithAllLevels(LevelStore& store);

} // namespace brakkel
