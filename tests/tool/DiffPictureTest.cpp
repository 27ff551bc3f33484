#include "tools/DiffPicture.h"
#include "canvas/ImageList.h"
#include "compare/LevelsetDiff.h"
#include "store/LevelStore.h"
#include "tools/PngWriter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace brakkel;
using namespace brakkel::tool;

namespace {

// A levelset whose cells show every picture of the artwork, side by side and over each
// other, and values that name no picture (the unknown-item mark).
LevelStore everyItem(int columns, int rows, int levels, int cellWidth, int cellHeight) {
    LevelStore store = LevelStore::withGrid(columns, rows, levels);
    store.cellWidth = cellWidth;
    store.cellHeight = cellHeight;
    const std::vector<int32_t> values = {0,   1,    2,    3,    4,    5,    9,   300,
                                         301, 302,  400,  500,  600,  700,  704, 800,
                                         900, 1000, 1001, 1100, 1300, 2500, 99,  -7};
    for (int level = 1; level <= levels; ++level)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                store.cell(level, c, r) =
                    values[static_cast<std::size_t>(c * 7 + r * 3 + level) % values.size()];
    return store;
}

// PNG bytes decoded to RGB32.
QImage decoded(const std::string& png) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                       "png");
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The palette drawing of a diff picture holds exactly the pixels of the colour drawing: the
// tiles, the marks on cells next to each other and at the edges, the captions of several
// levels at their rows, a taller side with the background below the other, and the file is
// the very bytes the colour drawing gives. Where a picture reaches beyond its cell the
// palette drawing stands aside.
TEST(DiffPicture, PaletteDrawingIsTheColourDrawing) {
    const Artwork art = Artwork::load();
    struct Case {
        const char* what;
        std::function<LevelStore()> before;
        std::function<void(LevelStore&)> change; // makes after from before
        bool inPalette;
    };
    const auto marked = [](LevelStore& after) {
        // Level 1: a block of cells next to each other at the top-left corner; level 3: the
        // bottom-right cell and a row across the grid.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                after.cell(1, c, r) = 300 + c;
        after.cell(3, after.columnCount - 1, after.rowCount - 1) = 1000;
        for (int c = 0; c < after.columnCount; ++c)
            after.cell(3, c, 4) = c % 2 ? 2 : 0;
    };
    const std::vector<Case> cases = {
        {"three levels, two changed, at the artwork's cell size",
         [] { return everyItem(12, 9, 3, 15, 15); }, marked, true},
        {"cells larger than the pictures", [] { return everyItem(7, 6, 3, 20, 16); }, marked, true},
        {"after on a taller grid with another fill colour",
         [] { return everyItem(10, 6, 3, 15, 15); },
         [&](LevelStore& after) {
             LevelStore taller = everyItem(10, 8, 3, 15, 15);
             taller.canvasFillColor = 0x800000; // navy
             marked(taller);
             after = std::move(taller);
         },
         true},
        {"cells smaller than the pictures", [] { return everyItem(8, 6, 3, 10, 10); }, marked,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelStore before = c.before();
        LevelStore after = c.before();
        c.change(after);
        const LevelsetDiff diff = diffLevelsets(before, after);
        ASSERT_EQ(diff.levels.size(), 2u);
        const std::vector<int> storeLevels;
        const DiffPictureSource source{before, after, diff, storeLevels, art};
        const int levels = diffLevelsDrawn(source);
        ASSERT_EQ(levels, 2);

        const QImage colour = diffPictureInColour(source, levels);
        ASSERT_EQ(colour.size(), diffPictureSize(source, levels));
        const std::optional<std::string> palette = diffPictureInPalette(source, levels);
        ASSERT_EQ(palette.has_value(), c.inPalette);
        if (!palette)
            continue;
        const QImage drawn = decoded(*palette);
        ASSERT_EQ(drawn.size(), colour.size());
        int wrong = 0;
        for (int y = 0; y < colour.height(); ++y)
            for (int x = 0; x < colour.width(); ++x)
                wrong += drawn.pixel(x, y) != colour.pixel(x, y);
        EXPECT_EQ(wrong, 0);
        // Compared as a whole, not printed: the files are tens of kilobytes.
        EXPECT_TRUE(*palette == pngOfPixels(reinterpret_cast<const uint32_t*>(colour.constBits()),
                                            colour.width(), colour.height(),
                                            static_cast<std::size_t>(colour.bytesPerLine()) / 4));
    }
}
