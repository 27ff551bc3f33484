/*
 * Passes each report of a changed level to the subscribed listeners, in order of subscription and
 * before the reporting call returns. Every report goes through notify, which also advances the
 * counter.
 */
#include "store/LevelsetChanges.h"

#include <algorithm>

namespace brakkel {

ChangedArea ChangedArea::united(const ChangedArea& other) const {
    if (other.empty())
        return *this;
    if (empty())
        return other;
    // Works on exclusive right and bottom edges: {1, 1, 2, 2} and {4, 0, 1, 1} give {1, 0, 4, 3}.
    const int left = std::min(column, other.column);
    const int top = std::min(row, other.row);
    const int right = std::max(column + columns, other.column + other.columns);
    const int bottom = std::max(row + rows, other.row + other.rows);
    return {left, top, right - left, bottom - top};
}

LevelsetChanges::Subscription LevelsetChanges::subscribe(Listener listener) {
    // Wrapped as an area listener that drops the rectangle, so one list serves both kinds.
    return subscribeAreas(
        [listener = std::move(listener)](const LevelsetChange& change) { listener(change.level); });
}

LevelsetChanges::Subscription LevelsetChanges::subscribeAreas(AreaListener listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
}

void LevelsetChanges::unsubscribe(Subscription subscription) {
    std::erase_if(listeners_,
                  [subscription](const auto& entry) { return entry.first == subscription; });
}

void LevelsetChanges::levelChanged(int level) {
    notify({level, {}});
}

void LevelsetChanges::levelChanged(int level, const ChangedArea& area) {
    notify({level, area});
}

void LevelsetChanges::allLevelsChanged() {
    notify({kAllLevels, {}});
}

void LevelsetChanges::notify(const LevelsetChange& change) {
    ++counter_;
    // A listener may unsubscribe while it runs; work on a copy of the list.
    const auto listeners = listeners_;
    // The counter has already advanced here, so a listener reading it sees this change counted.
    for (const auto& [subscription, listener] : listeners)
        listener(change);
}

} // namespace brakkel
