#include "store/LevelStore.h"

#include <stdexcept>

namespace brakkel {

int32_t& CellArray::at(int column, int index) {
    if (!contains(column, index))
        throw std::out_of_range("cell index out of range");
    return (*this)(column, index);
}

int32_t CellArray::at(int column, int index) const {
    if (!contains(column, index))
        throw std::out_of_range("cell index out of range");
    return (*this)(column, index);
}

namespace {
void checkLevel(int level) {
    if (level < 1 || level > kLevelLimit)
        throw std::out_of_range("level out of range");
}
} // namespace

int32_t& LevelStore::extraValue(int level, int k) {
    checkLevel(level);
    if (k < 1 || k > kValueCount)
        throw std::out_of_range("value number out of range");
    return extraValues[level - 1][k - 1];
}

int32_t LevelStore::extraValue(int level, int k) const {
    return const_cast<LevelStore*>(this)->extraValue(level, k);
}

std::string& LevelStore::levelName(int level) {
    checkLevel(level);
    return levelNames[level - 1];
}

const std::string& LevelStore::levelName(int level) const {
    checkLevel(level);
    return levelNames[level - 1];
}

LevelStore LevelStore::withGrid(int columns, int rows, int maxLevels) {
    LevelStore store;
    store.cellWidth = kDefaultCellSize;
    store.cellHeight = kDefaultCellSize;
    store.columnCount = columns;
    store.rowCount = rows;
    store.foregroundUnit = kDefaultForegroundUnit;
    store.resizeLevelArrays(maxLevels);
    return store;
}

void LevelStore::resizeLevelArrays(int maxLevels) {
    // Re-created, never grown in place: nothing of the old cells survives.
    levelField = CellArray();
    levelField = CellArray(columnCount, maxLevels * rowCount);
    copyBuffer = CellArray();
    copyBuffer = CellArray(columnCount, rowCount);
    undoBuffer = CellArray();
    undoBuffer = CellArray(columnCount, rowCount);
}

} // namespace brakkel
