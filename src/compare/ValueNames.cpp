/*
 * Turns a level's twelve stored numbers into name and text pairs for people to read. One static
 * table drives it all: each row ties a run of value numbers to setting names and to a function
 * that decodes them. A decoder searches for the position whose code is stored as the value, or
 * rebuilds the code and compares it. When it finds no match, the group falls back to plain
 * numbers, so an odd value is still shown as it is stored.
 */
#include "compare/ValueNames.h"

#include "store/Convert.h"
#include "store/SettingCodes.h"

#include <optional>
#include <string_view>

namespace brakkel {

namespace {

// A group's settings as the window would show them, in the order of the group's names; none
// when the values are no code that the window's controls write.
using SettingTexts = std::optional<std::vector<std::string>>;

// k counts from 1, so value 3 is read at index 2; callers keep k within 1..12.
int32_t valueOf(const LevelValues& values, int k) {
    return values[static_cast<std::size_t>(k - 1)];
}

std::string yesNo(bool yes) {
    return yes ? "yes" : "no";
}

// Whether value is the number stored from code.
bool stores(std::string_view code, int32_t value) {
    // A code that does not parse gives an empty optional, which equals no number and so never
    // matches.
    return parseInt(code) == value;
}

// The position whose code is stored as value, as the window shows it.
template <typename CodeOf>
SettingTexts positionOf(int32_t value, PositionRange positions, CodeOf codeOf) {
    // The first match wins should two positions store the same number.
    for (int position = positions.first; position <= positions.last; ++position)
        if (stores(codeOf(position), value))
            return std::vector{std::to_string(position)};
    return std::nullopt;
}

SettingTexts fieldOfView(const LevelValues& values) {
    const std::string text = std::to_string(valueOf(values, 3));
    // Guards the three index reads below: a stored 12 has only two characters.
    if (text.size() < 3)
        return std::nullopt;
    const bool steals = text[0] == kYes;
    const bool showQuestion = text[1] == kYes;
    const int view = fieldOfViewOfDigit(text[2]);
    // Any first or second character other than kYes was read as no, so only rebuilding the code
    // and comparing it with the whole text tells a real no from a stray character or extra digits.
    if (view == 0 || fieldOfViewCode(steals, showQuestion, view) != text)
        return std::nullopt;
    return std::vector{yesNo(steals), yesNo(showQuestion), std::to_string(view)};
}

SettingTexts speed(const LevelValues& values) {
    for (int position = kSpeeds.first; position <= kSpeeds.last; ++position) {
        const SpeedCode& code = speedCode(position);
        // Both values must come from the same position; a mixed pair matches none and is shown as
        // value 5 and value 6.
        if (stores(code.value5, valueOf(values, 5)) && stores(code.value6, valueOf(values, 6)))
            return std::vector{std::to_string(position)};
    }
    return std::nullopt;
}

SettingTexts music(const LevelValues& values) {
    // The default has no position: shown as stored.
    const int32_t value = valueOf(values, 7);
    if (value == kNoMusicChosen)
        return std::vector{std::to_string(value)};
    return positionOf(value, kMusics, musicCode);
}

SettingTexts randomDonuts(const LevelValues& values) {
    return positionOf(valueOf(values, 10), kRandomDonutCounts, randomDonutsCode);
}

SettingTexts preview(const LevelValues& values) {
    const int32_t value = valueOf(values, 11);
    // Without this test every unknown number would read as "no".
    if (!stores(kPreviewOn, value) && !stores(kPreviewOff, value))
        return std::nullopt;
    return std::vector{yesNo(stores(kPreviewOn, value))};
}

SettingTexts stoneSet(const LevelValues& values) {
    return positionOf(valueOf(values, 12), kStoneSets, stoneSetCode);
}

// Every value 1..12 in exactly one group, in value order, with the settings of the window
// that the group holds; the values without a control hold none.
struct GroupSettings {
    ValueGroup group;
    std::vector<std::string_view> names;
    // Must return exactly one text per entry of names, in the same order, since namedValues pairs
    // them by index.
    SettingTexts (*decode)(const LevelValues&) = nullptr;
};

const std::vector<GroupSettings>& groupSettings() {
    using namespace settingNames;
    static const std::vector<GroupSettings> table = {
        {{1, 1}, {}},
        {{2, 2}, {}},
        {{3, 3}, {kStealsDonuts, kShowQuestion, kFieldOfView}, fieldOfView},
        {{4, 4}, {}},
        {{5, 6}, {kSpeedOpponents}, speed},
        {{7, 7}, {kMusic}, music},
        {{8, 8}, {}},
        {{9, 9}, {}},
        {{10, 10}, {kRandomDonuts}, randomDonuts},
        {{11, 11}, {kPreviewLevel}, preview},
        {{12, 12}, {kStoneset}, stoneSet},
    };
    return table;
}

// The pointer stays valid because the table is built once and never changed; null for k outside
// 1..12.
const GroupSettings* settingsOfValue(int k) {
    for (const GroupSettings& settings : groupSettings())
        if (k >= settings.group.first && k <= settings.group.last)
            return &settings;
    return nullptr;
}

} // namespace

const std::vector<ValueGroup>& valueGroups() {
    static const std::vector<ValueGroup> groups = [] {
        std::vector<ValueGroup> all;
        for (const GroupSettings& settings : groupSettings())
            all.push_back(settings.group);
        return all;
    }();
    return groups;
}

// The group is looked up by its first value alone. Decoding is all or nothing: one bad part of
// value 3 drops all three settings, leaving a single "value 3" entry.
std::vector<NamedValue> namedValues(const LevelValues& values, const ValueGroup& group) {
    std::vector<NamedValue> out;
    const GroupSettings* settings = settingsOfValue(group.first);
    const SettingTexts texts =
        settings && settings->decode ? settings->decode(values) : std::nullopt;
    if (texts) {
        for (std::size_t i = 0; i < settings->names.size(); ++i)
            out.push_back({std::string(settings->names[i]), (*texts)[i]});
        return out;
    }
    for (int k = group.first; k <= group.last; ++k)
        out.push_back({"value " + std::to_string(k), std::to_string(valueOf(values, k))});
    return out;
}

std::vector<NamedValue> namedValues(const LevelValues& values) {
    std::vector<NamedValue> out;
    for (const ValueGroup& group : valueGroups())
        for (NamedValue& named : namedValues(values, group))
            out.push_back(std::move(named));
    return out;
}

// Values 5 and 6 share a group, so both labels carry the same setting name; value 3 lists its
// three names separated by commas.
std::string valueLabel(int k) {
    std::string label = "value " + std::to_string(k);
    const GroupSettings* settings = settingsOfValue(k);
    if (!settings || settings->names.empty())
        return label;
    label += " (";
    for (std::size_t i = 0; i < settings->names.size(); ++i)
        label += std::string(i > 0 ? ", " : "") + std::string(settings->names[i]);
    return label + ")";
}

} // namespace brakkel
