#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brakkel {

// The level settings of the editor window: their names, the positions of their controls and
// the codes those controls write into a level's values, as the game reads them. The window
// writes and shows the codes through these; the comparison names a value by the setting
// whose code it is. A new setting, position or code is added here and nowhere else.
//
// A code is the text a control writes into its value edit; the number stored is that text
// read as an integer (so "0612" is stored as 612).

// A track bar's positions, first..last.
struct PositionRange {
    int first = 0;
    int last = 0;
    constexpr bool contains(int position) const { return position >= first && position <= last; }
};

// The names the window gives the settings: its labels without their colon, its check boxes.
namespace settingNames {
inline constexpr std::string_view kStealsDonuts = "Opponent steals donuts";
inline constexpr std::string_view kShowQuestion = "Show '?'";
inline constexpr std::string_view kFieldOfView = "Field of view";
inline constexpr std::string_view kSpeedOpponents = "Speed Opponents";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kRandomDonuts = "Random donuts";
inline constexpr std::string_view kPreviewLevel = "preview level";
inline constexpr std::string_view kStoneset = "Stoneset";
} // namespace settingNames

// Value 3, five digits: whether opponents steal donuts and whether '?' is shown (kYes or kNo
// each), then the field of view: views 1..7 repeat their digit three times, the widest view
// 8 is "000".
inline constexpr char kYes = '1';
inline constexpr char kNo = '2';
inline constexpr PositionRange kFieldOfViews{1, 8};
std::string fieldOfViewCode(bool stealsDonuts, bool showQuestion, int view);
// The view that a third digit of value 3 stands for; 0 for a character that stands for none.
int fieldOfViewOfDigit(char digit);

// Values 5 and 6: the opponent speed pair of the positions 1..4. The leading zeros are the
// design's; the numbers stored are 612 and 712.
struct SpeedCode {
    std::string_view value5;
    std::string_view value6;
};
inline constexpr std::array<SpeedCode, 4> kSpeedCodes = {
    {{"1224", "0612"}, {"1524", "0712"}, {"2024", "1012"}, {"2424", "1212"}}};
inline constexpr PositionRange kSpeeds{1, static_cast<int>(kSpeedCodes.size())};
const SpeedCode& speedCode(int position); // position within kSpeeds

// Value 7: the music number, the position in decimal. The start-up default 0 has no position
// of its own: the game plays it, and the window shows it, as the first.
inline constexpr PositionRange kMusics{1, 10};
inline constexpr int kNoMusicChosen = 0;
std::string musicCode(int position);

// Value 10: 1000 + the number of random donuts; the level check reads it modulo 100.
inline constexpr PositionRange kRandomDonutCounts{0, 35};
std::string randomDonutsCode(int count);

// Value 11: whether the level is previewed.
inline constexpr std::string_view kPreviewOn = "1301";
inline constexpr std::string_view kPreviewOff = "1302";

// Value 12: the stone set in decimal followed by "001".
inline constexpr PositionRange kStoneSets{1, 10};
std::string stoneSetCode(int stoneSet);

} // namespace brakkel
