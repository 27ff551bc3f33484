#include "store/LevelsetChanges.h"

#include <algorithm>

namespace brakkel {

LevelsetChanges::Subscription LevelsetChanges::subscribe(Listener listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
}

void LevelsetChanges::unsubscribe(Subscription subscription) {
    std::erase_if(listeners_,
                  [subscription](const auto& entry) { return entry.first == subscription; });
}

void LevelsetChanges::levelChanged(int level) {
    notify(level);
}

void LevelsetChanges::allLevelsChanged() {
    notify(kAllLevels);
}

void LevelsetChanges::notify(int level) {
    ++counter_;
    // A listener may unsubscribe while it runs; work on a copy of the list.
    const auto listeners = listeners_;
    for (const auto& [subscription, listener] : listeners)
        listener(level);
}

} // namespace brakkel
