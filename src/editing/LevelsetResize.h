#pragma once

#include "store/LevelStore.h"

#include <cstdint>

namespace brakkel {

// A new grid and level count for a levelset that keeps its cells: columns and rows come and
// go at the right and the bottom, or on both sides alike; levels at the end.
enum class ResizeAnchor {
    TopLeft, // the top-left cell stays where it is
    Middle,  // the middle stays; an odd column or row comes or goes at the right or the bottom
};

struct LevelsetSize {
    int columns = 0;
    int rows = 0;
    int levels = 0;
    bool operator==(const LevelsetSize&) const = default;
};

// Where column (or row) 0 of a grid `from` cells wide lands in the grid resized to `to`
// cells: 0 or more when cells are added before it, less than 0 when cells before it are cut.
// Resizing back gives the opposite offset, so that a resize and its way back line up.
int ResizeOffset(int from, int to, ResizeAnchor anchor);

// The same levels on the new grid (the store's levels 1..min(count, size.levels)), each kept
// cell where the anchor puts it; added cells and levels are empty.
CellArray ResizedLevelField(const LevelStore& store, const LevelsetSize& size, ResizeAnchor anchor);

// A one-level buffer of the store's grid ([column][row]) on a grid of columns x rows.
CellArray ResizedLevelBuffer(const CellArray& buffer, int columns, int rows, ResizeAnchor anchor);

// How many cells holding an item the resize would lose: those of the levels cut at the end,
// and those of the columns and rows cut from the levels kept.
int64_t CutItemCells(const LevelStore& store, const LevelsetSize& size, ResizeAnchor anchor);

// Resizes the levelset in place: the level field, the column and row count and the level
// clipboard's cells follow the anchor; the one-step undo buffer is emptied. Levels added at
// the end get no name and `values`; names and values of cut levels stay where they are, as
// they do beyond the level count. Returns the level field it replaced. Throws
// std::out_of_range, before anything changes, for a size outside 1..100 columns, 1..100 rows
// and 1..500 levels.
CellArray ResizeLevelset(LevelStore& store, const LevelsetSize& size, ResizeAnchor anchor,
                         const LevelValues& values);

} // namespace brakkel
