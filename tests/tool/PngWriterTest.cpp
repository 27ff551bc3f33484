#include "tools/PngWriter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using brakkel::tool::pngOfPixels;

namespace {

// The colour type byte of a PNG's header chunk: 3 a palette, 2 RGB.
int colourType(const std::string& png) {
    return static_cast<unsigned char>(png.at(25));
}

} // namespace

// Whatever the picture, the file decodes to its pixels (the alpha byte left out): with a
// palette up to 256 colours, as RGB above; over several bands of rows, from rows that lie
// apart in memory, and the same bytes every time.
TEST(PngWriter, DecodesToThePixelsItWasGiven) {
    struct Case {
        const char* what;
        int width, height;
        std::size_t stride;
        std::function<uint32_t(int, int)> pixel;
        int colourType;
    };
    const std::vector<Case> cases = {
        {"one pixel", 1, 1, 1, [](int, int) { return 0xff102030u; }, 3},
        {"flat art over several bands of rows", 3024, 700, 3024,
         [](int x, int y) {
             return 0xff000000u |
                    static_cast<uint32_t>(((x / 30) * 7 + (y / 15) * 13) % 200) * 0x010101u;
         },
         3},
        {"exactly 256 colours, each band with others", 64, 400, 64,
         [](int x, int y) { return 0xff000000u | static_cast<uint32_t>((x + y * 64) % 256) << 8; },
         3},
        {"257 colours", 257, 3, 257,
         [](int x, int) { return 0xff000000u | static_cast<uint32_t>(x) * 0x010203u; }, 2},
        {"a gradient of many colours over several bands", 300, 300, 300,
         [](int x, int y) {
             return 0xff000000u | static_cast<uint32_t>(x << 16 | y << 8 | (x ^ y));
         },
         2},
        {"rows that lie apart, alpha bytes of any value", 5, 200, 9,
         [](int x, int y) {
             return static_cast<uint32_t>(x * 40) << 24 |
                    static_cast<uint32_t>(y % 3) * 0x00405060u;
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> pixels(c.stride * static_cast<std::size_t>(c.height), 0xdeadbeefu);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels[static_cast<std::size_t>(y) * c.stride + static_cast<std::size_t>(x)] =
                    c.pixel(x, y);
        const std::string png = pngOfPixels(pixels.data(), c.width, c.height, c.stride);
        EXPECT_EQ(colourType(png), c.colourType);
        EXPECT_EQ(pngOfPixels(pixels.data(), c.width, c.height, c.stride), png);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                         static_cast<int>(png.size()), "png"));
        decoded = decoded.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.width(), c.width);
        ASSERT_EQ(decoded.height(), c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += decoded.pixel(x, y) != (0xff000000u | (c.pixel(x, y) & 0xffffffu));
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_THROW(pngOfPixels(nullptr, 0, 5, 0), std::invalid_argument);
}

// A palette picture made band by band, a few rows at a time, is the very file pngOfPixels
// writes for its pixels: rows of pieces that end inside a band and a last band that ends
// early, one colour or many.
TEST(PngWriter, PaletteRowsAreThePixelsFile) {
    struct Case {
        const char* what;
        int width, height, colours;
    };
    const std::vector<Case> cases = {
        {"one pixel", 1, 1, 1},
        {"several bands, the last one short", 301, 700, 200},
        {"256 colours", 64, 129, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto colourAt = [&](int x, int y) { return (x / 3 + y * 7) % c.colours; };
        std::vector<uint32_t> palette;
        for (int i = 0; i < c.colours; ++i)
            palette.push_back(static_cast<uint32_t>(i) * 0x010305u + 0x20u);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels.push_back(0xff000000u | palette[static_cast<std::size_t>(colourAt(x, y))]);
        // Only the colours used belong in the palette.
        std::vector<uint32_t> used;
        for (const uint32_t pixel : pixels)
            used.push_back(pixel & 0xffffffu);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        const std::string png = brakkel::tool::pngOfPaletteRows(
            c.width, c.height, used,
            [&](int first, int end, unsigned char* rows, std::size_t stride) {
                for (int y = first; y < end; ++y)
                    for (int x = 0; x < c.width; ++x)
                        rows[(y - first) * stride + x] = static_cast<unsigned char>(
                            std::lower_bound(used.begin(), used.end(),
                                             pixels[y * c.width + x] & 0xffffffu) -
                            used.begin());
            });
        EXPECT_TRUE(png == pngOfPixels(pixels.data(), c.width, c.height,
                                       static_cast<std::size_t>(c.width)));
    }
    const auto none = [](int, int, unsigned char*, std::size_t) {};
    EXPECT_THROW(brakkel::tool::pngOfPaletteRows(4, 4, {}, none), std::invalid_argument);
    EXPECT_THROW(brakkel::tool::pngOfPaletteRows(4, 4, std::vector<uint32_t>(257, 0), none),
                 std::invalid_argument);
    EXPECT_THROW(brakkel::tool::pngOfPaletteRows(0, 4, {1}, none), std::invalid_argument);
}
