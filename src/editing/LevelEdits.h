#pragma once

#include "store/LevelStore.h"

namespace brakkel {

// Snapshot for undo, then every cell of the level := 0.
void EraseLevel(LevelStore& store, int level);

// Snapshot for undo, then every cell of the level := activeItem, whatever kind of item it is.
void FillLevel(LevelStore& store, int level);

// Every cell of the level := value, without a snapshot (the edit entry point takes it).
void SetEveryCell(LevelStore& store, int level, int32_t value);

// Move the whole level by one cell. Only the level's own cells move; the row or column pushed
// out is lost and the one left behind becomes empty. No undo snapshot is taken.
void MoveLevelUp(LevelStore& store, int level);
void MoveLevelDown(LevelStore& store, int level);
void MoveLevelLeft(LevelStore& store, int level);
void MoveLevelRight(LevelStore& store, int level);

} // namespace brakkel
