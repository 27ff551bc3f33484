#pragma once

#include "store/LevelStore.h"

#include <stdexcept>

namespace brakkel::detail {

// Whole-level operations address the level field without a check per cell, so the level
// number and the buffer sizes are checked once up front.
inline void requireLevel(const LevelStore& store, int level) {
    if (level < 1 || level > store.maxLevels())
        throw std::out_of_range("level out of range");
    if (store.levelField.columns() != store.columnCount)
        throw std::logic_error("level field does not match the grid");
}

inline void requireLevelSized(const LevelStore& store, const CellArray& buffer) {
    if (buffer.columns() != store.columnCount || buffer.height() != store.rowCount)
        throw std::logic_error("level buffer does not match the grid");
}

} // namespace brakkel::detail
