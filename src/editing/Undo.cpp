/*
 * Copies one level's cells between the level field and the store's single undo buffer, one
 * function for each direction. Both check the level and the buffer's size first, so a level out of
 * range throws before any cell is written.
 */
#include "editing/Undo.h"

#include "editing/LevelRange.h"

namespace brakkel {

void TakeUndoSnapshot(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    detail::requireLevelSized(store, store.undoBuffer);
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.undoBuffer(c, r) = store.levelField(c, base + r);
}

void RestoreUndo(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    detail::requireLevelSized(store, store.undoBuffer);
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.levelField(c, base + r) = store.undoBuffer(c, r);
}

} // namespace brakkel
