#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace brakkel {

class LevelStore;
struct PictureOptions;
struct Artwork;

// The canvas's picture of one cell, kept for each value that shows other pictures: the fill
// colour, the grid mark at its top-left pixel, its background and its foreground picture,
// drawn as the whole picture draws them. Where no picture is larger than a cell and no cell
// numbers are written, a cell's pixels depend on its own value alone, and a part of the
// level's picture is one copy of a kept tile per cell instead of a fill, a grid mark and up
// to two pictures blended into place.
//
// The tiles are drawn on first use and kept until what they are drawn from changes (the
// layer and grid switches, the fill colour, the cell size, the foreground unit, the
// pictures). Not for use from two threads at once.
class TileCache {
public:
    TileCache() = default;
    // A copy keeps no tiles: they were drawn from the pictures of the original.
    TileCache(const TileCache&) {}
    TileCache& operator=(const TileCache&) {
        clear();
        return *this;
    }

    // Whether the tiles draw target's picture of the level exactly: target is RGB32 and of the
    // level's surface size, no cell numbers are written and no picture reaches beyond its cell.
    static bool applies(const QImage& target, const LevelStore& store,
                        const PictureOptions& options, const Artwork& art);
    // The same for the level's picture on any target of its surface size.
    static bool appliesTo(const LevelStore& store, const PictureOptions& options,
                          const Artwork& art);

    // The tile of a cell holding value, where appliesTo() holds: its pixels are what the
    // whole picture holds over that cell. It stays where it is until the cache is cleared.
    const QImage& tile(const LevelStore& store, const PictureOptions& options, const Artwork& art,
                       int32_t value);

    // Draws the part of the picture inside area (surface pixels) into target, where applies()
    // holds: afterwards that part is what the whole picture holds there.
    void drawArea(QImage& target, const LevelStore& store, const PictureOptions& options,
                  const Artwork& art, const QRect& area);

    // How many tiles are kept.
    int tileCount() const { return static_cast<int>(tiles_.size()); }
    void clear();

private:
    struct Inputs {
        bool backgrounds = false, foregrounds = false, smallGrid = false, bigGrid = false;
        uint32_t fill = 0;
        int cellWidth = 0, cellHeight = 0;
        int32_t foregroundUnit = 0;
        int listCounts[3] = {0, 0, 0};
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const LevelStore& store, const PictureOptions& options,
                           const Artwork& art);
    const QImage& tileOf(int32_t value, const Artwork& art);
    void drawFrom(const Inputs& inputs);

    Inputs inputs_;
    std::deque<QImage> tiles_; // a tile stays where it is while others are added
    // The pictures a cell shows, as (background index + 1) << 32 | (foreground index + 1),
    // 0 for a layer not drawn: which tile shows them.
    std::unordered_map<int64_t, int> byPictures_;
    std::unordered_map<int32_t, int> byValue_; // the same, looked up once per value
    static constexpr std::size_t kMaxValues = 4096;
};

} // namespace brakkel
