#pragma once

#include "editing/LevelsetResize.h"
#include "store/LevelStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brakkel {

// The many-step undo with redo that the designer may switch on instead of the one-step undo.
// Every level keeps its own line of steps, so leaving a level and coming back keeps them.
//
// An operation is recorded in one of two ways. A change of listed cells opens with
// beginCells() and notes each cell's old value before it is written (noteCell), so that the
// step costs what the change touched, not the level. A change of the whole level opens with
// begin(), which remembers the level's cells, and finish() compares them with the cells
// afterwards. Either way a step holds the changed cells of one side: undo and redo swap them
// with the level's cells, so the same step serves both ways and no step holds two copies of
// a level.
//
// Only cells are recorded, and the operations of the level overview (move, insert, add,
// delete), which are steps of the levelset as a whole: a permutation, or the one level that
// left the set, never a copy of the set. The levels' own steps follow their levels to their
// new numbers. Undo takes the newer of the current level's last step and the levelset's last
// step; redo takes back what was undone last. Names and values are otherwise not recorded,
// as with the one-step undo. The history trusts that nothing else changes the levels' cells
// behind its back: whoever changes levels wholesale (a load, a new grid or level count, an
// edit of every level) clears it.
class UndoHistory {
public:
    // With the largest levelset (500 levels of 100 x 100 cells) a full history of 32 MiB
    // keeps the editor's peak, while a levelset is loaded over it, at about 118 MB; twice
    // as much would come close to the 150 MB the editor may use.
    struct Limits {
        std::size_t stepsPerLevel = 100;
        std::size_t totalBytes = std::size_t{32} << 20;
    };

    UndoHistory() = default;
    explicit UndoHistory(Limits limits) : limits_(limits) {}

    // Remembers the level's cells before an operation. An operation still open is finished
    // first, so that two strokes never merge into one step. Throws std::out_of_range for a
    // level outside 1..maxLevels.
    void begin(const LevelStore& store, int level);

    // Opens an operation of listed cells on the level: nothing is copied; the cells come
    // with noteCell. An operation still open is finished first.
    void beginCells(const LevelStore& store, int level);
    // Before the open cell operation writes a cell of its level: the value the cell holds.
    // A cell noted twice keeps its first value. Does nothing without an open cell operation.
    void noteCell(int column, int row, int32_t before);

    // Records the open operation as one step of its level, if it changed any cell; a step
    // that changes nothing would make an undo that shows nothing. A new step drops the
    // level's redo steps. Without an open operation, nothing happens.
    void finish(const LevelStore& store);

    // Forgets the open operation without recording it.
    void abandon() { open_.reset(); }

    bool isOpen() const { return open_.has_value(); }
    bool canUndo(int level) const;
    bool canRedo(int level) const;

    // Step back or forward on the level: the step's cells are put back. Finishes an open
    // operation first. Returns false, changing nothing, when there is no step to take.
    bool undo(LevelStore& store, int level);
    bool redo(LevelStore& store, int level);

    // The level operations, each recorded after it was done to the store as one step of the
    // levelset. maxLevels is the level count before the operation.
    void recordMove(int from, int to);
    // An empty level went in at `at` and the last level (which had to be empty) went; its
    // values (the only thing it held) are kept so that undo puts them back.
    void recordInsert(int at, int maxLevels, const std::array<int32_t, kValueCount>& lastValues);
    // The store grew from maxLevels by one level at the end; the name and values that stood in
    // the new level's place before it are kept.
    void recordAdd(int maxLevels, const std::string& formerName,
                   const std::array<int32_t, kValueCount>& formerValues);
    // An insert that had to add a level at the end first: both, as one step.
    // startValues are the values the new level got.
    void recordAddAndInsert(int at, int maxLevels, const std::string& formerName,
                            const std::array<int32_t, kValueCount>& formerValues,
                            const std::array<int32_t, kValueCount>& startValues);
    // Level `at` was taken out and the levels after it moved down; the empty level that came in
    // at the end is maxLevels. The removed level (cells, name, values) is handed in.
    void recordDelete(int at, int maxLevels, std::vector<int32_t> cells, std::string name,
                      const std::array<int32_t, kValueCount>& values);

    // The levelset before a resize: its level field, grid, names and values.
    struct LevelsetBefore {
        CellArray field;
        int columns = 0;
        int rows = 0;
        std::array<std::string, kLevelLimit> names;
        std::array<std::array<int32_t, kValueCount>, kLevelLimit> values{};
    };
    // The grid or the level count changed with the cells kept (see LevelsetResize.h); the store
    // holds the resized levelset. The levels' own steps belong to the old grid: they wait in
    // the step and come back when it is undone. A change made after the resize was undone
    // ends the way forward through it.
    void recordResize(LevelsetBefore before, ResizeAnchor anchor, const LevelStore& store);

    // Where a level stands after the last undo or redo: a level operation taken back or again
    // moves levels. Other steps leave every level where it was.
    int levelAfterStep(int level) const;
    // Whether the last undo or redo rearranged the levels or changed their count.
    bool lastStepMovedLevels() const { return !lastMapping_.empty(); }

    // Bytes copied for recording since the history was made: the levels copied at begin(),
    // the cells noted, and the levels the level operations keep.
    std::size_t bytesCopied() const { return copied_; }

    // Forgets every step of every level and the open operation.
    void clear();
    // A change the history does not record, in the level (0: in several levels), ends the way
    // forward as a recorded one does: the redo steps of the level (of every level) and of the
    // levelset go.
    void dropRedo(int level);

    // The bytes the recorded steps hold, the measure of the total cap.
    std::size_t bytesUsed() const { return bytes_; }
    std::size_t stepCount(int level) const;
    const Limits& limits() const { return limits_; }

private:
    struct Step {
        uint64_t order = 0;          // when it was recorded: the lowest is the oldest
        std::vector<uint32_t> cells; // the changed cells; empty when every cell is held
        std::vector<int32_t> values; // the cells' values on the other side of the step
        std::size_t bytes() const;
    };
    struct LevelSteps {
        std::vector<Step> undo; // oldest first
        std::vector<Step> redo; // the next one to redo last
    };
    struct OpenOperation {
        int level = 0;
        int columns = 0;
        int rows = 0;
        bool listed = false;         // cells noted one by one instead of the whole level
        std::vector<int32_t> before; // [column][row], the whole level
        std::vector<std::pair<uint64_t, int32_t>> noted; // column, row; value before
    };

    // One level's content outside the set: its cells, name and values, and its own steps.
    struct HeldLevel {
        std::vector<int32_t> cells; // [column][row]; empty for a level with no cells
        std::string name;
        std::array<int32_t, kValueCount> values{};
        std::optional<LevelSteps> steps;
        std::size_t bytes() const;
    };
    // The levelset on the other side of a resize, and the steps of its levels.
    struct HeldLevelset {
        LevelsetBefore levelset;
        ResizeAnchor anchor = ResizeAnchor::TopLeft;
        std::map<int, LevelSteps> steps;
        std::size_t bytes() const;
    };
    // One change of the levelset's order or size; each undoes itself when taken the other way.
    struct LevelOperation {
        enum class Kind {
            Move,   // level a goes to b
            Insert, // the level at b (the last) leaves into held, held comes in at a
            Delete, // the level at a leaves into held, held comes in at b (the last)
            Grow,   // one level more at the end (b): held's name and values swap in there
            Shrink, // the last level (a) leaves into held, the former name and values return
            Resize, // the whole levelset and the levels' steps change places with whole
        };
        Kind kind = Kind::Move;
        int a = 0;
        int b = 0;
        HeldLevel held;
        std::unique_ptr<HeldLevelset> whole; // Resize only
    };
    struct LevelsetStep {
        uint64_t order = 0;
        std::vector<LevelOperation> operations; // in the order they were done
        std::size_t bytes() const;
    };
    struct Mapping {
        LevelOperation::Kind kind;
        int a = 0;
        int b = 0;
    };

    bool step(LevelStore& store, int level, bool back);
    void finishListed(const LevelStore& store, OpenOperation operation);
    void takeLevelsetStep(LevelStore& store, bool back);
    void apply(LevelStore& store, LevelOperation& operation);
    void moveSteps(int from, int to);
    void addLevelsetStep(std::vector<LevelOperation> operations);
    void addLevelsetStep(LevelOperation operation);
    // The steps kept for a level, taken out of the history's per-level steps.
    std::optional<LevelSteps> takeLevelSteps(int level);
    bool sameGrid(const LevelStore& store) const;
    void add(int level, Step step);
    void dropOldestBeyondLimits(int keepLevel);
    void forget(std::vector<Step>& steps, std::size_t first, std::size_t count);
    void eraseIfEmpty(int level);
    void dropRedoThroughResize();
    std::size_t stepBytes(const std::map<int, LevelSteps>& levels) const;

    Limits limits_;
    std::map<int, LevelSteps> levels_;
    std::vector<LevelsetStep> levelsetUndo_; // oldest first
    std::vector<LevelsetStep> levelsetRedo_; // the next one to redo last
    std::vector<Mapping> lastMapping_;
    std::optional<OpenOperation> open_;
    std::size_t copied_ = 0;
    int columns_ = 0; // the grid the steps belong to
    int rows_ = 0;
    uint64_t nextOrder_ = 1;
    std::size_t bytes_ = 0;
};

} // namespace brakkel
