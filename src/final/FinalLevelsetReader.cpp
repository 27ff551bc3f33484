/*
 * Turns the bytes of a final levelset back into a level store and supplies the header for a work
 * file unpacked from it. Both ways of reading a file go through layoutOf, which takes the unit
 * width from the name, the grid and level count from the first three units, and the name length
 * from the size. parseFinalLevelset then moves one running unit index through names, values, cells
 * and version, so the order of its loops is the file format itself. The checksum is only stored by
 * the parser; readFinalLevelset compares it afterwards, by path.
 */
#include "final/FinalLevelsetReader.h"

#include "files/BoundedRead.h"
#include "files/TextLines.h"
#include "final/FinalLevelset.h"
#include "store/Errors.h"

#include <algorithm>

namespace brakkel {

namespace {

// The start values of the editor window's value captions and check boxes 1..21.
constexpr const char* kCaptionDefaults[kValueCount] = {"1", "4",  "7", "10", "2", "5",
                                                       "8", "11", "3", "6",  "9", "12"};
// Box n sits at index n - 1; the row notes count from 1.
constexpr std::array<bool, kWorkFileCheckBoxes> kCheckBoxDefaults = {
    false, false, true, false, false, true,                   // 1..6
    true,  true,  true, true,  true,  true, true, true, true, // 7..15
    true,  true,  true,                                       // 16..18
    false, false, true};                                      // 19..21
constexpr int kDefaultTransparency = 10;

// The codes an opponent and Nubo are written under, and the ones the store holds.
constexpr int32_t kOpponentFile = 1700, kOpponentStore = 700;
constexpr int32_t kNuboFile = 1800, kNuboStore = 1000;

std::string fileName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Letter case does not matter, so "a.l08" is read in one-byte units too. A name shorter than four
// characters cannot match and would make the substr position wrap.
bool endsWithL08(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string end(name.substr(name.size() - 4));
    // Taking each character as unsigned char keeps bytes above 127 from reaching toupper as
    // negative numbers, for which it is undefined.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return end == ".L08";
}

} // namespace

namespace {
// The layout of a file of size bytes named name, whose first bytes are head (at least the
// first three units, when the file holds them).
FinalLevelsetLayout layoutOf(std::string_view head, std::size_t size, std::string_view name) {
    FinalLevelsetLayout out;
    const int w = endsWithL08(fileName(name)) ? 1 : 2;
    out.unitWidth = w;
    // The smallest size counted here is the checksum plus four units (three of header, one of
    // version): 12 bytes at width 2, 8 at width 1. The size test comes first so that size - 4
    // cannot wrap below zero.
    if (size < 4 + 4 * static_cast<std::size_t>(w) || (size - 4) % w != 0)
        throw EditorError("too short or of odd length for a final levelset");
    const std::size_t units = (size - 4) / w;
    const auto unit = [&](std::size_t index) {
        const auto b = [&](std::size_t k) {
            return static_cast<int32_t>(static_cast<unsigned char>(head[index * w + k]));
        };
        return w == 1 ? b(0) : b(0) | (b(1) << 8);
    };
    out.columns = unit(0);
    out.rows = unit(1);
    out.levelCount = unit(2);
    // These ranges must hold before the arithmetic below: a level count of 0 would divide by zero,
    // and the limits keep the products small.
    if (out.columns < 1 || out.columns > kMaxColumns || out.rows < 1 || out.rows > kMaxRows ||
        out.levelCount < 1 || out.levelCount > kLevelLimit)
        throw EditorError("no final levelset with level info: grid " + std::to_string(out.columns) +
                          " x " + std::to_string(out.rows) + ", " + std::to_string(out.levelCount) +
                          " levels");
    const std::size_t n = static_cast<std::size_t>(out.levelCount);
    const std::size_t cells = n * static_cast<std::size_t>(out.rows * out.columns);
    // Header, names, values, cells, version: the names take what is left.
    const std::size_t fixed = 3 + 12 * n + cells + 1;
    // Example: 2 levels of 10 x 10 in 540 bytes at width 2 are 268 units; fixed is 3 + 24 + 200 +
    // 1 = 228, and the 40 left over give names of 20. Testing units <= fixed first refuses empty
    // names and keeps the unsigned subtraction from wrapping.
    if (units <= fixed || (units - fixed) % n != 0 || (units - fixed) / n > 255)
        throw EditorError("its size fits no name length for a final levelset of " +
                          std::to_string(out.columns) + " x " + std::to_string(out.rows) +
                          " cells and " + std::to_string(out.levelCount) + " levels");
    out.nameLength = static_cast<int>((units - fixed) / n);
    return out;
}
} // namespace

ReadBackLevelset parseFinalLevelset(std::string_view bytes, std::string_view name) {
    ReadBackLevelset out;
    // Assigns the layout part only; the version, store and checksum members are filled further
    // down.
    static_cast<FinalLevelsetLayout&>(out) = layoutOf(bytes, bytes.size(), name);
    const int w = out.unitWidth;
    const auto unit = [&](std::size_t index) -> int32_t {
        const auto b = [&](std::size_t k) {
            return static_cast<int32_t>(static_cast<unsigned char>(bytes[index * w + k]));
        };
        return w == 1 ? b(0) : b(0) | (b(1) << 8);
    };

    out.store = LevelStore::withGrid(out.columns, out.rows, out.levelCount);
    // Starts behind the three header units. Each read below advances it by one, so after the cells
    // it stands on the version, the last unit before the checksum.
    std::size_t at = 3;
    for (int level = 1; level <= out.levelCount; ++level) {
        std::string levelName;
        // One unit holds one character; at width 2 only its low byte is kept.
        for (int i = 0; i < out.nameLength; ++i)
            levelName += static_cast<char>(unit(at++) & 0xff);
        // The writer padded shorter names with spaces.
        while (!levelName.empty() && levelName.back() == ' ')
            levelName.pop_back();
        out.store.levelName(level) = levelName;
    }
    for (int level = 1; level <= out.levelCount; ++level)
        for (int k = 1; k <= kValueCount; ++k)
            out.store.extraValue(level, k) = unit(at++);
    // Cells lie row by row in the file, so the column loop has to be the inner one; swapping the
    // two would transpose the level.
    for (int level = 1; level <= out.levelCount; ++level)
        for (int row = 0; row < out.rows; ++row)
            for (int column = 0; column < out.columns; ++column) {
                int32_t value = unit(at++);
                // Only the hundreds change, the last two digits stay: 1703 becomes 703 and 1805
                // becomes 1005. One-byte units end at 255 and never get here.
                if (value >= kOpponentFile && value < kOpponentFile + 100)
                    value += kOpponentStore - kOpponentFile;
                else if (value >= kNuboFile && value < kNuboFile + 100)
                    value += kNuboStore - kNuboFile;
                out.store.cell(level, column, row) = value;
            }
    out.version = unit(at++);
    const std::size_t sumAt = bytes.size() - 4;
    // The lowest byte comes first in the file, so the loop starts at the last one: 78 56 34 12
    // gives 0x12345678.
    for (int k = 3; k >= 0; --k)
        out.storedChecksum = (out.storedChecksum << 8) |
                             static_cast<unsigned char>(bytes[sumAt + static_cast<std::size_t>(k)]);
    return out;
}

// A wrong checksum is no error here: the levelset is returned with checksumMatches false.
// Malformed bytes throw from the parser before the checksum is looked at.
ReadBackLevelset readFinalLevelset(const std::string& path) {
    const TextFile file = TextFile::read(path);
    ReadBackLevelset levelset = parseFinalLevelset(file.bytes(), path);
    levelset.checksumMatches = verifyFinalLevelset(path) == 1;
    return levelset;
}

// Six bytes are the three header units at width 2. With fewer than six, layoutOf refuses the size
// at either width before it looks at a unit.
FinalLevelsetLayout readFinalLevelsetLayout(const std::string& path) {
    const ReadableFile file(path);
    file.checkSize(kLargestFinalLevelset);
    char head[6];
    const std::size_t got = file.readAt(head, sizeof head, 0);
    // A file that shrank below its first units since it was opened is too short.
    const std::size_t size = got < sizeof head ? got : static_cast<std::size_t>(file.size());
    return layoutOf(std::string_view(head, got), size, path);
}

WorkFileHeader unpackedWorkFileHeader(const ReadBackLevelset& levelset) {
    WorkFileHeader header;
    header.cellWidth = kDefaultCellSize;
    header.cellHeight = kDefaultCellSize;
    header.columnCount = levelset.columns;
    header.rowCount = levelset.rows;
    header.currentLevel = levelset.levelCount;
    header.maxLevels = levelset.levelCount;
    header.transparency = kDefaultTransparency;
    header.checkBoxes = kCheckBoxDefaults;
    header.nameLength = levelset.nameLength;
    for (int k = 0; k < kValueCount; ++k)
        header.valueCaptions[static_cast<std::size_t>(k)] = kCaptionDefaults[k];
    return header;
}

// Ascending line numbers without 12 to 17 and 40.
std::vector<int> unpackedDefaultLines() {
    std::vector<int> lines;
    for (int line = 1; line <= kWorkFileHeaderLines; ++line)
        if (line < 12 || (line >= 18 && line != 40))
            lines.push_back(line);
    return lines;
}

} // namespace brakkel
