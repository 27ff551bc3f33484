#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brakkel {

// Passed instead of a level number when every level may have changed: a load, a new grid
// or level count, an edit that reaches all levels.
inline constexpr int kAllLevels = 0;

// The rectangle of cells a change wrote, in cells of the level; empty when only the name or
// the values changed. A change of every level, or of the grid, covers every cell.
struct ChangedArea {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    bool empty() const { return columns <= 0 || rows <= 0; }
    // The smallest rectangle that holds both.
    ChangedArea united(const ChangedArea& other) const;
    bool operator==(const ChangedArea&) const = default;
};

// One report: the level (or kAllLevels) and where its cells changed. Without an area, any
// cell of the level (of every level, with kAllLevels) may have changed; an empty area says
// that no cell did (a name or a value changed).
struct LevelsetChange {
    int level = kAllLevels;
    std::optional<ChangedArea> area;
};

// The one way the editor learns that the levelset changed. The edit entry point
// (editing/LevelsetEditor) reports here once per change with the level it changed, or
// kAllLevels, and the rectangle of cells written. Listeners (the level overview, the recovery
// file, the canvas frame) subscribe instead of polling the store; they run at once, inside
// the change, so they must only take note and do their real work later.
class LevelsetChanges {
public:
    using Listener = std::function<void(int level)>;
    using AreaListener = std::function<void(const LevelsetChange& change)>;
    using Subscription = std::size_t;

    Subscription subscribe(Listener listener);
    // The same with the changed rectangle, for those who redraw only what changed.
    Subscription subscribeAreas(AreaListener listener);
    void unsubscribe(Subscription subscription);

    // Something of the level changed, anywhere.
    void levelChanged(int level);
    // The level's cells changed inside the area; an empty area for its name or values.
    void levelChanged(int level, const ChangedArea& area);
    void allLevelsChanged();

    // Advances with every report; a reader that remembers it can tell whether anything
    // changed since (the recovery file is written only then).
    uint64_t counter() const { return counter_; }

private:
    void notify(const LevelsetChange& change);

    uint64_t counter_ = 0;
    Subscription next_ = 1;
    std::vector<std::pair<Subscription, AreaListener>> listeners_;
};

} // namespace brakkel
