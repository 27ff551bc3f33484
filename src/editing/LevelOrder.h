#pragma once

#include "store/LevelStore.h"

#include <array>
#include <cstdint>

namespace brakkel {

// Reordering the levels of a set. A level is its cells, its name and its twelve values; the
// three always move together. Levels are numbered 1..maxLevels (the level count of the
// editor); a level number outside that range throws std::out_of_range and changes nothing.

// No cell holds an item and the level has no name. Its values do not count: every level
// carries settings, and an untouched level carries the defaults.
bool levelIsEmpty(const LevelStore& store, int level);
// A cell of the level holds an item (its name aside).
bool levelHoldsItems(const LevelStore& store, int level);

// Level `from` goes to position `to`; the levels in between shift by one towards `from`.
void moveLevel(LevelStore& store, int maxLevels, int from, int to);

// Makes room for an empty level at position `at` by shifting `at`..maxLevels - 1 up by one.
// The last level falls off the end, so this is refused (returns false, the store unchanged)
// unless the last level is empty. The new level gets no cells, no name and `values`.
bool insertEmptyLevel(LevelStore& store, int maxLevels, int at, const LevelValues& values);

// Adds an empty level after the last one: the level field is re-created one level larger with
// every level's cells in place; names and values stay where they are. The new level gets no
// cells, no name and `values`. Returns the new level count, maxLevels + 1; throws
// std::out_of_range when maxLevels is already kLevelLimit or the store holds another count.
int addLevelAtEnd(LevelStore& store, int maxLevels, const LevelValues& values);

// Re-creates the level field for `count` levels; the cells of the levels kept stay in place,
// new levels are empty. Names and values stay where they are.
void setLevelCount(LevelStore& store, int count);

// Removes level `at`; the following levels shift down by one and the last level becomes an
// empty one with `values`.
void deleteLevel(LevelStore& store, int maxLevels, int at, const LevelValues& values);

// Where the level that was current before the operation stands afterwards, so that the editor
// stays on the level the designer was working on. A deleted current level leaves the editor
// on its successor, at the same number.
int currentAfterMove(int current, int from, int to);
int currentAfterInsert(int current, int maxLevels, int at);
int currentAfterDelete(int current, int at);

} // namespace brakkel
