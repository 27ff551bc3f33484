/*
 * Builds the code texts that level settings are stored as, and reads a view digit back. Both
 * directions of the view share one constant, since view 8 is written as 0.
 */
#include "store/SettingCodes.h"

namespace brakkel {

namespace {

constexpr char kWidestViewDigit = '0';

} // namespace

std::string fieldOfViewCode(bool stealsDonuts, bool showQuestion, int view) {
    std::string code;
    code += stealsDonuts ? kYes : kNo;
    code += showQuestion ? kYes : kNo;
    code += std::string(3, view == kFieldOfViews.last ? kWidestViewDigit
                                                      : static_cast<char>('0' + view));
    return code;
}

int fieldOfViewOfDigit(char digit) {
    if (digit == kWidestViewDigit)
        return kFieldOfViews.last;
    // '1' to '7' pass; '8' and '9' give 0, because the widest view is written '0'.
    if (digit >= '0' + kFieldOfViews.first && digit < '0' + kFieldOfViews.last)
        return digit - '0';
    return 0;
}

const SpeedCode& speedCode(int position) {
    // Position 1 is index 0; at() throws for positions outside 1..4.
    return kSpeedCodes.at(static_cast<std::size_t>(position - kSpeeds.first));
}

std::string musicCode(int position) {
    return std::to_string(position);
}

std::string randomDonutsCode(int count) {
    // Four digits while the count has one or two: 1000 + count.
    return (count < 10 ? "100" : "10") + std::to_string(count);
}

std::string stoneSetCode(int stoneSet) {
    return std::to_string(stoneSet) + "001";
}

} // namespace brakkel
