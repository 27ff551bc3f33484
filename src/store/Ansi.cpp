#include "store/Ansi.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace brakkel {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between Windows-1252 and UTF-8");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; onInvalid is called with the remaining input when a sequence cannot be
    // converted and returns how many input bytes to skip after appending its replacement.
    template <typename OnInvalid> std::string run(std::string_view in, OnInvalid onInvalid) {
        std::string out;
        out.reserve(in.size() * 2);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[256];
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
            const std::size_t skip =
                std::min(inLeft, onInvalid(std::string_view(inPtr, inLeft), out));
            inPtr += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the (possibly broken) UTF-8 sequence at the front of rest: the lead byte and
// the continuation bytes that follow it, at most as many as the lead announces.
std::size_t utf8SequenceLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest.front());
    std::size_t announced = 1;
    if (lead >= 0xC2 && lead < 0xE0)
        announced = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        announced = 3;
    else if (lead >= 0xF0 && lead < 0xF5)
        announced = 4;
    std::size_t length = 1;
    while (length < announced && length < rest.size() &&
           (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Both encodings agree on the first 128 codes, which most names and messages keep to:
// they need no converter.
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

} // namespace

std::string ansiToUtf8(std::string_view ansi) {
    if (isAscii(ansi))
        return std::string(ansi);
    Converter converter("UTF-8", "WINDOWS-1252");
    return converter.run(ansi, [](std::string_view rest, std::string& out) {
        // Unassigned byte 0x81, 0x8D, 0x8F, 0x90 or 0x9D: keep it as the C1 control of the
        // same number, so that it survives a round trip.
        const auto byte = static_cast<unsigned char>(rest.front());
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
        return std::size_t{1};
    });
}

std::string utf8ToAnsi(std::string_view utf8) {
    if (isAscii(utf8))
        return std::string(utf8);
    Converter converter("WINDOWS-1252", "UTF-8");
    return converter.run(utf8, [](std::string_view rest, std::string& out) {
        const auto lead = static_cast<unsigned char>(rest.front());
        const std::size_t length = utf8SequenceLength(rest);
        // The C1 controls that stand for the code page's unassigned bytes go back as
        // those bytes.
        if (length == 2 && lead == 0xC2) {
            const auto byte = static_cast<unsigned char>(rest[1]);
            if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
                out += static_cast<char>(byte);
                return length;
            }
        }
        out += '?';
        return length;
    });
}

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace brakkel
