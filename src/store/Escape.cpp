/*
 * Makes text printable by replacing control and direction characters with backslash forms, and
 * reads those forms back. escapeText walks the input one decoded UTF-8 sequence at a time and
 * picks a form for each; unescapeText tells the forms apart by the character after the backslash.
 * Both directions share the lowercase hex alphabet, so a change to one form must be made on both
 * sides.
 */
#include "store/Escape.h"

#include "store/Ansi.h"

#include <cstdint>

namespace brakkel {

namespace {
constexpr char kHex[] = "0123456789abcdef";

void appendByteForm(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Four digits are enough: the highest code point isEscapedCodePoint names is U+2069.
void appendCodePointForm(std::string& out, char32_t c) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(c >> shift) & 0xF];
}

// The code point of the well-formed UTF-8 sequence at the front of rest and its length, or
// length 0 when the first byte starts none.
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// rest must not be empty, since its first byte is read unchecked. E2 82 AC gives 0x2, then 0x82,
// then 0x20AC with length 3.
Decoded decodeUtf8(std::string_view rest) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    // C0 and C1 are left out because they could only start overlong forms; from F5 on, the value
    // would exceed U+10FFFF.
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (rest.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // The lead byte alone doesn't rule out every bad value: E0 80 80 decodes to 0, below the
    // smallest three-byte code 0x800, and is refused as overlong.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, length};
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Takes lowercase digits only, as kHex writes them. Callers pass two or four digits, so the shifts
// lose nothing.
std::optional<uint32_t> hexValue(std::string_view digits) {
    uint32_t value = 0;
    for (const char d : digits) {
        value <<= 4;
        if (d >= '0' && d <= '9')
            value |= static_cast<uint32_t>(d - '0');
        else if (d >= 'a' && d <= 'f')
            value |= static_cast<uint32_t>(d - 'a' + 10);
        else
            return std::nullopt;
    }
    return value;
}
} // namespace

bool isEscapedCodePoint(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string escapeText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Decoded decoded = decodeUtf8(bytes);
        if (decoded.length == 0) {
            appendByteForm(out, static_cast<unsigned char>(bytes.front()));
            // Only one byte is dropped, so the bytes after it are decoded afresh and a valid
            // character following a stray byte survives.
            bytes.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded.codePoint;
        if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c == 0x7F)
            appendByteForm(out, static_cast<unsigned char>(c));
        else if (isEscapedCodePoint(c))
            appendCodePointForm(out, c);
        else
            out.append(bytes.substr(0, decoded.length));
        bytes.remove_prefix(decoded.length);
    }
    return out;
}

std::optional<std::string> unescapeText(std::string_view escaped) {
    std::string out;
    while (!escaped.empty()) {
        const char c = escaped.front();
        if (c != '\\') {
            // Copying byte by byte keeps longer characters whole, as no byte of a multi-byte UTF-8
            // sequence equals a backslash.
            out += c;
            escaped.remove_prefix(1);
            continue;
        }
        if (escaped.size() >= 2 && escaped[1] == '\\') {
            out += '\\';
            escaped.remove_prefix(2);
        } else if (escaped.size() >= 4 && escaped[1] == 'x') {
            const std::optional<uint32_t> value = hexValue(escaped.substr(2, 2));
            if (!value)
                return std::nullopt;
            out += static_cast<char>(*value);
            escaped.remove_prefix(4);
        } else if (escaped.size() >= 6 && escaped[1] == 'u') {
            const std::optional<uint32_t> value = hexValue(escaped.substr(2, 4));
            // Surrogates are no characters, so they have no UTF-8 form to append.
            if (!value || (*value >= 0xD800 && *value <= 0xDFFF))
                return std::nullopt;
            appendUtf8(out, *value);
            escaped.remove_prefix(6);
        } else {
            // A lone backslash at the end, a form cut short or an unknown letter makes the whole
            // text fail, not just this piece.
            return std::nullopt;
        }
    }
    return out;
}

std::string escapeAnsiText(std::string_view ansi) {
    return escapeText(ansiToUtf8(ansi));
}

} // namespace brakkel
