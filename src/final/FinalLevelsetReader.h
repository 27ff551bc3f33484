#pragma once

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brakkel {

// A final levelset read back: the grid, the levels 1..N with their names, values and cells,
// the name length and the version, whatever the file carries. Only files with level info
// (the header, names and values) can be read: the others carry no grid. The file records no
// unit width; ".L08" files are read in one-byte units, every other name in two.
// How a final levelset with level info is laid out: what its first three units and its size
// tell.
struct FinalLevelsetLayout {
    int unitWidth = 2;
    int columns = 0;
    int rows = 0;
    int levelCount = 0; // N
    int nameLength = 0; // found from the file's size
};

struct ReadBackLevelset : FinalLevelsetLayout {
    int32_t version = 0;
    // Levels 1..N, names without the spaces that padded them, cells as the store holds them
    // (an opponent or Nubo written under its file code is given back its own).
    LevelStore store;
    uint32_t storedChecksum = 0;
    // Whether the checksum matches the key of the file's own name, as the game checks it.
    bool checksumMatches = false;
};

// Reads the final levelset at path. InOutError when it cannot be read; EditorError naming
// what is wrong when its bytes are no final levelset with level info (too short, a grid or
// level count out of range, a size that fits no name length).
ReadBackLevelset readFinalLevelset(const std::string& path);

// The same from the file's bytes and its name (for the unit width; the checksum is not
// checked).
ReadBackLevelset parseFinalLevelset(std::string_view bytes, std::string_view name);

// The layout alone, from the file's first bytes and its size, with the errors of
// readFinalLevelset: for a reader that says what a file holds without reading it all.
FinalLevelsetLayout readFinalLevelsetLayout(const std::string& path);

// A final levelset carries no window places, setup names, cell size, transparency, check
// box states or value captions. The header a work file unpacked from it gets: the grid, N
// levels with the last one current (the final levelset ends at the current level) and the
// name length from the file; the rest as a freshly started editor has it, but the window
// places, which no load reads, are 0. The lines that are such defaults, by number (lines
// 14 and 17 always hold 1).
WorkFileHeader unpackedWorkFileHeader(const ReadBackLevelset& levelset);
std::vector<int> unpackedDefaultLines();

} // namespace brakkel
