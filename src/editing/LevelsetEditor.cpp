#include "editing/LevelsetEditor.h"

#include "editing/LevelRange.h"
#include "editing/Undo.h"

#include <utility>

namespace brakkel {

namespace {

// What a kind of change does to the one-step undo's item.
enum class OneStep { Snapshot, Keep, Disable };
// And to the history.
enum class HistoryRule { Step, None, Clear };

} // namespace

struct LevelsetEditor::Rule {
    OneStep oneStep;
    HistoryRule history;
};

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

void LevelsetEditor::setHistoryOn(bool on) {
    endGesture();
    historyOn_ = on;
    history_.clear();
    oneStep_.setEnabled(false);
}

bool LevelsetEditor::canUndo(int level) const {
    if (!historyOn_)
        return oneStep_.enabled();
    // A gesture under way will be a step unless it changes nothing: the item is enabled at
    // its press, as the one-step undo's is.
    return history_.canUndo(level) || (gestureOpen() && gestureLevel_ == level);
}

bool LevelsetEditor::canRedo(int level) const {
    return historyOn_ && history_.canRedo(level);
}

void LevelsetEditor::levelLeft() {
    endGesture();
    oneStep_.setEnabled(false);
}

void LevelsetEditor::takeSnapshot(int level) {
    TakeUndoSnapshot(store_, level);
    snapshotBytes_ += static_cast<std::size_t>(store_.columnCount) *
                      static_cast<std::size_t>(store_.rowCount) * sizeof(int32_t);
}

// Opens what the change needs for undo. listed: the change comes as a list of cells, so the
// history notes them one by one; otherwise it remembers the whole level.
void LevelsetEditor::beforeChange(int level, EditKind kind, bool listed) {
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
}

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
    int left = store_.columnCount, top = store_.rowCount, right = -1, bottom = -1;
    for (const CellChange& change : changes) {
        const Cell& cell = change.cell;
        if (cell.column < 0 || cell.row < 0 || cell.column >= store_.columnCount ||
            cell.row >= store_.rowCount)
            continue;
        int32_t& value = store_.levelField(cell.column, base + cell.row);
        if (value == change.value)
            continue;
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
    beforeChange(level, kind, true);
    gestureLevel_ = level;
    gestureArea_ = {};
}

bool LevelsetEditor::gestureCells(std::span<const CellChange> changes) {
    if (!gestureOpen())
        return false;
    ChangedArea area;
    if (!write(gestureLevel_, changes, area))
        return false;
    gestureArea_ = gestureArea_.united(area);
    changes_.levelChanged(gestureLevel_, area);
    return true;
}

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
    beforeChange(level, kind, false);
    try {
        writeLevel(store_, level);
    } catch (...) {
        afterChange();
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
    changes_.levelChanged(level, ChangedArea{});
}

void LevelsetEditor::setValue(int first, int last, int k, int32_t value) {
    for (int level = first; level <= last; ++level)
        store_.extraValue(level, k) = value;
    // Many levels, but no cell of any.
    changes_.levelChanged(first == last ? first : kAllLevels, ChangedArea{});
}

void LevelsetEditor::editAllLevels(EditKind kind,
                                   const std::function<void(LevelStore&)>& writeAll) {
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
    brakkel::moveLevel(store_, maxLevels, from, to);
    if (historyOn_)
        history_.recordMove(from, to);
    levelsetStepDone();
}

bool LevelsetEditor::insertEmptyLevel(int maxLevels, int at, const LevelValues& values) {
    endGesture();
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
    if (at < 1 || at > maxLevels)
        throw std::out_of_range("level " + std::to_string(at) + " outside 1.." +
                                std::to_string(maxLevels));
    const std::string formerName = store_.levelName(maxLevels + 1);
    const LevelValues formerValues = store_.extraValues[static_cast<std::size_t>(maxLevels)];
    const int count = brakkel::addLevelAtEnd(store_, maxLevels, values);
    brakkel::insertEmptyLevel(store_, count, at, values);
    if (historyOn_)
        history_.recordAddAndInsert(at, maxLevels, formerName, formerValues, values);
    levelsetStepDone();
    return count;
}

int LevelsetEditor::addLevelAtEnd(int maxLevels, const LevelValues& values) {
    endGesture();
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
    if (historyOn_ && at >= 1 && at <= maxLevels && at <= store_.maxLevels()) {
        cells.reserve(static_cast<std::size_t>(store_.columnCount) * store_.rowCount);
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
    before.columns = store_.columnCount;
    before.rows = store_.rowCount;
    before.names = store_.levelNames;
    before.values = store_.extraValues;
    before.field = ResizeLevelset(store_, size, anchor, values);
    history_.recordResize(std::move(before), anchor, store_);
    levelsetStepDone();
}

bool LevelsetEditor::undo(int level) {
    if (!historyOn_) {
        // There is no redo: the buffer keeps the old cells, but the item stays off until the
        // next snapshot.
        if (!oneStep_.enabled())
            return false;
        RestoreUndo(store_, level);
        oneStep_.setEnabled(false);
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
        return true;
    }
    endGesture();
    if (!history_.undo(store_, level))
        return false;
    if (history_.lastStepMovedLevels())
        changes_.allLevelsChanged();
    else
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
    return true;
}

bool LevelsetEditor::redo(int level) {
    endGesture();
    if (!historyOn_ || !history_.redo(store_, level))
        return false;
    if (history_.lastStepMovedLevels())
        changes_.allLevelsChanged();
    else
        changes_.levelChanged(level, {0, 0, store_.columnCount, store_.rowCount});
    return true;
}

} // namespace brakkel
