/*
 * Copies one level's cells into the store's copy buffer and writes them back to one level or to
 * every level, either replacing cells or filling empty ones. Copying has to come first, since the
 * other functions read what it left in copyBuffer and copiedValues. The checks stand before the
 * loops, so a failed check leaves the cells as they were.
 */
#include "editing/Clipboard.h"

#include "editing/LevelRange.h"
#include "store/Convert.h"

namespace brakkel {

namespace {

void pasteCells(LevelStore& store, int level) {
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.levelField(c, base + r) = store.copyBuffer(c, r);
}

// Zero is the empty cell. Level cells 0 5 merged with copied cells 7 9 become 7 5, and merging the
// same buffer again changes nothing.
void mergeCells(LevelStore& store, int level) {
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r) {
            int32_t& cell = store.levelField(c, base + r);
            if (cell == 0)
                cell = store.copyBuffer(c, r);
        }
}

} // namespace

void CopyLevel(LevelStore& store, int level,
               const std::array<std::string, kValueCount>& valueTexts) {
    detail::requireLevel(store, level);
    detail::requireLevelSized(store, store.copyBuffer);
    const int base = store.levelBase(level);
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.copyBuffer(c, r) = store.levelField(c, base + r);
    store.copiedValues = valueTexts;
}

void PasteLevelCells(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    detail::requireLevelSized(store, store.copyBuffer);
    pasteCells(store, level);
}

void MergeLevel(LevelStore& store, int level) {
    detail::requireLevel(store, level);
    detail::requireLevelSized(store, store.copyBuffer);
    mergeCells(store, level);
}

void InsertToAllLevels(LevelStore& store) {
    detail::requireLevelSized(store, store.copyBuffer);
    // No single level needs checking here, as the loops run only over 1 to maxLevels.
    const int maxLevels = store.maxLevels();
    for (int level = 1; level <= maxLevels; ++level)
        pasteCells(store, level);
    // Converted at every use, as the menu command did: the first bad text stops it here.
    for (int level = 1; level <= maxLevels; ++level)
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = strToInt(store.copiedValues[k - 1]);
}

void MergeWithAllLevels(LevelStore& store) {
    detail::requireLevelSized(store, store.copyBuffer);
    const int maxLevels = store.maxLevels();
    for (int level = 1; level <= maxLevels; ++level)
        mergeCells(store, level);
}

} // namespace brakkel
