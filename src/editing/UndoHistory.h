#pragma once

#include "store/LevelStore.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace brakkel {

// The many-step undo with redo that the designer may switch on instead of the one-step undo.
// Every level keeps its own line of steps, so leaving a level and coming back keeps them.
//
// An operation is recorded in two halves: begin() remembers the level's cells before it
// (one copy of one level, cheap enough for every mouse press), finish() compares them with
// the cells afterwards and keeps only what changed. A step holds the changed cells of one
// side: undo and redo swap them with the level's cells, so the same step serves both ways
// and no step holds two copies of a level.
//
// Only cells are recorded; names and values stay outside, as with the one-step undo. The
// history trusts that nothing else changes the levels' cells behind its back: whoever
// changes levels wholesale (a load, a new grid or level count, an edit of every level)
// clears it.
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

    // Forgets every step of every level and the open operation.
    void clear();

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
        std::vector<int32_t> before; // [column][row]
    };

    bool step(LevelStore& store, int level, bool back);
    bool sameGrid(const LevelStore& store) const;
    void add(int level, Step step);
    void dropOldestBeyondLimits(int keepLevel);
    void forget(std::vector<Step>& steps, std::size_t first, std::size_t count);
    void eraseIfEmpty(int level);

    Limits limits_;
    std::map<int, LevelSteps> levels_;
    std::optional<OpenOperation> open_;
    int columns_ = 0; // the grid the steps belong to
    int rows_ = 0;
    uint64_t nextOrder_ = 1;
    std::size_t bytes_ = 0;
};

} // namespace brakkel
