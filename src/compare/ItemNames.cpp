#include "compare/ItemNames.h"

#include <array>

namespace brakkel {

namespace {

constexpr int kBackgrounds = 9;  // 0 (none) and the codes 1..8
constexpr int kForegrounds = 11; // 0 (none) and the kinds 1..10
constexpr int32_t kUnit = 100;

// The palette's labels without "Item: ", in lower case as they stand inside a sentence.
constexpr std::array<const char*, kBackgrounds> kBackgroundNames = {
    "",         "weak platform", "hard platform", "background 3", "ladder",
    "- - pole", "I - pole",      "T - pole",      "+ - pole"};
// The bombs and the two further opponents have no label of their own: they are named after
// their pictures.
constexpr std::array<const char*, kForegrounds> kForegroundNames = {
    "",        "unarmed bomb", "armed bomb", "donut",      "goal", "phoenix",
    "? place", "opponent",     "opponent 8", "opponent 9", "Nubo"};

// Rows: background code 0..8; columns: foreground kind 0..10. See the header for the rule.
constexpr std::array<std::array<std::string_view, kForegrounds>, kBackgrounds> kCharacters = {{
    {".", "a", "A", "o", "O", "e", "i", "u", "U", "E", "I"},
    {"-", "ā", "Ā", "ō", "Ō", "ē", "ī", "ū", "Ū", "Ē", "Ī"},
    {"#", "â", "Â", "ô", "Ô", "ê", "î", "û", "Û", "Ê", "Î"},
    {"%", "ă", "Ă", "ŏ", "Ŏ", "ĕ", "ĭ", "ŭ", "Ŭ", "Ĕ", "Ĭ"},
    {"H", "ä", "Ä", "ö", "Ö", "ë", "ï", "ü", "Ü", "Ë", "Ï"},
    {"~", "ã", "Ã", "õ", "Õ", "ẽ", "ĩ", "ũ", "Ũ", "Ẽ", "Ĩ"},
    {"|", "á", "Á", "ó", "Ó", "é", "í", "ú", "Ú", "É", "Í"},
    {"T", "à", "À", "ò", "Ò", "è", "ì", "ù", "Ù", "È", "Ì"},
    {"+", "ą", "Ą", "ǫ", "Ǫ", "ę", "į", "ų", "Ų", "Ę", "Į"},
}};

bool startsWithVowel(std::string_view name) {
    return !name.empty() &&
           std::string_view("aeiouAEIOU").find(name.front()) != std::string_view::npos;
}

} // namespace

bool isKnownCell(int32_t value) {
    return value >= 0 && value <= kLargestKnownCell && value % kUnit < kBackgrounds &&
           value / kUnit < kForegrounds;
}

std::string cellName(int32_t value) {
    if (!isKnownCell(value))
        return "value " + std::to_string(value);
    const std::string_view background = kBackgroundNames[static_cast<std::size_t>(value % kUnit)];
    const std::string_view foreground = kForegroundNames[static_cast<std::size_t>(value / kUnit)];
    if (value == 0)
        return "empty";
    if (foreground.empty())
        return std::string(background);
    if (background.empty())
        return std::string(foreground);
    return std::string(foreground) + " in front of " +
           (startsWithVowel(background) ? "an " : "a ") + std::string(background);
}

std::string_view cellCharacter(int32_t value) {
    if (!isKnownCell(value))
        return "?";
    return kCharacters[static_cast<std::size_t>(value % kUnit)]
                      [static_cast<std::size_t>(value / kUnit)];
}

} // namespace brakkel
