#pragma once

#include "canvas/ImageList.h"
#include "compare/LevelsetDiff.h"
#include "store/LevelStore.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brakkel::tool {

// The picture of a diff's changed levels (Drawer::diff): each level before on the left and
// after on the right, under a caption, with every changed cell framed on both sides.
struct DiffPictureSource {
    const LevelStore& before;
    const LevelStore& after;
    const LevelsetDiff& diff;
    // The store level of each of diff's levels, in order; empty: diff's own numbers.
    const std::vector<int>& storeLevels;
    const Artwork& art;
    // Called before the first caption is written, on the drawing's thread: the captions'
    // font may still be loading elsewhere.
    std::function<void()> beforeText = [] {};
};

inline constexpr int kDiffCaptionHeight = 18; // above each level

// How many of the diff's levels the picture holds: as many as keep it within
// kDiffPictureHeightLimit.
int diffLevelsDrawn(const DiffPictureSource& source);

// The size of the picture of the first levelsDrawn changed levels.
QSize diffPictureSize(const DiffPictureSource& source, int levelsDrawn);

// The picture of the first levelsDrawn changed levels, drawn in colour: any stores, any
// artwork.
QImage diffPictureInColour(const DiffPictureSource& source, int levelsDrawn);

// The same picture as PNG file bytes, made straight as palette indexes: where every cell of
// both stores is one copy of its tile (TileCache) and the picture holds at most 256
// colours, which the tool's pictures of flat art do. Its pixels are those of
// diffPictureInColour, its bytes what pngOfPixels writes for them; without the colours
// of a whole level twice in memory, most of it written once. Nothing where it does not
// apply.
std::optional<std::string> diffPictureInPalette(const DiffPictureSource& source, int levelsDrawn);

} // namespace brakkel::tool
