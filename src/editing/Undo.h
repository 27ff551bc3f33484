#pragma once

#include "store/LevelStore.h"

namespace brakkel {

// Copies the cells of the level into the undo buffer. Throws std::out_of_range for a level
// outside 1..maxLevels.
void TakeUndoSnapshot(LevelStore& store, int level);

// Writes every cell of the undo buffer back into the level, empty ones included; the buffer
// itself stays as it is.
void RestoreUndo(LevelStore& store, int level);

} // namespace brakkel
