#pragma once

#include "store/LevelStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brakkel {

// The twelve values of a level under the names the editor window's settings give them:
// value 3 is "Opponent steals donuts", "Show '?'" and "Field of view", values 5 and 6 are
// "Speed Opponents", and so on. A value (or pair) that no setting of the window can hold,
// and the values without a control (1, 2, 4, 8, 9), are named by their number: "value 9".

struct NamedValue {
    std::string name; // "Field of view", "value 9"
    std::string text; // "8", "yes", "2410"
};

// The values a setting is built from: {3}, {5, 6}, or a single value with or without a
// setting of its own. Every value 1..12 lies in exactly one group, in value order.
struct ValueGroup {
    int first = 0; // value numbers, 1-based
    int last = 0;
};
const std::vector<ValueGroup>& valueGroups();

// The named values of one group: the settings when the values decode to them, else each
// value of the group by its number.
std::vector<NamedValue> namedValues(const LevelValues& values, const ValueGroup& group);

// All named values of a level, in value order.
std::vector<NamedValue> namedValues(const LevelValues& values);

// "value 7 (Music)", "value 8": a value number with the setting it carries.
std::string valueLabel(int k);

} // namespace brakkel
