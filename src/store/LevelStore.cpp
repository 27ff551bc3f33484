#include "store/LevelStore.h"

#include "store/Memory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace brakkel {

namespace {
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

int32_t* allocateCells(std::size_t count) {
    // One cell at least, so that an empty array still owns memory to point at.
    auto* cells = static_cast<int32_t*>(std::calloc(count > 0 ? count : 1, sizeof(int32_t)));
    if (cells == nullptr)
        throw std::bad_alloc();
    // A large field is asked for huge pages before its first touch: a level of 100 x 100
    // cells spans its column stride over a hundred small pages, and the first touch of
    // tens of megabytes of small pages costs more than filling them. Under
    // AddressSanitizer the pages stay as they come, so that a fuzz run pays only for the
    // cells it writes.
    const std::size_t bytes = count * sizeof(int32_t);
    if (!kAddressSanitizer && bytes >= 2 * kHugePage) {
        const auto start = reinterpret_cast<uintptr_t>(cells);
        const uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
        const uintptr_t last = (start + bytes) / kHugePage * kHugePage;
        if (last > first) {
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
            // One call maps them all, where the kernel can (Linux 5.14 on): a load writes
            // every cell and would otherwise fault them in one by one.
            ::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
        }
    }
    return cells;
}
} // namespace

CellArray::CellArray(int columns, int height)
    : columns_(columns), height_(height), cells_(allocateCells(count())) {}

CellArray::CellArray(const CellArray& other)
    : columns_(other.columns_), height_(other.height_),
      cells_(other.cells_ ? allocateCells(count()) : nullptr) {
    if (cells_)
        std::memcpy(cells_.get(), other.cells_.get(), count() * sizeof(int32_t));
}

CellArray& CellArray::operator=(const CellArray& other) {
    if (this != &other)
        *this = CellArray(other);
    return *this;
}

bool CellArray::operator==(const CellArray& other) const {
    return columns_ == other.columns_ && height_ == other.height_ &&
           (count() == 0 ||
            std::memcmp(cells_.get(), other.cells_.get(), count() * sizeof(int32_t)) == 0);
}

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
