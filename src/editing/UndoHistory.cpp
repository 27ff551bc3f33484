/*
 * Keeps the steps that undo and redo replay: cell steps in lists per level, and steps that move,
 * insert, delete, add or resize levels in lists shared by all levels. begin or beginCells opens a
 * cell operation, the caller writes to the store, and finish compares old values with present ones
 * and adds what differs. The record functions note level operations and renumber the cell steps
 * along with their levels. A running order number decides which kind of step goes next. Replaying
 * swaps a step's contents with the store's, so the same step then serves the other direction.
 */
#include "editing/UndoHistory.h"

#include "editing/LevelOrder.h"
#include "editing/LevelRange.h"

#include <algorithm>
#include <utility>

namespace brakkel {

namespace {

// Each column of a level lies contiguous in the level field.
const int32_t* levelColumn(const LevelStore& store, int column, int base) {
    // The field is stored column by column over all levels. With a field height of 600, column 2
    // and base 200, the column starts at 2 * 600 + 200 = 1400. The pointer is good only until the
    // field is swapped or resized.
    return store.levelField.raw().data() +
           static_cast<std::size_t>(column) * static_cast<std::size_t>(store.levelField.height()) +
           static_cast<std::size_t>(base);
}

} // namespace

std::size_t UndoHistory::Step::bytes() const {
    // Counts capacity, not size, because that is what the vectors hold on to. Replaying a step
    // swaps values in place and moves the vectors, so the figure added on recording is the one
    // taken off on dropping.
    return sizeof(Step) + cells.capacity() * sizeof(uint32_t) + values.capacity() * sizeof(int32_t);
}

void UndoHistory::begin(const LevelStore& store, int level) {
    // At most one operation is open: one still open becomes a step of its own before the next
    // begins.
    finish(store);
    detail::requireLevel(store, level);
    OpenOperation operation;
    operation.level = level;
    operation.columns = store.columnCount;
    operation.rows = store.rowCount;
    // The whole level is copied up front because the writes to come are not reported. Cell (c, r)
    // lands at index c * rows + r, the numbering the finished step uses too.
    operation.before.resize(static_cast<std::size_t>(store.columnCount) *
                            static_cast<std::size_t>(store.rowCount));
    const int base = store.levelBase(level);
    auto out = operation.before.begin();
    for (int c = 0; c < store.columnCount; ++c) {
        const int32_t* column = levelColumn(store, c, base);
        out = std::copy(column, column + store.rowCount, out);
    }
    copied_ += operation.before.size() * sizeof(int32_t);
    open_ = std::move(operation);
}

// The cheap way to open an operation: no cell is copied, so the caller must pass each cell to
// noteCell with its old value before writing it. A write that is not noted cannot be undone.
void UndoHistory::beginCells(const LevelStore& store, int level) {
    finish(store);
    detail::requireLevel(store, level);
    OpenOperation operation;
    operation.level = level;
    operation.columns = store.columnCount;
    operation.rows = store.rowCount;
    operation.listed = true;
    open_ = std::move(operation);
}

void UndoHistory::noteCell(int column, int row, int32_t before) {
    // After begin the full copy already holds every old value, and with nothing open there is no
    // step to add to, so the note is dropped.
    if (!open_ || !open_->listed)
        return;
    // The column fills the upper 32 bits and the row the lower, so sorting by key sorts by column,
    // then row. The same cell may be noted many times; finishListed keeps the first note.
    open_->noted.emplace_back(static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32 |
                                  static_cast<uint32_t>(row),
                              before);
    copied_ += sizeof(uint64_t) + sizeof(int32_t);
}

void UndoHistory::finish(const LevelStore& store) {
    if (!open_)
        return;
    // Moved into a local and closed before anything else, so that each early return leaves no
    // operation open and the clear() below cannot destroy the old values still being compared.
    OpenOperation operation = std::move(*open_);
    open_.reset();
    if (operation.listed) {
        finishListed(store, std::move(operation));
        return;
    }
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
    // An operation that changed nothing leaves no step, and the redo steps survive it.
    if (changed == 0)
        return;

    Step step;
    // A cell listed on its own costs its number and its value, a whole level one value per
    // cell: a stroke keeps its few cells, an erase or a fill keeps the old level as it is.
    const std::size_t cellCount = operation.before.size();
    // Listing costs 8 bytes a changed cell against 4 for each cell of the level, so it wins below
    // half. In a level of 100 cells, 49 changes list at 392 bytes against 400; 50 changes tie at
    // 400 and the whole level is kept.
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
        // cells stays empty here, and that is how step() recognises a whole level. A listed step
        // has at least one cell, so the two cannot be confused.
        step.values = std::move(operation.before);
    }
    // Steps of another grid number their cells differently, so the history is emptied before the
    // first step of the new grid goes in.
    if (columns_ != store.columnCount || rows_ != store.rowCount) {
        clear();
        columns_ = store.columnCount;
        rows_ = store.rowCount;
    }
    add(operation.level, std::move(step));
}

// The noted cells, each with the value it held before its first write; those that hold it
// again changed nothing. A step lists them when that is smaller than the whole level.
void UndoHistory::finishListed(const LevelStore& store, OpenOperation operation) {
    if (operation.noted.empty() || operation.columns != store.columnCount ||
        operation.rows != store.rowCount || operation.level > store.maxLevels())
        return;
    auto& noted = operation.noted;
    // The sort must be stable: notes of one cell stay in the order they were made, and unique then
    // keeps the earliest. A cell noted with 7 and later with 9 keeps 7, the value from before the
    // operation.
    std::stable_sort(noted.begin(), noted.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    noted.erase(std::unique(noted.begin(), noted.end(),
                            [](const auto& x, const auto& y) { return x.first == y.first; }),
                noted.end());
    const int rows = store.rowCount;
    const int base = store.levelBase(operation.level);
    const auto column = [](uint64_t key) { return static_cast<int>(key >> 32); };
    const auto row = [](uint64_t key) { return static_cast<int>(key & 0xffffffffu); };
    std::erase_if(noted, [&](const auto& entry) {
        return column(entry.first) >= store.columnCount || row(entry.first) >= rows ||
               store.levelField(column(entry.first), base + row(entry.first)) == entry.second;
    });
    if (noted.empty())
        return;

    Step step;
    const std::size_t cellCount =
        static_cast<std::size_t>(store.columnCount) * static_cast<std::size_t>(rows);
    if (noted.size() * (sizeof(uint32_t) + sizeof(int32_t)) < cellCount * sizeof(int32_t)) {
        step.cells.reserve(noted.size());
        step.values.reserve(noted.size());
        for (const auto& [key, before] : noted) {
            // The same numbering as in finish. With 20 rows, column 3 and row 5 give 65, and
            // step() gets them back as 65 / 20 = 3 and 65 % 20 = 5.
            step.cells.push_back(static_cast<uint32_t>(column(key) * rows + row(key)));
            step.values.push_back(before);
        }
    } else {
        // Most of the level changed: its old cells whole are the smaller step.
        step.values.resize(cellCount);
        // The old level is rebuilt from the present one: copy all cells as they are now, then put
        // the noted old values over them. This holds because a cell without a note was not
        // written.
        auto out = step.values.begin();
        for (int c = 0; c < store.columnCount; ++c) {
            const int32_t* now = levelColumn(store, c, base);
            out = std::copy(now, now + rows, out);
        }
        for (const auto& [key, before] : noted)
            step.values[static_cast<std::size_t>(column(key)) * rows + row(key)] = before;
        copied_ += cellCount * sizeof(int32_t);
    }
    if (columns_ != store.columnCount || rows_ != store.rowCount) {
        clear();
        columns_ = store.columnCount;
        rows_ = store.rowCount;
    }
    add(operation.level, std::move(step));
}

// The level steps are shared, so this can be true for a level that has no cell steps of its own.
bool UndoHistory::canUndo(int level) const {
    const auto found = levels_.find(level);
    return !levelsetUndo_.empty() || (found != levels_.end() && !found->second.undo.empty());
}

bool UndoHistory::canRedo(int level) const {
    const auto found = levels_.find(level);
    return !levelsetRedo_.empty() || (found != levels_.end() && !found->second.redo.empty());
}

bool UndoHistory::undo(LevelStore& store, int level) {
    return step(store, level, true);
}

bool UndoHistory::redo(LevelStore& store, int level) {
    return step(store, level, false);
}

// Takes one step back or forward as seen from the given level: its own cell steps compete with the
// shared level steps, while cell steps of other levels are left alone. Returns false when there
// was nothing to take.
bool UndoHistory::step(LevelStore& store, int level, bool back) {
    // An operation still open is finished first, so that undo takes back the latest writes and
    // redo sees that a new change has ended the way forward.
    finish(store);
    // levelAfterStep describes only the step taken here; after a cell step the mapping stays empty
    // and level numbers come back unchanged.
    lastMapping_.clear();
    if (!sameGrid(store)) {
        clear(); // steps of another grid can never be put back
        return false;
    }
    const auto found = levels_.find(level);
    const std::vector<Step>* own = nullptr;
    if (found != levels_.end())
        own = back ? &found->second.undo : &found->second.redo;
    // Say a level step has order 5 and a cell step order 8. Undo compares the backs and takes 8,
    // then 5. Both now wait in the redo lists, and redo takes the smaller, 5, first, so the
    // changes return in the order they were made.
    const std::vector<LevelsetStep>& levelset = back ? levelsetUndo_ : levelsetRedo_;
    if ((!own || own->empty()) && levelset.empty())
        return false;
    // Undo takes the newer step, redo the one undone last, which is the older one.
    if (!levelset.empty() && (!own || own->empty() ||
                              (back ? levelset.back().order > own->back().order
                                    : levelset.back().order < own->back().order))) {
        takeLevelsetStep(store, back);
        return true;
    }
    std::vector<Step>& from = back ? found->second.undo : found->second.redo;
    std::vector<Step>& to = back ? found->second.redo : found->second.undo;
    // Checked before the step leaves its list, so a throw for a bad level loses nothing.
    detail::requireLevel(store, level);

    Step taken = std::move(from.back());
    from.pop_back();
    const int rows = store.rowCount;
    const int base = store.levelBase(level);
    // Swapping leaves the replaced values in the step, which makes it the step for the way back.
    // Its size does not change, so bytes_ needs no correction when it changes lists.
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

// The order counter is not reset, so steps recorded later still get higher numbers than any
// before.
void UndoHistory::clear() {
    levels_.clear();
    levelsetUndo_.clear();
    levelsetRedo_.clear();
    open_.reset();
    bytes_ = 0;
}

// Level 0 stands for all levels. The redo steps of level operations go in either case, since they
// belong to no single level.
void UndoHistory::dropRedo(int level) {
    for (auto it = levels_.begin(); it != levels_.end();) {
        const int stepsLevel = it->first;
        // The iterator moves on before eraseIfEmpty may remove the entry it stood on; erasing from
        // a map leaves iterators to other entries valid.
        ++it;
        if (level == 0 || stepsLevel == level) {
            LevelSteps& steps = levels_.at(stepsLevel);
            forget(steps.redo, 0, steps.redo.size());
            eraseIfEmpty(stepsLevel);
        }
    }
    for (LevelsetStep& dropped : levelsetRedo_)
        bytes_ -= dropped.bytes();
    levelsetRedo_.clear();
}

// Counts cell steps in both directions; level operations are not included.
std::size_t UndoHistory::stepCount(int level) const {
    const auto found = levels_.find(level);
    return found == levels_.end() ? 0 : found->second.undo.size() + found->second.redo.size();
}

// An empty history fits any grid, so a change of grid matters only once steps are held.
bool UndoHistory::sameGrid(const LevelStore& store) const {
    return (levels_.empty() && levelsetUndo_.empty() && levelsetRedo_.empty()) ||
           (columns_ == store.columnCount && rows_ == store.rowCount);
}

void UndoHistory::add(int level, Step step) {
    // Redoing a resize would swap in a whole levelset from before this change, so that redo must
    // go first. Other level steps stay redoable.
    dropRedoThroughResize();
    step.order = nextOrder_++;
    LevelSteps& steps = levels_[level];
    forget(steps.redo, 0, steps.redo.size()); // a new change ends the way forward
    // Counted before the step is moved into the list, while its vectors still have their capacity.
    bytes_ += step.bytes();
    steps.undo.push_back(std::move(step));
    if (steps.undo.size() > limits_.stepsPerLevel)
        forget(steps.undo, 0, steps.undo.size() - limits_.stepsPerLevel);
    dropOldestBeyondLimits(level);
    // When the new step alone exceeds the total cap it has been dropped as well, and the level's
    // entry may now be empty.
    eraseIfEmpty(level);
}

// The total cap drops the oldest steps of all levels first, then the farthest redo steps of
// other levels; the step just recorded goes last, only when it alone is beyond the cap.
void UndoHistory::dropOldestBeyondLimits(int keepLevel) {
    // Each pass gives up one cell step, until the total fits or no candidate is left. Level steps
    // count toward the total but are not candidates here.
    while (bytes_ > limits_.totalBytes) {
        std::vector<Step>* oldest = nullptr;
        int oldestLevel = 0;
        for (auto& [level, steps] : levels_) {
            // Older undo steps of the level just changed compete like those of other levels; only
            // its last remaining step is held back for the final resort.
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
            // Nothing is left to give up, so the loop must end even though the total is still
            // above the cap.
            if (kept == levels_.end() || kept->second.undo.empty())
                break;
            oldest = &kept->second.undo;
            oldestLevel = keepLevel;
        }
        // Redo steps are kept next one last, so the farthest one is at the front too.
        forget(*oldest, 0, 1);
        // The map is changed only after the searches above are done. The entry of keepLevel is
        // left for add to remove.
        if (oldestLevel != keepLevel)
            eraseIfEmpty(oldestLevel);
    }
}

// The sizes are taken off before the erase destroys the steps. A count of 0 does nothing, so
// callers may pass an empty list.
void UndoHistory::forget(std::vector<Step>& steps, std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i)
        bytes_ -= steps[i].bytes();
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(first),
                steps.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// Entries without steps must not linger: sameGrid takes an empty map to mean that no cell steps
// bind the history to a grid.
void UndoHistory::eraseIfEmpty(int level) {
    const auto found = levels_.find(level);
    if (found != levels_.end() && found->second.undo.empty() && found->second.redo.empty())
        levels_.erase(found);
}

// ---- The level operations -------------------------------------------------------------

std::size_t UndoHistory::HeldLevel::bytes() const {
    // The cell steps held with the level are left out, because bytes_ counted them when they were
    // recorded and they stay counted while held.
    return cells.capacity() * sizeof(int32_t) + name.capacity();
}

// The levels' steps it keeps count where they were recorded, wherever they wait.
std::size_t UndoHistory::HeldLevelset::bytes() const {
    std::size_t total = sizeof(HeldLevelset) + levelset.field.raw().size() * sizeof(int32_t);
    for (const std::string& name : levelset.names)
        total += name.capacity();
    return total;
}

std::size_t UndoHistory::LevelsetStep::bytes() const {
    std::size_t total = sizeof(LevelsetStep);
    for (const LevelOperation& operation : operations)
        total += sizeof(LevelOperation) + operation.held.bytes() +
                 (operation.whole ? operation.whole->bytes() : 0);
    return total;
}

namespace {

using Values = std::array<int32_t, kValueCount>;

// Takes the level's cells, name and values out of the store, leaving its cells empty.
void takeLevel(LevelStore& store, int level, std::vector<int32_t>& cells, std::string& name,
               Values& values) {
    const int base = store.levelBase(level);
    cells.resize(static_cast<std::size_t>(store.columnCount) * store.rowCount);
    auto out = cells.begin();
    bool any = false;
    for (int c = 0; c < store.columnCount; ++c) {
        int32_t* column = &store.levelField(c, base);
        for (int r = 0; r < store.rowCount; ++r) {
            // Remembers whether the level held anything, while each cell is read and zeroed in one
            // go.
            any |= column[r] != 0;
            *out++ = std::exchange(column[r], 0);
        }
    }
    if (!any)
        cells.clear(); // an empty level keeps nothing
    name = std::exchange(store.levelName(level), {});
    // Levels are numbered from 1 and this array from 0. The values are copied, while name and
    // cells are emptied in the store.
    values = store.extraValues[static_cast<std::size_t>(level - 1)];
}

// The counterpart of takeLevel: empty cells mean a level of zeros; otherwise there must be one
// value for each cell, column by column.
void putLevel(LevelStore& store, int level, const std::vector<int32_t>& cells,
              const std::string& name, const Values& values) {
    const int base = store.levelBase(level);
    auto in = cells.begin();
    for (int c = 0; c < store.columnCount; ++c)
        for (int r = 0; r < store.rowCount; ++r)
            store.levelField(c, base + r) = cells.empty() ? 0 : *in++;
    store.levelName(level) = name;
    store.extraValues[static_cast<std::size_t>(level - 1)] = values;
}

} // namespace

// The steps of level `from` go with it to `to`; those in between shift as the levels do.
void UndoHistory::moveSteps(int from, int to) {
    // A new map is built because several keys change at once and renaming in place would overwrite
    // neighbours. Moving level 2 to 5 turns key 2 into 5 and keys 3, 4, 5 into 2, 3, 4.
    std::map<int, LevelSteps> moved;
    for (auto& [level, steps] : levels_)
        moved.emplace(currentAfterMove(level, from, to), std::move(steps));
    levels_ = std::move(moved);
}

// Carries out the operation and turns it into its own opposite, so applying it again takes it
// back. Levels, cell steps and lastMapping_ must change together in each case, or steps would be
// replayed on the wrong level.
void UndoHistory::apply(LevelStore& store, LevelOperation& operation) {
    using Kind = LevelOperation::Kind;
    HeldLevel& held = operation.held;
    // Exchanges a level's content and cell steps with the held ones. The old content is taken out
    // completely before the held one goes in, so a second call restores the first state.
    const auto swapHeld = [&](int level) {
        HeldLevel out;
        takeLevel(store, level, out.cells, out.name, out.values);
        putLevel(store, level, held.cells, held.name, held.values);
        const auto found = levels_.find(level);
        if (found != levels_.end()) {
            out.steps = std::move(found->second);
            levels_.erase(found);
        }
        if (held.steps)
            levels_[level] = std::move(*held.steps);
        held = std::move(out);
    };
    const int count = store.maxLevels();
    switch (operation.kind) {
    case Kind::Move:
        moveLevel(store, count, operation.a, operation.b);
        moveSteps(operation.a, operation.b);
        // Noted before a and b are swapped, since the mapping must tell the direction just taken.
        lastMapping_.push_back({Kind::Move, operation.a, operation.b});
        std::swap(operation.a, operation.b);
        break;
    case Kind::Insert:
        // The last level and the new one change places, then it moves up to a.
        swapHeld(operation.b);
        // With a = 2 and b = 6 the held level now sits at 6 and moves to 2, while levels 2 to 5
        // become 3 to 6. For level numbers this is a plain move, so it is noted as one.
        moveLevel(store, count, operation.b, operation.a);
        moveSteps(operation.b, operation.a);
        lastMapping_.push_back({Kind::Move, operation.b, operation.a});
        operation.kind = Kind::Delete;
        break;
    case Kind::Delete:
        // The exact reverse of the insert: the level goes to the end first, and only there changes
        // places with the held one. With a = 2 and b = 6, levels 3 to 6 become 2 to 5 and the
        // former last level returns at 6.
        moveLevel(store, count, operation.a, operation.b);
        moveSteps(operation.a, operation.b);
        swapHeld(operation.b);
        lastMapping_.push_back({Kind::Delete, operation.a, operation.b});
        operation.kind = Kind::Insert;
        break;
    case Kind::Grow:
        // The level must exist before content can be put into it, so the count grows first.
        // Growing from a = 5 to b = 6 leaves a shrink with a = 6 and b = 5.
        setLevelCount(store, operation.b);
        swapHeld(operation.b);
        lastMapping_.push_back({Kind::Grow, operation.b, operation.b});
        operation.kind = Kind::Shrink;
        std::swap(operation.a, operation.b);
        break;
    case Kind::Shrink:
        // The content is taken out before the count drops, or there would be nothing for a later
        // grow to bring back.
        swapHeld(operation.a);
        setLevelCount(store, operation.a - 1);
        lastMapping_.push_back({Kind::Shrink, operation.a, operation.a});
        operation.kind = Kind::Grow;
        std::swap(operation.a, operation.b);
        break;
    case Kind::Resize: {
        HeldLevelset& whole = *operation.whole;
        LevelsetBefore& other = whole.levelset;
        // The whole levelset changes places with the held one without copying cells, and the cell
        // steps of each grid travel with it. The kind stays Resize because the same swap leads
        // back.
        std::swap(store.levelField, other.field);
        std::swap(store.columnCount, other.columns);
        std::swap(store.rowCount, other.rows);
        std::swap(store.levelNames, other.names);
        std::swap(store.extraValues, other.values);
        std::swap(levels_, whole.steps);
        // The level clipboard goes along with the grid; the one-step buffer is not in use.
        store.copyBuffer =
            ResizedLevelBuffer(store.copyBuffer, store.columnCount, store.rowCount, whole.anchor);
        store.undoBuffer = CellArray(store.columnCount, store.rowCount);
        // The steps swapped in belong to the grid swapped in; without this, sameGrid would fail at
        // the next step and the history would be cleared.
        columns_ = store.columnCount;
        rows_ = store.rowCount;
        lastMapping_.push_back({Kind::Resize, store.maxLevels(), store.maxLevels()});
        break;
    }
    }
}

void UndoHistory::takeLevelsetStep(LevelStore& store, bool back) {
    std::vector<LevelsetStep>& from = back ? levelsetUndo_ : levelsetRedo_;
    std::vector<LevelsetStep>& to = back ? levelsetRedo_ : levelsetUndo_;
    LevelsetStep taken = std::move(from.back());
    from.pop_back();
    // Applying exchanges held content and so can change the step's size; it is taken off before
    // and added again after.
    bytes_ -= taken.bytes();
    // Operations are undone last to first and redone first to last. For a level added and then
    // inserted, undo deletes the inserted level before it shrinks the count, and redo grows the
    // count before it inserts.
    if (back)
        for (auto operation = taken.operations.rbegin(); operation != taken.operations.rend();
             ++operation)
            apply(store, *operation);
    else
        for (LevelOperation& operation : taken.operations)
            apply(store, operation);
    bytes_ += taken.bytes();
    to.push_back(std::move(taken));
}

// Follows a level number through the last undo or redo, in the order the operations were applied,
// so a caller can stay on the same level.
int UndoHistory::levelAfterStep(int level) const {
    using Kind = LevelOperation::Kind;
    for (const Mapping& mapping : lastMapping_) {
        switch (mapping.kind) {
        case Kind::Move:
            level = currentAfterMove(level, mapping.a, mapping.b);
            break;
        case Kind::Delete:
            level = currentAfterDelete(level, mapping.a);
            break;
        case Kind::Shrink:
            // If the level shown was the one removed, the new last level takes over: shrinking
            // away level 6 turns 6 into 5 and leaves 3 alone.
            level = std::min(level, mapping.a - 1);
            break;
        case Kind::Resize:
            level = std::min(level, mapping.a);
            break;
        default:
            break;
        }
    }
    return level;
}

void UndoHistory::addLevelsetStep(LevelOperation operation) {
    std::vector<LevelOperation> operations;
    // Pushed by hand because an operation owns its levelset through a unique_ptr, and an
    // initializer list would have to copy it.
    operations.push_back(std::move(operation));
    addLevelsetStep(std::move(operations));
}

// Takes the steps out of the map without touching bytes_: they are still kept, only inside a level
// operation.
std::optional<UndoHistory::LevelSteps> UndoHistory::takeLevelSteps(int level) {
    const auto found = levels_.find(level);
    if (found == levels_.end())
        return std::nullopt;
    LevelSteps steps = std::move(found->second);
    levels_.erase(found);
    return steps;
}

void UndoHistory::addLevelsetStep(std::vector<LevelOperation> operations) {
    // An operation still open is dropped without a step, since its old values may no longer match
    // the level under that number.
    open_.reset();
    LevelsetStep step;
    step.order = nextOrder_++;
    step.operations = std::move(operations);
    for (LevelsetStep& dropped : levelsetRedo_)
        bytes_ -= dropped.bytes();
    levelsetRedo_.clear();
    bytes_ += step.bytes();
    levelsetUndo_.push_back(std::move(step));
    if (levelsetUndo_.size() > limits_.stepsPerLevel) {
        bytes_ -= levelsetUndo_.front().bytes();
        levelsetUndo_.erase(levelsetUndo_.begin());
    }
}

// Redoing a resize puts back the levelset as it was after it: a change made since it was undone
// would be lost. So the resize nearest in the way forward goes, with every step beyond it.
void UndoHistory::dropRedoThroughResize() {
    // The next redo step is at the back, so the search starts there and stops at the nearest
    // resize. With four steps and a resize at index 2, steps 0 to 2 go and step 3 stays.
    for (std::size_t i = levelsetRedo_.size(); i-- > 0;) {
        const auto& operations = levelsetRedo_[i].operations;
        if (std::none_of(operations.begin(), operations.end(), [](const LevelOperation& operation) {
                return operation.whole != nullptr;
            }))
            continue;
        for (std::size_t j = 0; j <= i; ++j) {
            bytes_ -= levelsetRedo_[j].bytes();
            for (const LevelOperation& operation : levelsetRedo_[j].operations) {
                // LevelsetStep::bytes leaves out the cell steps held inside, but here they are
                // lost with it, so their bytes are taken off separately.
                if (operation.whole)
                    bytes_ -= stepBytes(operation.whole->steps);
                if (operation.held.steps)
                    for (const std::vector<Step>* steps :
                         {&operation.held.steps->undo, &operation.held.steps->redo})
                        for (const Step& held : *steps)
                            bytes_ -= held.bytes();
            }
        }
        levelsetRedo_.erase(levelsetRedo_.begin(),
                            levelsetRedo_.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return;
    }
}

std::size_t UndoHistory::stepBytes(const std::map<int, LevelSteps>& levels) const {
    std::size_t total = 0;
    for (const auto& [level, steps] : levels)
        for (const std::vector<Step>* list : {&steps.undo, &steps.redo})
            for (const Step& step : *list)
                total += step.bytes();
    return total;
}

void UndoHistory::recordResize(LevelsetBefore before, ResizeAnchor anchor,
                               const LevelStore& store) {
    // A resize has no use for a and b; apply works from the held levelset alone.
    LevelOperation resize{LevelOperation::Kind::Resize, 0, 0, {}, {}};
    resize.whole = std::make_unique<HeldLevelset>();
    copied_ += before.field.raw().size() * sizeof(int32_t);
    resize.whole->levelset = std::move(before);
    resize.whole->anchor = anchor;
    // The steps so far are steps of the old grid.
    resize.whole->steps = std::move(levels_);
    // A map that was moved from is in an unspecified state, so it is emptied explicitly before new
    // steps go in.
    levels_.clear();
    columns_ = store.columnCount;
    rows_ = store.rowCount;
    std::vector<LevelOperation> operations;
    operations.push_back(std::move(resize));
    addLevelsetStep(std::move(operations));
}

void UndoHistory::recordMove(int from, int to) {
    if (from == to)
        return;
    LevelOperation move{LevelOperation::Kind::Move, from, to, {}, {}};
    // The steps follow the move as it was made, from 2 to 5 for example, while the operation is
    // stored as 5 to 2.
    moveSteps(from, to);
    std::swap(move.a, move.b); // the way back
    // Taken back first: a step is kept in the direction that undoes it.
    addLevelsetStep(std::move(move));
}

void UndoHistory::recordInsert(int at, int maxLevels, const Values& lastValues) {
    // Undone as a delete of the new level at `at`, the old last level coming back.
    LevelOperation insert{LevelOperation::Kind::Delete, at, maxLevels, {}, {}};
    // Only the values of the old last level are kept. Its cells and name stay empty in the held
    // level, so undo brings it back without either.
    insert.held.values = lastValues;
    // This must come before moveSteps, which would otherwise hand the steps of the old last level
    // to the new level at `at`.
    insert.held.steps = takeLevelSteps(maxLevels);
    moveSteps(maxLevels, at);
    addLevelsetStep(std::move(insert));
}

void UndoHistory::recordAdd(int maxLevels, const std::string& formerName,
                            const Values& formerValues) {
    // maxLevels is the count before the add. From 5 levels, the step is a shrink with a = 6 and b
    // = 5.
    LevelOperation add{LevelOperation::Kind::Shrink, maxLevels + 1, maxLevels, {}, {}};
    add.held.name = formerName;
    add.held.values = formerValues;
    copied_ += formerName.size();
    addLevelsetStep(std::move(add));
}

void UndoHistory::recordAddAndInsert(int at, int maxLevels, const std::string& formerName,
                                     const Values& formerValues, const Values& startValues) {
    const int count = maxLevels + 1;
    LevelOperation add{LevelOperation::Kind::Shrink, count, maxLevels, {}, {}};
    add.held.name = formerName;
    add.held.values = formerValues;
    // The insert took the new empty last level, which had the start values.
    moveSteps(count, at);
    LevelOperation insert{LevelOperation::Kind::Delete, at, count, {}, {}};
    insert.held.values = startValues;
    std::vector<LevelOperation> operations;
    // The add goes in first because it happened first; takeLevelsetStep relies on that order.
    operations.push_back(std::move(add));
    operations.push_back(std::move(insert));
    addLevelsetStep(std::move(operations));
}

void UndoHistory::recordDelete(int at, int maxLevels, std::vector<int32_t> cells, std::string name,
                               const Values& values) {
    LevelOperation removal{LevelOperation::Kind::Insert, at, maxLevels, {}, {}};
    copied_ += cells.size() * sizeof(int32_t) + name.size();
    removal.held.cells = std::move(cells);
    removal.held.name = std::move(name);
    removal.held.values = values;
    // The deleted level's steps are set aside before the renumbering. Deleting level 3 of 6 holds
    // the steps of 3 and shifts those of 4 to 6 down to 3 to 5; undo puts the held ones back with
    // the level.
    removal.held.steps = takeLevelSteps(at);
    moveSteps(at, maxLevels);
    addLevelsetStep(std::move(removal));
}

} // namespace brakkel
