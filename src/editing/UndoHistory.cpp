#include "editing/UndoHistory.h"

#include "editing/LevelRange.h"

#include <algorithm>
#include <utility>

namespace brakkel {

namespace {

// Each column of a level lies contiguous in the level field.
const int32_t* levelColumn(const LevelStore& store, int column, int base) {
    return store.levelField.raw().data() +
           static_cast<std::size_t>(column) * static_cast<std::size_t>(store.levelField.height()) +
           static_cast<std::size_t>(base);
}

} // namespace

std::size_t UndoHistory::Step::bytes() const {
    return sizeof(Step) + cells.capacity() * sizeof(uint32_t) + values.capacity() * sizeof(int32_t);
}

void UndoHistory::begin(const LevelStore& store, int level) {
    finish(store);
    detail::requireLevel(store, level);
    OpenOperation operation;
    operation.level = level;
    operation.columns = store.columnCount;
    operation.rows = store.rowCount;
    operation.before.resize(static_cast<std::size_t>(store.columnCount) *
                            static_cast<std::size_t>(store.rowCount));
    const int base = store.levelBase(level);
    auto out = operation.before.begin();
    for (int c = 0; c < store.columnCount; ++c) {
        const int32_t* column = levelColumn(store, c, base);
        out = std::copy(column, column + store.rowCount, out);
    }
    open_ = std::move(operation);
}

void UndoHistory::finish(const LevelStore& store) {
    if (!open_)
        return;
    OpenOperation operation = std::move(*open_);
    open_.reset();
    // A grid or level count that changed under the operation leaves nothing to compare.
    if (operation.columns != store.columnCount || operation.rows != store.rowCount ||
        operation.level > store.maxLevels())
        return;

    const int rows = operation.rows;
    const int base = store.levelBase(operation.level);
    std::size_t changed = 0;
    for (int c = 0; c < operation.columns; ++c) {
        const int32_t* now = levelColumn(store, c, base);
        const int32_t* before = &operation.before[static_cast<std::size_t>(c) * rows];
        for (int r = 0; r < rows; ++r)
            changed += now[r] != before[r];
    }
    if (changed == 0)
        return;

    Step step;
    // A cell listed on its own costs its number and its value, a whole level one value per
    // cell: a stroke keeps its few cells, an erase or a fill keeps the old level as it is.
    const std::size_t cellCount = operation.before.size();
    if (changed * (sizeof(uint32_t) + sizeof(int32_t)) < cellCount * sizeof(int32_t)) {
        step.cells.reserve(changed);
        step.values.reserve(changed);
        for (int c = 0; c < operation.columns; ++c) {
            const int32_t* now = levelColumn(store, c, base);
            for (int r = 0; r < rows; ++r) {
                const std::size_t index = static_cast<std::size_t>(c) * rows + r;
                if (now[r] != operation.before[index]) {
                    step.cells.push_back(static_cast<uint32_t>(index));
                    step.values.push_back(operation.before[index]);
                }
            }
        }
    } else {
        step.values = std::move(operation.before);
    }
    if (columns_ != store.columnCount || rows_ != store.rowCount) {
        clear();
        columns_ = store.columnCount;
        rows_ = store.rowCount;
    }
    add(operation.level, std::move(step));
}

bool UndoHistory::canUndo(int level) const {
    const auto found = levels_.find(level);
    return found != levels_.end() && !found->second.undo.empty();
}

bool UndoHistory::canRedo(int level) const {
    const auto found = levels_.find(level);
    return found != levels_.end() && !found->second.redo.empty();
}

bool UndoHistory::undo(LevelStore& store, int level) {
    return step(store, level, true);
}

bool UndoHistory::redo(LevelStore& store, int level) {
    return step(store, level, false);
}

bool UndoHistory::step(LevelStore& store, int level, bool back) {
    finish(store);
    if (!sameGrid(store)) {
        clear(); // steps of another grid can never be put back
        return false;
    }
    const auto found = levels_.find(level);
    if (found == levels_.end())
        return false;
    std::vector<Step>& from = back ? found->second.undo : found->second.redo;
    std::vector<Step>& to = back ? found->second.redo : found->second.undo;
    if (from.empty())
        return false;
    detail::requireLevel(store, level);

    Step taken = std::move(from.back());
    from.pop_back();
    const int rows = store.rowCount;
    const int base = store.levelBase(level);
    if (taken.cells.empty()) {
        auto value = taken.values.begin();
        for (int c = 0; c < store.columnCount; ++c)
            for (int r = 0; r < rows; ++r)
                std::swap(store.levelField(c, base + r), *value++);
    } else {
        for (std::size_t i = 0; i < taken.cells.size(); ++i) {
            const int c = static_cast<int>(taken.cells[i]) / rows;
            const int r = static_cast<int>(taken.cells[i]) % rows;
            std::swap(store.levelField(c, base + r), taken.values[i]);
        }
    }
    to.push_back(std::move(taken));
    return true;
}

void UndoHistory::clear() {
    levels_.clear();
    open_.reset();
    bytes_ = 0;
}

std::size_t UndoHistory::stepCount(int level) const {
    const auto found = levels_.find(level);
    return found == levels_.end() ? 0 : found->second.undo.size() + found->second.redo.size();
}

bool UndoHistory::sameGrid(const LevelStore& store) const {
    return levels_.empty() || (columns_ == store.columnCount && rows_ == store.rowCount);
}

void UndoHistory::add(int level, Step step) {
    step.order = nextOrder_++;
    LevelSteps& steps = levels_[level];
    forget(steps.redo, 0, steps.redo.size()); // a new change ends the way forward
    bytes_ += step.bytes();
    steps.undo.push_back(std::move(step));
    if (steps.undo.size() > limits_.stepsPerLevel)
        forget(steps.undo, 0, steps.undo.size() - limits_.stepsPerLevel);
    dropOldestBeyondLimits(level);
    eraseIfEmpty(level);
}

// The total cap drops the oldest steps of all levels first, then the farthest redo steps of
// other levels; the step just recorded goes last, only when it alone is beyond the cap.
void UndoHistory::dropOldestBeyondLimits(int keepLevel) {
    while (bytes_ > limits_.totalBytes) {
        std::vector<Step>* oldest = nullptr;
        int oldestLevel = 0;
        for (auto& [level, steps] : levels_) {
            const bool onlyTheNewStep = level == keepLevel && steps.undo.size() == 1;
            if (steps.undo.empty() || onlyTheNewStep)
                continue;
            if (!oldest || steps.undo.front().order < oldest->front().order) {
                oldest = &steps.undo;
                oldestLevel = level;
            }
        }
        if (!oldest)
            for (auto& [level, steps] : levels_)
                if (level != keepLevel && !steps.redo.empty() &&
                    (!oldest || steps.redo.front().order < oldest->front().order)) {
                    oldest = &steps.redo;
                    oldestLevel = level;
                }
        if (!oldest) {
            const auto kept = levels_.find(keepLevel);
            if (kept == levels_.end() || kept->second.undo.empty())
                break;
            oldest = &kept->second.undo;
            oldestLevel = keepLevel;
        }
        // Redo steps are kept next one last, so the farthest one is at the front too.
        forget(*oldest, 0, 1);
        if (oldestLevel != keepLevel)
            eraseIfEmpty(oldestLevel);
    }
}

void UndoHistory::forget(std::vector<Step>& steps, std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i)
        bytes_ -= steps[i].bytes();
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(first),
                steps.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void UndoHistory::eraseIfEmpty(int level) {
    const auto found = levels_.find(level);
    if (found != levels_.end() && found->second.undo.empty() && found->second.redo.empty())
        levels_.erase(found);
}

} // namespace brakkel
