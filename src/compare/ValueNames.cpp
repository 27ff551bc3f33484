#include "compare/ValueNames.h"

namespace brakkel {

namespace {

// Opponent speed: the pair of values 5 and 6 that each track bar position writes.
struct SpeedPair {
    int32_t value5, value6;
};
constexpr std::array<SpeedPair, 4> kSpeeds = {
    {{1224, 612}, {1524, 712}, {2024, 1012}, {2424, 1212}}};

std::string yesNo(bool yes) {
    return yes ? "yes" : "no";
}

// Value 3: five digits, "1" or "2" for the two check boxes, then the field of view three
// times ("000" for 8).
bool decodeValue3(int32_t value, std::vector<NamedValue>& out) {
    const std::string text = std::to_string(value);
    if (text.size() != 5 || (text[0] != '1' && text[0] != '2') ||
        (text[1] != '1' && text[1] != '2') || text[2] != text[3] || text[3] != text[4] ||
        text[2] < '0' || text[2] > '7')
        return false;
    out.push_back({"Opponent steals donuts", yesNo(text[0] == '1')});
    out.push_back({"Show '?'", yesNo(text[1] == '1')});
    out.push_back({"Field of view", text[2] == '0' ? "8" : std::string(1, text[2])});
    return true;
}

bool decodeGroup(const LevelValues& v, const ValueGroup& group, std::vector<NamedValue>& out) {
    const auto value = [&](int k) { return v[static_cast<std::size_t>(k - 1)]; };
    switch (group.first) {
    case 3:
        return decodeValue3(value(3), out);
    case 5:
        for (std::size_t i = 0; i < kSpeeds.size(); ++i)
            if (kSpeeds[i].value5 == value(5) && kSpeeds[i].value6 == value(6)) {
                out.push_back({"Speed Opponents", std::to_string(i + 1)});
                return true;
            }
        return false;
    case 7:
        // The music number as stored; 0, the default, plays as the first.
        if (value(7) < 0 || value(7) > 10)
            return false;
        out.push_back({"Music", std::to_string(value(7))});
        return true;
    case 10:
        if (value(10) < 1000 || value(10) > 1035)
            return false;
        out.push_back({"Random donuts", std::to_string(value(10) - 1000)});
        return true;
    case 11:
        if (value(11) != 1301 && value(11) != 1302)
            return false;
        out.push_back({"preview level", yesNo(value(11) == 1301)});
        return true;
    case 12:
        if (value(12) % 1000 != 1 || value(12) < 1001 || value(12) > 10001)
            return false;
        out.push_back({"Stoneset", std::to_string(value(12) / 1000)});
        return true;
    default:
        return false; // no control of the window holds it
    }
}

} // namespace

const std::vector<ValueGroup>& valueGroups() {
    static const std::vector<ValueGroup> groups = {{1, 1},   {2, 2},   {3, 3},  {4, 4},
                                                   {5, 6},   {7, 7},   {8, 8},  {9, 9},
                                                   {10, 10}, {11, 11}, {12, 12}};
    return groups;
}

std::vector<NamedValue> namedValues(const LevelValues& values, const ValueGroup& group) {
    std::vector<NamedValue> out;
    if (decodeGroup(values, group, out))
        return out;
    for (int k = group.first; k <= group.last; ++k)
        out.push_back({"value " + std::to_string(k),
                       std::to_string(values[static_cast<std::size_t>(k - 1)])});
    return out;
}

std::vector<NamedValue> namedValues(const LevelValues& values) {
    std::vector<NamedValue> out;
    for (const ValueGroup& group : valueGroups())
        for (NamedValue& named : namedValues(values, group))
            out.push_back(std::move(named));
    return out;
}

std::string valueLabel(int k) {
    const char* setting = nullptr;
    switch (k) {
    case 3:
        setting = "Opponent steals donuts, Show '?', Field of view";
        break;
    case 5:
    case 6:
        setting = "Speed Opponents";
        break;
    case 7:
        setting = "Music";
        break;
    case 10:
        setting = "Random donuts";
        break;
    case 11:
        setting = "preview level";
        break;
    case 12:
        setting = "Stoneset";
        break;
    default:
        break;
    }
    std::string label = "value " + std::to_string(k);
    if (setting)
        label += std::string(" (") + setting + ")";
    return label;
}

} // namespace brakkel
