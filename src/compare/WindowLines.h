#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brakkel {

// Header lines 3 to 9 of a work file record where the editor's two windows were and how big
// the canvas window was: the canvas window's width, height, top and left, the editor
// window's top, left and height. Every save writes them and no load reads them, so moving a
// window changes the file and nothing else.
inline constexpr int kFirstWindowLine = 3;
inline constexpr int kLastWindowLine = 9;

// What normalize writes there: the windows as the editor first lays them out for the
// default grid of 30 x 24 cells of 15 pixels, placed at the left edge of the screen (their
// left depends on the screen's width, which a file does not know): the canvas window's
// client area 466 x 385 at top 5, the editor window below it at 390, 161 high.
inline constexpr std::array<int32_t, 7> kDefaultWindowLines = {466, 385, 5, 0, 390, 0, 161};

// The file's bytes with lines 3 to 9 holding kDefaultWindowLines and every other byte as it
// stands, line ends included. Lines are read as the editor reads them: a line ends at CR, an
// LF right after it belongs to the line end, and a byte 26 ends the text. A text that ends
// before line 9 has ended is given back as it stands.
std::string normalizeWindowLines(std::string_view bytes);

// Whether two files' texts differ, and only in lines 3 to 9.
bool onlyWindowLinesDiffer(std::string_view a, std::string_view b);

// The window lines of a text as one line for people, "canvas 466 x 385 at 0, 5; editor at
// 0, 390, 161 high", with "?" for a line that holds no integer; nothing when the text ends
// before line 9 has ended.
std::optional<std::string> windowLinesText(std::string_view text);

} // namespace brakkel
