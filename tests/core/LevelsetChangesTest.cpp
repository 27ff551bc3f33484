/*
 * Checks that a listener gets the number of each reported level, or kAllLevels for a change of all
 * levels, until it unsubscribes, which it may do from inside its own call.
 */
#include "store/LevelsetChanges.h"

#include <gtest/gtest.h>
#include <vector>

using namespace brakkel;

TEST(LevelsetChanges, ListenersHearEveryReportUntilTheyUnsubscribe) {
    LevelsetChanges changes;
    std::vector<int> first, second;
    const auto a = changes.subscribe([&](int level) { first.push_back(level); });
    changes.subscribe([&](int level) { second.push_back(level); });

    changes.levelChanged(7);
    changes.allLevelsChanged();
    changes.unsubscribe(a);
    changes.levelChanged(3);

    EXPECT_EQ(first, (std::vector<int>{7, kAllLevels}));
    EXPECT_EQ(second, (std::vector<int>{7, kAllLevels, 3}));
    EXPECT_EQ(changes.counter(), 3u);
}

TEST(LevelsetChanges, AListenerMayUnsubscribeWhileItRuns) {
    LevelsetChanges changes;
    int calls = 0;
    // Captured by reference, as the number is known only once subscribe has returned; the listener
    // reads it at the first report.
    LevelsetChanges::Subscription self = 0;
    self = changes.subscribe([&](int) {
        ++calls;
        changes.unsubscribe(self);
    });
    changes.levelChanged(1);
    changes.levelChanged(2);
    EXPECT_EQ(calls, 1);
}
