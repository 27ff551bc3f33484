#pragma once

// A general tile map editor (tiled, 1.8) run beside this editor on the benches' X server, to
// time its bucket fill and its zoom step the way this editor's are timed: on an empty
// orthogonal map of 15 x 15 pixel tiles whose tileset the bench draws itself, with settings
// of its own (never the user's), the window sized so that the map view takes the given size,
// at 100%, a tile and the Bucket Fill tool chosen and the docks and tool bars hidden.
#include "tests/e2e/Desktop.h"

#include <cstdint>
#include <filesystem>
#include <xcb/xcb.h>

namespace peer {

namespace fs = std::filesystem;

// The colour of the map's background (where no tile is) and of the tile the fill puts down;
// neither shows anywhere else on the screen.
struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
inline constexpr Colour kEmpty{64, 224, 208};
inline constexpr Colour kFillTile{200, 40, 160};

class TileEditor {
public:
    // program is the tiled to run; its map, tileset, settings and log go into folder.
    TileEditor(e2e::Desktop& desktop, fs::path program, fs::path folder);
    TileEditor(const TileEditor&) = delete;
    TileEditor& operator=(const TileEditor&) = delete;

    // Writes the map of columns x rows empty tiles, starts the editor on it and readies it as
    // above; the map must be larger than the view. Returns the map view on the screen, all of
    // it empty map. Throws std::runtime_error saying what did not come (the window, the
    // tileset, the map) within a minute.
    e2e::Rect start(int columns, int rows, int viewWidth, int viewHeight);
    void stop() { process_.stop(); }

private:
    void writeMap(int columns, int rows) const;
    void writeSettings() const;

    e2e::Desktop& desktop_;
    fs::path program_;
    fs::path folder_;
    e2e::Process process_;
};

// The smallest rectangle of the screen area holding every pixel of the colour exactly;
// empty (width 0) when none does. Expects the screen's usual 32 bits a pixel, blue first.
e2e::Rect boxOfColour(xcb_connection_t* x, xcb_window_t root, const e2e::Rect& area, Colour colour);

// The number of pixels of the colour in the screen area.
long pixelsOfColour(xcb_connection_t* x, xcb_window_t root, const e2e::Rect& area, Colour colour);

} // namespace peer
