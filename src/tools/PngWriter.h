#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

} // namespace brakkel::tool
