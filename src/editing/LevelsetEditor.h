#pragma once

#include "editing/DrawingTools.h"
#include "editing/LevelOrder.h"
#include "editing/LevelsetResize.h"
#include "editing/UndoHistory.h"
#include "store/LevelStore.h"
#include "store/LevelsetChanges.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brakkel {

// One item of a level set to what it should hold: a cell, one of the twelve values, or the
// name.
struct ItemChange {
    enum class Place { Name, Value, Cell };
    int level = 0; // 1-based
    Place place = Place::Cell;
    int value = 0;  // 1..12, for Place::Value
    int column = 0; // 0-based, for Place::Cell
    int row = 0;
    int32_t number = 0; // the value or the cell
    std::string name;   // for Place::Name, Windows-1252
    bool operator==(const ItemChange&) const = default;
};

// What a change is, as far as undo cares. The kind decides, in one table, what the change
// does to the one-step undo and to the undo history; callers only name it.
enum class EditKind {
    Stroke,      // a freehand stroke, from press to release
    Tool,        // a drawing tool's gesture, a selection command, a paste of a block
    EraseLevel,  // every cell of the level emptied
    FillLevel,   // every cell of the level := the active item
    PasteLevel,  // the level clipboard's cells into the level, or merged into its empty cells
    ShiftLevel,  // the level moved by one cell
    SingleLevel, // a single level file's cells
    LevelValues, // the name or values of levels: no undo at all
    AllLevels,   // cells of every level at once (the clipboard into all levels)
    NewLevelset, // a new grid or level count, a load: everything before is gone
};

// The one-step undo's menu item: enabled means that the undo buffer may be put back. The
// editor window shows it as its menu item; the core tests keep it in a flag.
class OneStepUndoItem {
public:
    virtual ~OneStepUndoItem() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class OneStepUndoFlag final : public OneStepUndoItem {
public:
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }

private:
    bool enabled_ = false;
};

// The one road for every change of the levelset. It writes the change into the store,
// records what undo needs from the change itself (the one-step snapshot, or the history's
// step from the changed cells) and reports it through LevelsetChanges with the level and the
// rectangle of changed cells.
//
// One-step undo (history off): a stroke's press, a tool's operation, "Erase Level" and
// "Fill level" take the snapshot and enable the item; "Undo" restores and disables it; the
// clipboard into every level, a new levelset and a level switch disable it; everything else
// leaves it as it was. With the history on, the one-step buffer is not used: each change of
// cells is one step of its level, a level operation one step of the levelset, and the
// changes of every level clear the history.
class LevelsetEditor {
public:
    LevelsetEditor(LevelStore& store, LevelsetChanges& changes, OneStepUndoItem& oneStep,
                   UndoHistory::Limits limits = {});

    LevelStore& store() { return store_; }
    const LevelStore& store() const { return store_; }
    const UndoHistory& history() const { return history_; }

    // A history with other limits, empty.
    void setHistoryLimits(UndoHistory::Limits limits) {
        endGesture();
        history_ = UndoHistory(limits);
    }
    // Switching either way starts from nothing to undo.
    void setHistoryOn(bool on);
    bool historyOn() const { return historyOn_; }
    bool canUndo(int level) const;
    bool canRedo(int level) const;

    // Another level is shown, or the grid changed: the one-step snapshot belongs to the level
    // left behind. An open gesture ends.
    void levelLeft();

    // A gesture from press to release (a freehand stroke, a drawing tool's drag): one undo
    // step however many changes it writes, also when it changes nothing.
    void beginGesture(int level, EditKind kind);
    // Writes cells of the open gesture; returns whether any value changed.
    bool gestureCells(std::span<const CellChange> changes);
    // Ends the gesture: its step is recorded. Never throws (the end of a drag has no one to
    // report to): a step that cannot be kept is dropped, the change stays.
    void endGesture() noexcept;
    bool gestureOpen() const { return gestureLevel_ != 0; }

    // A list of cell changes as one operation; cells off the grid are left out. Returns
    // whether any value changed.
    bool editCells(int level, EditKind kind, std::span<const CellChange> changes);
    // An edit of the whole level: write changes its cells (and may change its name and
    // values). Reported as the whole level.
    void editLevel(int level, EditKind kind, const std::function<void(LevelStore&, int)>& write);
    // The level's name; Windows-1252 bytes. Reported only when it differs.
    void setLevelName(int level, std::string name);
    // Value k of the levels first..last.
    void setValue(int first, int last, int k, int32_t value);
    // An edit of every level (their cells, values or names), or of the grid and level count;
    // reported as all levels even when write throws halfway.
    void editAllLevels(EditKind kind, const std::function<void(LevelStore&)>& write);

    // Items of any levels (cells, values, names) set as one step of their own, which undo
    // takes back whole, names and values too, for as long as nothing else changed the
    // levelset since: with the history on from any level when the items lie in several levels,
    // else from their level; with the one-step undo while its item stays enabled. Items off
    // the grid or outside 1..12 are left out; a level outside the set throws before anything
    // is written. Recorded also when nothing changes, so that undo finds the step it expects.
    // Returns the step's number, which lastUndoneItems() gives after undo takes it back.
    uint64_t editItems(std::span<const ItemChange> items);
    // The number of the items step the last undo took back; nothing when that undo took
    // back something else, or nothing. With the history on, redo puts an items step that
    // undo took back in again, as long as nothing else changed the levelset since.
    std::optional<uint64_t> lastUndoneItems() const { return undoneItems_; }
    // The same for the last redo.
    std::optional<uint64_t> lastRedoneItems() const { return redoneItems_; }

    // The level overview's operations on a set of maxLevels levels (see LevelOrder.h); each
    // is one step of the history. They return what their LevelOrder function returns.
    void moveLevel(int maxLevels, int from, int to);
    bool insertEmptyLevel(int maxLevels, int at, const LevelValues& values);
    // An insert into a full set whose last level holds something: a level is added at the end
    // first, then the empty one goes in at `at`; one step. Returns the new level count.
    int addAndInsertEmptyLevel(int maxLevels, int at, const LevelValues& values);
    int addLevelAtEnd(int maxLevels, const LevelValues& values);
    void deleteLevel(int maxLevels, int at, const LevelValues& values);

    // A new grid and level count that keeps every level's cells where the anchor puts them
    // (see LevelsetResize.h); added levels get `values`. With the history on it is one step
    // of the levelset, which undo takes back whole; the one-step undo is disabled. Reported as
    // every level. Throws std::out_of_range for a size the editor cannot have, changing
    // nothing.
    void resizeLevelset(const LevelsetSize& size, ResizeAnchor anchor, const LevelValues& values);

    // Undo and redo on the level shown. Returns whether anything was taken back; afterwards
    // levelAfterUndo() tells where the level shown went (a level operation moves levels).
    bool undo(int level);
    bool redo(int level);
    int levelAfterUndo(int level) const { return history_.levelAfterStep(level); }

    // Bytes copied to record undo since the editor was made: the one-step snapshots and what
    // the history copied.
    std::size_t bytesCopied() const { return snapshotBytes_ + history_.bytesCopied(); }

private:
    struct Rule;
    static const Rule& ruleOf(EditKind kind);
    void beforeChange(int level, EditKind kind, bool listed);
    void afterChange();
    bool write(int level, std::span<const CellChange> changes, ChangedArea& area);
    void takeSnapshot(int level);
    void levelsetStepDone();
    bool itemsUndoable(int level) const;
    bool itemsRedoable(int level) const;
    void undoItems();
    void redoItems();
    ItemChange current(const ItemChange& item) const;
    void writeItems(std::span<const ItemChange> items);

    LevelStore& store_;
    LevelsetChanges& changes_;
    OneStepUndoItem& oneStep_;
    UndoHistory history_;
    bool historyOn_ = false;
    int gestureLevel_ = 0;
    ChangedArea gestureArea_;
    std::size_t snapshotBytes_ = 0;

    // The steps of editItems, newest last; only the newest can be taken back, and only while
    // the change count still stands where it left it.
    struct ItemsStep {
        uint64_t id = 0;
        uint64_t countBefore = 0; // the change count before and after the step
        uint64_t countAfter = 0;
        std::vector<ItemChange> before; // each item as it was, in the step's order
        std::vector<ItemChange> after;  // each item as the step wrote it
        int level = 0;                  // the one level of the items, or 0 for several
    };
    std::vector<ItemsStep> itemsSteps_;
    // The steps undo took back, the last one last; their counts are those of the undo.
    std::vector<ItemsStep> itemsRedo_;
    uint64_t nextItemsId_ = 1;
    std::optional<uint64_t> undoneItems_;
    std::optional<uint64_t> redoneItems_;
    bool oneStepIsItems_ = false; // the one-step item was enabled by editItems
};

} // namespace brakkel
