/*
 * Checks that the codes written for level settings and the names shown when levels are compared
 * agree in both directions. A position is turned into its code, stored as a number in one slot of
 * a default level, and read back as "name: text" lines through the value groups. Numbers that
 * match no code must come back as plain "value k" lines, so that a comparison never shows a
 * setting the level does not have. The value labels are checked against the same settings.
 */
#include "store/SettingCodes.h"
#include "compare/ValueNames.h"
#include "store/Convert.h"

#include <gtest/gtest.h>

using namespace brakkel;

namespace {

// Value k sits at index k - 1. The tests change one slot, or the pair 5 and 6, and leave the rest
// as here, so 1524 and 712 also turn up in expected texts.
const LevelValues kDefaults = {2016, 1008, 12000, 3008, 1524, 712, 0, 507, 2410, 1000, 1301, 1001};

// The code functions return text while a level holds numbers, so a code goes through the
// conversion before it is put in a slot.
int32_t stored(std::string_view code) {
    return strToInt(code);
}

// The named values of the group that holds value k, as "name: text" lines.
std::string namesOf(const LevelValues& values, int k) {
    // Values 5 and 6 form one group, so asking for either gives the lines of both. A k outside
    // every group yields a text that no expectation matches.
    for (const ValueGroup& group : valueGroups())
        if (k >= group.first && k <= group.last) {
            std::string lines;
            for (const NamedValue& named : namedValues(values, group))
                lines += named.name + ": " + named.text + "\n";
            return lines;
        }
    return "no group";
}

} // namespace

TEST(SettingCodes, ThirdDigitOfValue3NamesTheFieldOfView) {
    // View 8 is written as '0', so the digit '8' itself names nothing. An expected view of 0 means
    // no view; '/' is the character just before '0' and tests the lower edge.
    const struct {
        char digit;
        int view;
    } cases[] = {{'0', 8}, {'1', 1}, {'7', 7}, {'8', 0}, {'9', 0}, {'/', 0}, {'a', 0}, {'\0', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(fieldOfViewOfDigit(c.digit), c.view) << c.digit;
}

// Whatever a control of the window writes, the comparison names as that control's position:
// a code added to the window's table is known to both.
TEST(SettingCodes, EveryCodeAControlWritesIsNamedByItsPosition) {
    for (int view = kFieldOfViews.first; view <= kFieldOfViews.last; ++view)
        for (const bool steals : {true, false})
            for (const bool showQuestion : {true, false}) {
                // Three settings share value 3, so all their combinations are tried to show that
                // none disturbs the reading of another.
                LevelValues values = kDefaults;
                values[2] = stored(fieldOfViewCode(steals, showQuestion, view));
                EXPECT_EQ(namesOf(values, 3), std::string("Opponent steals donuts: ") +
                                                  (steals ? "yes" : "no") +
                                                  "\nShow '?': " + (showQuestion ? "yes" : "no") +
                                                  "\nField of view: " + std::to_string(view) + "\n")
                    << values[2];
            }
    for (int position = kSpeeds.first; position <= kSpeeds.last; ++position) {
        LevelValues values = kDefaults;
        // A speed is spread over two values, and both must be set from the same position, as half
        // a pair is not recognised.
        values[4] = stored(speedCode(position).value5);
        values[5] = stored(speedCode(position).value6);
        EXPECT_EQ(namesOf(values, 5), "Speed Opponents: " + std::to_string(position) + "\n");
    }
    const struct {
        int k;
        const char* name;
        PositionRange positions;
        std::string (*code)(int);
    } oneValueSettings[] = {
        {7, "Music", kMusics, musicCode},
        {10, "Random donuts", kRandomDonutCounts, randomDonutsCode},
        {12, "Stoneset", kStoneSets, stoneSetCode},
    };
    for (const auto& setting : oneValueSettings)
        for (int position = setting.positions.first; position <= setting.positions.last;
             ++position) {
            // Starting again from the defaults keeps the previous position's code out of this
            // round.
            LevelValues values = kDefaults;
            values[static_cast<std::size_t>(setting.k - 1)] = stored(setting.code(position));
            EXPECT_EQ(namesOf(values, setting.k),
                      std::string(setting.name) + ": " + std::to_string(position) + "\n");
        }
    for (const bool preview : {true, false}) {
        LevelValues values = kDefaults;
        values[10] = stored(preview ? kPreviewOn : kPreviewOff);
        EXPECT_EQ(namesOf(values, 11),
                  std::string("preview level: ") + (preview ? "yes\n" : "no\n"));
    }
}

// Values that no control writes keep their numbers; the default music 0 alone is named
// without a position of its own.
TEST(SettingCodes, ValuesNoControlWritesStayNumbers) {
    // Most rows are near misses: a number just past a range, a digit too many, or a valid code
    // with a minus sign. For value 5 or 6 the expected text has two lines, because when the pair
    // is not recognised each half is listed with its own number.
    const struct {
        int k;
        int32_t value;
        const char* names;
    } cases[] = {
        {3, 12001, "value 3: 12001\n"},   // field of view digits differ
        {3, 13000, "value 3: 13000\n"},   // '?' neither yes nor no
        {3, 12888, "value 3: 12888\n"},   // view 8 is written 000
        {3, 112000, "value 3: 112000\n"}, // one digit too many
        {3, 120, "value 3: 120\n"},
        {3, -1200, "value 3: -1200\n"},
        {5, 1000, "value 5: 1000\nvalue 6: 712\n"},
        {6, 1212, "value 5: 1524\nvalue 6: 1212\n"}, // a pair of two positions
        {7, 0, "Music: 0\n"},
        {7, 11, "value 7: 11\n"},
        {7, -1, "value 7: -1\n"},
        {10, 999, "value 10: 999\n"},
        {10, 1036, "value 10: 1036\n"},
        {11, 1300, "value 11: 1300\n"},
        {12, 0, "value 12: 0\n"},
        {12, 11001, "value 12: 11001\n"},
        {12, 1002, "value 12: 1002\n"},
        {12, -1001, "value 12: -1001\n"},
    };
    for (const auto& c : cases) {
        LevelValues values = kDefaults;
        values[static_cast<std::size_t>(c.k - 1)] = c.value;
        EXPECT_EQ(namesOf(values, c.k), c.names) << c.k << " = " << c.value;
    }
}

// A value that carries several settings lists them in the order of its comparison lines. Both
// halves of the speed pair name the same setting, and value 8, which carries none, gets the bare
// number.
TEST(SettingCodes, ValueLabelsNameTheSettingsAValueCarries) {
    EXPECT_EQ(valueLabel(3), "value 3 (Opponent steals donuts, Show '?', Field of view)");
    EXPECT_EQ(valueLabel(5), "value 5 (Speed Opponents)");
    EXPECT_EQ(valueLabel(6), "value 6 (Speed Opponents)");
    EXPECT_EQ(valueLabel(7), "value 7 (Music)");
    EXPECT_EQ(valueLabel(8), "value 8");
    EXPECT_EQ(valueLabel(10), "value 10 (Random donuts)");
    EXPECT_EQ(valueLabel(11), "value 11 (preview level)");
    EXPECT_EQ(valueLabel(12), "value 12 (Stoneset)");
}
