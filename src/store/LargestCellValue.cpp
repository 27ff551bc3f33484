/*
 * Scans the cells of the first maxLevels levels, column by column as they lie in memory, for the
 * largest value.
 */
#include "store/LargestCellValue.h"

#include <algorithm>
#include <stdexcept>

namespace brakkel {

int32_t LargestCellValue(const LevelStore& store, int maxLevels) {
    const CellArray& field = store.levelField;
    const int height = maxLevels * store.rowCount;
    if (maxLevels < 0 || store.columnCount > field.columns() || height > field.height())
        throw std::out_of_range("level field smaller than the levelset");
    // Starting at 0 makes 0 the answer for no levels or only negative cells.
    int32_t largest = 0;
    for (int column = 0; column < store.columnCount; ++column)
        for (int index = 0; index < height; ++index)
            largest = std::max(largest, field(column, index));
    return largest;
}

} // namespace brakkel
