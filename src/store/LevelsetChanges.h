#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace brakkel {

// Passed instead of a level number when every level may have changed: a load, a new grid
// or level count, an edit that reaches all levels.
inline constexpr int kAllLevels = 0;

// The one way the editor learns that the levelset changed. Every command and stroke that
// changes cells, names or values of the store reports here, once per change, with the level
// it changed or kAllLevels. Listeners (the level overview, the recovery file, the undo
// history) subscribe instead of polling the store; they run at once, inside the change, so
// they must only take note and do their real work later.
class LevelsetChanges {
public:
    using Listener = std::function<void(int level)>;
    using Subscription = std::size_t;

    Subscription subscribe(Listener listener);
    void unsubscribe(Subscription subscription);

    void levelChanged(int level);
    void allLevelsChanged();

    // Advances with every report; a reader that remembers it can tell whether anything
    // changed since (the recovery file is written only then).
    uint64_t counter() const { return counter_; }

private:
    void notify(int level);

    uint64_t counter_ = 0;
    Subscription next_ = 1;
    std::vector<std::pair<Subscription, Listener>> listeners_;
};

} // namespace brakkel
