// The escaping of printed texts, on any bytes, as UTF-8 and as Windows-1252:
//  - the escaped text holds no control (C0, DEL, C1), no mark or override of text direction
//    and no line or paragraph separator, and is well-formed UTF-8;
//  - unescaping it gives back the bytes (for Windows-1252, their UTF-8 form);
//  - text without anything to escape stays as it is.

#include "FuzzSupport.h"
#include "store/Ansi.h"
#include "store/Escape.h"

using namespace brakkel;

namespace {

// Decodes well-formed UTF-8 the slow way and checks every code point: false at the first
// that may not be printed, or at a byte that is no part of well-formed UTF-8.
bool printable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80                   ? 1
                     : lead >= 0xC2 && lead < 0xE0 ? 2
                     : lead >= 0xE0 && lead < 0xF0 ? 3
                     : lead >= 0xF0 && lead < 0xF5 ? 4
                                                   : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
            return false;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        const bool forbidden = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E ||
                               c == 0x200F || c == 0x2028 || c == 0x2029 ||
                               (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (forbidden)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string escaped = escapeText(bytes);
    FUZZ_CHECK(printable(escaped));
    FUZZ_CHECK(unescapeText(escaped) == std::string(bytes));
    if (printable(bytes) && bytes.find('\\') == std::string_view::npos)
        FUZZ_CHECK(escaped == bytes);

    const std::string ansi = escapeAnsiText(bytes);
    FUZZ_CHECK(printable(ansi));
    FUZZ_CHECK(unescapeText(ansi) == ansiToUtf8(bytes));
    return 0;
}
