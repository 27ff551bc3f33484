#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brakkel::tool {

// A picture as PNG file bytes, written for the tool's drawings: whole levels of flat art,
// millions of pixels in a few hundred colours. Such a picture is written with a palette
// (one byte a pixel instead of three), which makes the file smaller and its compression
// several times faster than a general writer's; a picture of more than 256 colours is
// written as 8-bit RGB. The rows are compressed in bands at once, one thread each; the
// bytes depend only on the pixels, never on the number of threads.
//
// pixels: height rows of width 32-bit pixels 0xAARRGGBB (the alpha byte is not written),
// a row every stride pixels.
std::string pngOfPixels(const uint32_t* pixels, int width, int height, std::size_t stride);

// Writes the rows first..end - 1 of a palette picture into rows, one row every stride bytes,
// each row width indexes into the palette. Called on several threads at once, for bands of
// rows apart.
using PaletteRows =
    std::function<void(int first, int end, unsigned char* rows, std::size_t stride)>;

// A picture of palette indexes as PNG file bytes, its rows made band by band as they are
// compressed, so that they are written and read while they are in the cache. palette holds
// 1..256 colours 0x00RRGGBB, sorted by value and each one used: such a picture is then the
// very bytes pngOfPixels writes for the same pixels.
std::string pngOfPaletteRows(int width, int height, const std::vector<uint32_t>& palette,
                             const PaletteRows& makeRows);

} // namespace brakkel::tool
