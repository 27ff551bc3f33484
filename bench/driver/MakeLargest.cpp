// Writes the levelsets that bench/compare.sh measures the tool and the editor on:
//
//   make_largest tool FILE     500 levels of 100 x 100 cells, every level meeting the
//                              rules and the header's current level at 500, so that
//                              check, info and build cover all five million cells
//   make_largest editor FILE   the largest levelset the editor window holds: 500 levels
//                              of 30 x 24 cells, saved as the editor saves it
//   make_largest ours FILE     the tool levelset as one designer edited it (a name and
//                              a block of cells in level 10), and
//   make_largest theirs FILE   as another did (values and cells in level 400): the three
//                              are what a merge of two branches meets
//   make_largest shorter FILE  the tool levelset without its last level, and
//   make_largest shorter-ours FILE  that one as the designer of ours edited it: with the
//                              tool levelset as theirs, a merge where theirs added a level

#include "../LargestLevelset.h"
#include "files/WorkFile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

using namespace brakkel;

namespace {

// Every rule met: a donut, a goal, a phoenix, an opponent and one Nubo, each on a platform,
// and value 10 asking for no random donuts. The other cells keep what the generator drew,
// with every hero it drew taken out.
void makeValid(LevelStore& store, int level) {
    for (int row = 0; row < store.rowCount; ++row)
        for (int column = 0; column < store.columnCount; ++column) {
            int32_t& cell = store.cell(level, column, row);
            const int32_t kind = cell / 100;
            if (kind == 10 || kind == 4 || kind == 5 || kind == 7)
                cell = cell % 100;
        }
    store.cell(level, 0, 0) = 301;
    store.cell(level, 1, 0) = 401;
    store.cell(level, 2, 0) = 501;
    store.cell(level, 3, 0) = 702;
    store.cell(level, 4, 0) = 1001;
    store.extraValue(level, 10) = 1000;
}

// A designer's edit: a block of 20 x 5 cells, inside the level's border rows.
void editLevel(LevelStore& store, int level, int32_t item) {
    for (int row = 40; row < 45; ++row)
        for (int column = 30; column < 50; ++column)
            store.cell(level, column, row) = item;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "tool" && mode != "editor" && mode != "ours" && mode != "theirs" &&
        mode != "shorter" && mode != "shorter-ours") {
        std::fprintf(stderr, "usage: %s tool|editor|ours|theirs|shorter|shorter-ours FILE\n",
                     argv[0]);
        return 2;
    }
    const bool forTool = mode != "editor";
    try {
        const int columns = forTool ? bench::kColumns : 30;
        const int rows = forTool ? bench::kRows : 24;
        auto store = std::make_unique<LevelStore>(LevelStore::withGrid(columns, rows, 500));
        if (forTool) {
            store = bench::largestLevelset();
        } else {
            // The same mix of items as the largest tool levelset, on the editor's grid.
            const auto big = bench::largestLevelset();
            for (int level = 1; level <= 500; ++level)
                for (int row = 0; row < rows; ++row)
                    for (int column = 0; column < columns; ++column)
                        store->cell(level, column, row) = big->cell(level, column, row);
            for (int level = 1; level <= 500; ++level) {
                store->levelName(level) = big->levelName(level);
                for (int k = 1; k <= kValueCount; ++k)
                    store->extraValue(level, k) = big->extraValue(level, k);
            }
        }
        for (int level = 1; level <= 500; ++level)
            makeValid(*store, level);
        const int levels = mode.starts_with("shorter") ? 499 : 500;
        if (mode == "ours" || mode == "shorter-ours") {
            store->levelName(10) = "Level 10, new";
            editLevel(*store, 10, 2);
        } else if (mode == "theirs") {
            store->extraValue(400, 7) = 5;
            editLevel(*store, 400, 304);
        }
        WorkFileHeader header = bench::largestHeader();
        header.columnCount = columns;
        header.rowCount = rows;
        header.currentLevel = levels;
        header.maxLevels = levels;
        SaveWorkFile(argv[2], header, *store, levels, "102");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
        return 1;
    }
}
