/*
 * Carries out changes to the level set, tells the change tracker what was touched and keeps them
 * undoable. Cell edits run through beforeChange, which opens the undo record the kind calls for,
 * then the write, then afterChange, which closes it. A gesture spreads that over many calls, and
 * most other operations close an open gesture first. Undo has two modes, a single snapshot or a
 * history. Item edits keep step lists of their own in both modes, tied to the change counter so
 * that a step is offered only while it is the newest change.
 */
#include "editing/LevelsetEditor.h"

#include "editing/LevelRange.h"
#include "editing/Undo.h"

#include <map>
#include <optional>
#include <utility>

namespace brakkel {

namespace {

// What a kind of change does to the one-step undo's item.
enum class OneStep { Snapshot, Keep, Disable };
// And to the history.
enum class HistoryRule { Step, None, Clear };

} // namespace

// How one kind of change is treated in each of the two undo modes; beforeChange reads only the
// half that belongs to the mode in use.
struct LevelsetEditor::Rule {
    OneStep oneStep;
    HistoryRule history;
};

// Keep leaves the earlier snapshot and the state of its undo item as they are. Clear and Disable
// belong to changes across levels, which neither a one-level snapshot nor a one-level step could
// take back.
const LevelsetEditor::Rule& LevelsetEditor::ruleOf(EditKind kind) {
    static const Rule stroke{OneStep::Snapshot, HistoryRule::Step};
    static const Rule keptStep{OneStep::Keep, HistoryRule::Step};
    static const Rule noUndo{OneStep::Keep, HistoryRule::None};
    static const Rule everything{OneStep::Disable, HistoryRule::Clear};
    switch (kind) {
    case EditKind::Stroke:
    case EditKind::Tool:
    case EditKind::EraseLevel:
    case EditKind::FillLevel:
        return stroke;
    case EditKind::PasteLevel:
    case EditKind::ShiftLevel:
    case EditKind::SingleLevel:
        return keptStep;
    case EditKind::LevelValues:
        return noUndo;
    case EditKind::AllLevels:
    case EditKind::NewLevelset:
        return everything;
    }
    return noUndo;
}

LevelsetEditor::LevelsetEditor(LevelStore& store, LevelsetChanges& changes,
                               OneStepUndoItem& oneStep, UndoHistory::Limits limits)
    : store_(store), changes_(changes), oneStep_(oneStep), history_(limits) {}

// The open gesture is closed while the old mode still applies. All steps are then dropped,
// whichever way the switch goes, because neither mode can take over the other's records.
void LevelsetEditor::setHistoryOn(bool on) {
    endGesture();
    itemsSteps_.clear();
    itemsRedo_.clear();
    historyOn_ = on;
    history_.clear();
    oneStep_.setEnabled(false);
}

bool LevelsetEditor::canUndo(int level) const {
    if (itemsUndoable(level))
        return true;
    if (!historyOn_)
        return oneStep_.enabled();
    // A gesture under way will be a step unless it changes nothing: the item is enabled at
    // its press, as the one-step undo's is.
    return history_.canUndo(level) || (gestureOpen() && gestureLevel_ == level);
}

bool LevelsetEditor::canRedo(int level) const {
    return itemsRedoable(level) || (historyOn_ && history_.canRedo(level));
}

void LevelsetEditor::levelLeft() {
    endGesture();
    // Undo restores the snapshot into whichever level it is handed, so the item goes off before
    // another level can be current.
    oneStep_.setEnabled(false);
}

void LevelsetEditor::takeSnapshot(int level) {
    // Tells undo to restore the snapshot again instead of looking for an items step.
    oneStepIsItems_ = false;
    TakeUndoSnapshot(store_, level);
    snapshotBytes_ += static_cast<std::size_t>(store_.columnCount) *
                      static_cast<std::size_t>(store_.rowCount) * sizeof(int32_t);
}

// Opens what the change needs for undo. listed: the change comes as a list of cells, so the
// history notes them one by one; otherwise it remembers the whole level.
void LevelsetEditor::beforeChange(int level, EditKind kind, bool listed) {
    // An open gesture must become its own step before a new one is opened, or the two would run
    // together.
    endGesture();
    const Rule& rule = ruleOf(kind);
    if (!historyOn_) {
        if (rule.oneStep == OneStep::Snapshot) {
            takeSnapshot(level);
            oneStep_.setEnabled(true);
        } else if (rule.oneStep == OneStep::Disable) {
            oneStep_.setEnabled(false);
        }
        return;
    }
    if (rule.history == HistoryRule::Step) {
        if (listed)
            history_.beginCells(store_, level);
        else
            history_.begin(store_, level);
    } else if (rule.history == HistoryRule::Clear) {
        history_.clear();
    }
    // Items steps address levels by number and cells by position, which may mean something else
    // after such a change.
    if (rule.history == HistoryRule::Clear) {
        itemsSteps_.clear();
        itemsRedo_.clear();
    }
}

// Runs after failed writes as well as good ones, so that a step opened by beforeChange is not left
// open for the next change.
void LevelsetEditor::afterChange() {
    try {
        history_.finish(store_);
    } catch (const std::exception&) {
        // Out of memory for the step: the change stays and only its step is lost.
        history_.abandon();
    }
}

bool LevelsetEditor::write(int level, std::span<const CellChange> changes, ChangedArea& area) {
    detail::requireLevel(store_, level);
    const int base = store_.levelBase(level);
    // The bounds start inside out, so the first changed cell sets all four. Changes at (3,4) and
    // (5,2) give left 3, top 2, right 5, bottom 4 and so the area {3, 2, 3, 3}; right still at -1
    // means that no cell changed.
    int left = store_.columnCount, top = store_.rowCount, right = -1, bottom = -1;
    for (const CellChange& change : changes) {
        const Cell& cell = change.cell;
        if (cell.column < 0 || cell.row < 0 || cell.column >= store_.columnCount ||
            cell.row >= store_.rowCount)
            continue;
        int32_t& value = store_.levelField(cell.column, base + cell.row);
        // Cells that already hold the value are neither noted nor counted, so they widen no area
        // and cause no report.
        if (value == change.value)
            continue;
        // Must come before the assignment: value is a reference into the field, and the history
        // needs the old content.
        history_.noteCell(cell.column, cell.row, value);
        value = change.value;
        left = std::min(left, cell.column);
        right = std::max(right, cell.column);
        top = std::min(top, cell.row);
        bottom = std::max(bottom, cell.row);
    }
    if (right < 0)
        return false;
    area = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

void LevelsetEditor::beginGesture(int level, EditKind kind) {
    detail::requireLevel(store_, level);
    // gestureLevel_ is set only afterwards, because beforeChange ends any open gesture and would
    // otherwise close the one being started.
    beforeChange(level, kind, true);
    gestureLevel_ = level;
    gestureArea_ = {};
}

bool LevelsetEditor::gestureCells(std::span<const CellChange> changes) {
    // Cells that arrive after the gesture was ended, for example by an undo in the middle of a
    // drag, are ignored.
    if (!gestureOpen())
        return false;
    ChangedArea area;
    if (!write(gestureLevel_, changes, area))
        return false;
    gestureArea_ = gestureArea_.united(area);
    // Reports just this batch's area; gestureArea_ gathers the whole gesture's.
    changes_.levelChanged(gestureLevel_, area);
    return true;
}

// Does nothing without an open gesture, so callers need not ask first. It can be noexcept because
// afterChange catches the standard exceptions thrown while the step is closed.
void LevelsetEditor::endGesture() noexcept {
    if (!gestureOpen())
        return;
    gestureLevel_ = 0;
    afterChange();
}

bool LevelsetEditor::editCells(int level, EditKind kind, std::span<const CellChange> changes) {
    detail::requireLevel(store_, level);
    beforeChange(level, kind, true);
    ChangedArea area;
    bool changed = false;
    try {
        changed = write(level, changes, area);
    } catch (...) {
        // Cells written before the failure stay written, so their step is closed in the normal way
        // and not thrown away.
        afterChange();
        throw;
    }
    afterChange();
    if (changed)
        changes_.levelChanged(level, area);
    return changed;
}

void LevelsetEditor::editLevel(int level, EditKind kind,
                               const std::function<void(LevelStore&, int)>& writeLevel) {
    detail::requireLevel(store_, level);
    // The callback writes straight into the store where single cells cannot be noted, so the
    // history remembers the whole level.
    beforeChange(level, kind, false);
    try {
        writeLevel(store_, level);
    } catch (...) {
        afterChange();
        // The callback may have written part of the level before it threw, so the level is
        // reported as changed all the same.
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
        throw;
    }
    afterChange();
    changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
}

void LevelsetEditor::setLevelName(int level, std::string name) {
    std::string& stored = store_.levelName(level);
    if (stored == name)
        return;
    stored = std::move(name);
    // The empty area says that the level changed but none of its cells did. No undo step is made
    // for a name set this way.
    changes_.levelChanged(level, ChangedArea{});
}

// Covers first..last inclusive and opens no undo step. Unlike setLevelName, it reports even when
// the values were already the same.
void LevelsetEditor::setValue(int first, int last, int k, int32_t value) {
    for (int level = first; level <= last; ++level)
        store_.extraValue(level, k) = value;
    // Many levels, but no cell of any.
    changes_.levelChanged(first == last ? first : kAllLevels, ChangedArea{});
}

void LevelsetEditor::editAllLevels(EditKind kind,
                                   const std::function<void(LevelStore&)>& writeAll) {
    // Meant for kinds whose rule is Clear: the level number is then unused and no step is opened,
    // which is why no afterChange follows.
    beforeChange(1, kind, false);
    try {
        writeAll(store_);
    } catch (...) {
        changes_.allLevelsChanged();
        throw;
    }
    changes_.allLevelsChanged();
}

void LevelsetEditor::levelsetStepDone() {
    changes_.allLevelsChanged();
}

void LevelsetEditor::moveLevel(int maxLevels, int from, int to) {
    endGesture();
    // The qualifier is needed because the member of the same name hides the free function. It
    // throws on a bad level number before the history records anything.
    brakkel::moveLevel(store_, maxLevels, from, to);
    if (historyOn_)
        history_.recordMove(from, to);
    levelsetStepDone();
}

bool LevelsetEditor::insertEmptyLevel(int maxLevels, int at, const LevelValues& values) {
    endGesture();
    // The insert overwrites the last level's values, so they are kept for undo; its cells and name
    // are empty whenever the insert goes through.
    const LevelValues lastValues = store_.extraValues[static_cast<std::size_t>(maxLevels - 1)];
    if (!brakkel::insertEmptyLevel(store_, maxLevels, at, values))
        return false;
    if (historyOn_)
        history_.recordInsert(at, maxLevels, lastValues);
    levelsetStepDone();
    return true;
}

int LevelsetEditor::addAndInsertEmptyLevel(int maxLevels, int at, const LevelValues& values) {
    endGesture();
    // Checked before the field grows, since a throw from the later insert would leave the added
    // level behind.
    if (at < 1 || at > maxLevels)
        throw std::out_of_range("level " + std::to_string(at) + " outside 1.." +
                                std::to_string(maxLevels));
    // The slot just past the last level may still hold a name and values; adding the level
    // overwrites them, so undo needs them back.
    const std::string formerName = store_.levelName(maxLevels + 1);
    const LevelValues formerValues = store_.extraValues[static_cast<std::size_t>(maxLevels)];
    const int count = brakkel::addLevelAtEnd(store_, maxLevels, values);
    // Cannot be refused, as the level just added at the end is empty. With 5 levels and at = 2,
    // level 6 moves to 2 and the old 2..5 become 3..6.
    brakkel::insertEmptyLevel(store_, count, at, values);
    if (historyOn_)
        history_.recordAddAndInsert(at, maxLevels, formerName, formerValues, values);
    levelsetStepDone();
    return count;
}

int LevelsetEditor::addLevelAtEnd(int maxLevels, const LevelValues& values) {
    endGesture();
    // Checked here as well as in the free function, because the slot after the last level is read
    // before that call.
    if (maxLevels >= kLevelLimit)
        throw std::out_of_range("cannot add a level to " + std::to_string(maxLevels) + " levels");
    const std::string formerName = store_.levelName(maxLevels + 1);
    const LevelValues formerValues = store_.extraValues[static_cast<std::size_t>(maxLevels)];
    const int count = brakkel::addLevelAtEnd(store_, maxLevels, values);
    if (historyOn_)
        history_.recordAdd(maxLevels, formerName, formerValues);
    levelsetStepDone();
    return count;
}

void LevelsetEditor::deleteLevel(int maxLevels, int at, const LevelValues& values) {
    endGesture();
    std::vector<int32_t> cells;
    std::string name;
    LevelValues removedValues{};
    // Copies only when the numbers are in range. Otherwise nothing is read, and the free function
    // throws before recordDelete is reached.
    if (historyOn_ && at >= 1 && at <= maxLevels && at <= store_.maxLevels()) {
        cells.reserve(static_cast<std::size_t>(store_.columnCount) * store_.rowCount);
        // Column after column, unlike the row order of a CellBlock; whatever puts these cells back
        // must use the same order.
        for (int c = 0; c < store_.columnCount; ++c)
            for (int r = 0; r < store_.rowCount; ++r)
                cells.push_back(store_.cell(at, c, r));
        name = store_.levelName(at);
        removedValues = store_.extraValues[static_cast<std::size_t>(at - 1)];
    }
    brakkel::deleteLevel(store_, maxLevels, at, values);
    if (historyOn_)
        history_.recordDelete(at, maxLevels, std::move(cells), std::move(name), removedValues);
    levelsetStepDone();
}

namespace {
// How many items steps are kept for undo; older ones are forgotten.
constexpr std::size_t kItemsSteps = 100;
} // namespace

// The same place as the item, but with the content the store holds now; editItems collects these
// as the way back.
ItemChange LevelsetEditor::current(const ItemChange& item) const {
    ItemChange now = item;
    switch (item.place) {
    case ItemChange::Place::Name:
        now.name = store_.levelName(item.level);
        break;
    case ItemChange::Place::Value:
        now.number = store_.extraValue(item.level, item.value);
        break;
    case ItemChange::Place::Cell:
        now.number = store_.cell(item.level, item.column, item.row);
        break;
    }
    return now;
}

// Writes the items and reports each level they changed once: its cells' rectangle, or an
// empty area for a name or a value.
void LevelsetEditor::writeItems(std::span<const ItemChange> items) {
    std::map<int, std::optional<ChangedArea>> changed; // level: the cells' area, if any
    for (const ItemChange& item : items) {
        switch (item.place) {
        case ItemChange::Place::Name: {
            std::string& name = store_.levelName(item.level);
            if (name == item.name)
                continue;
            name = item.name;
            // Creates the map entry without an area, which marks the level as changed; an area
            // already gathered from its cells is left alone.
            changed[item.level];
            break;
        }
        case ItemChange::Place::Value: {
            int32_t& value = store_.extraValue(item.level, item.value);
            if (value == item.number)
                continue;
            value = item.number;
            changed[item.level];
            break;
        }
        case ItemChange::Place::Cell: {
            int32_t& cell = store_.cell(item.level, item.column, item.row);
            if (cell == item.number)
                continue;
            cell = item.number;
            const ChangedArea area{item.column, item.row, 1, 1};
            std::optional<ChangedArea>& levelArea = changed[item.level];
            levelArea = levelArea ? levelArea->united(area) : area;
            break;
        }
        }
    }
    for (const auto& [level, area] : changed)
        changes_.levelChanged(level, area.value_or(ChangedArea{}));
}

uint64_t LevelsetEditor::editItems(std::span<const ItemChange> items) {
    endGesture();
    std::vector<ItemChange> kept;
    kept.reserve(items.size());
    for (const ItemChange& item : items) {
        // Every level number is checked before the first write, so a bad one throws with no item
        // applied. Values and cells out of range are merely skipped.
        detail::requireLevel(store_, item.level);
        if (item.place == ItemChange::Place::Value && (item.value < 1 || item.value > kValueCount))
            continue;
        if (item.place == ItemChange::Place::Cell &&
            (item.column < 0 || item.row < 0 || item.column >= store_.columnCount ||
             item.row >= store_.rowCount))
            continue;
        kept.push_back(item);
    }
    ItemsStep step;
    step.id = nextItemsId_++;
    // The counter readings around the write show later whether another change came between two
    // steps.
    step.countBefore = changes_.counter();
    step.before.reserve(kept.size());
    for (const ItemChange& item : kept) {
        // All former contents are read before anything is written, so an item listed twice records
        // the same former content both times.
        step.before.push_back(current(item));
        // Holds the level the items share, or 0 for several. Levels 3, 3, 5, 5 give 3, 3, 0, 0: as
        // real levels start at 1, a 0 never matches again.
        step.level = step.before.size() == 1 || step.level == item.level ? item.level : 0;
    }
    if (kept.empty())
        step.level = 0;
    writeItems(kept);
    step.countAfter = changes_.counter();
    step.after = std::move(kept);
    // A new change ends the way forward.
    itemsRedo_.clear();
    if (historyOn_)
        history_.dropRedo(step.level);
    if (itemsSteps_.size() >= kItemsSteps)
        itemsSteps_.erase(itemsSteps_.begin());
    itemsSteps_.push_back(std::move(step));
    if (!historyOn_) {
        oneStep_.setEnabled(true);
        // The item now stands for this step, not for the snapshot, which may be of another
        // level.
        oneStepIsItems_ = true;
    }
    return itemsSteps_.back().id;
}

bool LevelsetEditor::itemsUndoable(int level) const {
    if (itemsSteps_.empty() || gestureOpen())
        return false;
    const ItemsStep& step = itemsSteps_.back();
    // The counter has moved on since the step, so undoing it now could overwrite a newer change.
    if (step.countAfter != changes_.counter())
        return false;
    // With one-step undo the level is not compared; whether the item is enabled decides alone.
    if (!historyOn_)
        return oneStep_.enabled();
    return step.level == 0 || step.level == level;
}

bool LevelsetEditor::itemsRedoable(int level) const {
    if (!historyOn_ || itemsRedo_.empty() || gestureOpen())
        return false;
    const ItemsStep& step = itemsRedo_.back();
    return step.countAfter == changes_.counter() && (step.level == 0 || step.level == level);
}

// Call only when itemsUndoable has said yes, as the list must not be empty.
void LevelsetEditor::undoItems() {
    ItemsStep step = std::move(itemsSteps_.back());
    itemsSteps_.pop_back();
    // Back to front: an item listed twice gets the value it had before the first.
    std::vector<ItemChange> back(step.before.rbegin(), step.before.rend());
    writeItems(back);
    const uint64_t undoneFrom = step.countAfter;
    // The step before it is the newest change again when nothing came between the two.
    if (!itemsSteps_.empty() && itemsSteps_.back().countAfter == step.countBefore)
        itemsSteps_.back().countAfter = changes_.counter();
    if (!historyOn_)
        oneStep_.setEnabled(false);
    undoneItems_ = step.id;
    // On the redo list the two readings bracket the undo and not the edit, in the example 12 and
    // 13 for B.
    step.countBefore = undoneFrom;
    step.countAfter = changes_.counter();
    if (historyOn_)
        itemsRedo_.push_back(std::move(step));
}

void LevelsetEditor::redoItems() {
    ItemsStep step = std::move(itemsRedo_.back());
    itemsRedo_.pop_back();
    const uint64_t redoneFrom = changes_.counter();
    writeItems(step.after);
    // The step undone before it can be redone next when nothing came between the two undos.
    if (!itemsRedo_.empty() && itemsRedo_.back().countAfter == step.countBefore)
        itemsRedo_.back().countAfter = changes_.counter();
    redoneItems_ = step.id;
    step.countBefore = redoneFrom;
    step.countAfter = changes_.counter();
    itemsSteps_.push_back(std::move(step));
}

void LevelsetEditor::resizeLevelset(const LevelsetSize& size, ResizeAnchor anchor,
                                    const LevelValues& values) {
    endGesture();
    if (!historyOn_) {
        oneStep_.setEnabled(false);
        ResizeLevelset(store_, size, anchor, values);
        levelsetStepDone();
        return;
    }
    UndoHistory::LevelsetBefore before;
    // Size, names and values are copied before the call, because ResizeLevelset works on the store
    // itself.
    before.columns = store_.columnCount;
    before.rows = store_.rowCount;
    before.names = store_.levelNames;
    before.values = store_.extraValues;
    before.field = ResizeLevelset(store_, size, anchor, values);
    history_.recordResize(std::move(before), anchor, store_);
    levelsetStepDone();
}

bool LevelsetEditor::undo(int level) {
    undoneItems_.reset();
    redoneItems_.reset();
    // Items steps come first: one that qualifies is the newest change, so anything in the history
    // or the snapshot is older.
    if (itemsUndoable(level)) {
        undoItems();
        return true;
    }
    if (!historyOn_) {
        // There is no redo: the buffer keeps the old cells, but the item stays off until the
        // next snapshot.
        if (!oneStep_.enabled())
            return false;
        if (oneStepIsItems_) {
            // The items step it stood for is no longer the newest change.
            oneStep_.setEnabled(false);
            return false;
        }
        RestoreUndo(store_, level);
        oneStep_.setEnabled(false);
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
        return true;
    }
    // A gesture still under way becomes a step here, so the undo takes back what has been drawn so
    // far.
    endGesture();
    if (!history_.undo(store_, level))
        return false;
    // A step that moved levels touches more than the one passed in, so the whole set is reported.
    if (history_.lastStepMovedLevels())
        changes_.allLevelsChanged();
    else
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
    return true;
}

bool LevelsetEditor::redo(int level) {
    // Closed before the checks below, since itemsRedoable refuses while a gesture is open.
    endGesture();
    undoneItems_.reset();
    redoneItems_.reset();
    if (itemsRedoable(level)) {
        redoItems();
        return true;
    }
    if (!historyOn_ || !history_.redo(store_, level))
        return false;
    if (history_.lastStepMovedLevels())
        changes_.allLevelsChanged();
    else
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
    return true;
}

} // namespace brakkel
