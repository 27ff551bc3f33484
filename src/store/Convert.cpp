/*
 * Turns decimal text into a 32-bit integer: parseInt answers bad text with nullopt, and the two
 * wrappers turn that into a ConvertError.
 */
#include "store/Convert.h"

#include "store/Errors.h"

namespace brakkel {

std::optional<int32_t> parseInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text, blanks alone and a bare sign end here.
    if (i == text.size())
        return std::nullopt;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (ch - '0');
        // The magnitude may reach 2147483648 because "-2147483648" is valid; stopping here also
        // keeps a long digit string from overflowing int64_t.
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // Without a minus sign, 2147483648 is one too many.
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t strToInt(std::string_view text) {
    if (auto value = parseInt(text))
        return *value;
    throw ConvertError(text);
}

int32_t ansiStrToInt(std::string_view ansiText) {
    if (auto value = parseInt(ansiText))
        return *value;
    throw ConvertError::fromAnsi(ansiText);
}

} // namespace brakkel
