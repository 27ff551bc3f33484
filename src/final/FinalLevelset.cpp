#include "final/FinalLevelset.h"

#include "editing/LevelOrder.h"
#include "files/LargeBuffer.h"
#include "final/LevelCheck.h"
#include "store/Ansi.h"
#include "store/Convert.h"
#include "store/Errors.h"
#include "store/LargestCellValue.h"
#include "store/Parallel.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brakkel {

namespace {

std::string_view nameOf(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void requireValid(const FinalLevelsetInput& input) {
    if (input.store == nullptr)
        throw std::invalid_argument("final levelset without a store");
    const LevelStore& store = *input.store;
    if (input.columns != store.columnCount || input.rows != store.rowCount ||
        store.levelField.columns() != input.columns)
        throw std::invalid_argument("final levelset grid differs from the store's");
    if (input.levelCount < 1 || input.levelCount > store.maxLevels() ||
        input.levelCount > kLevelLimit)
        throw std::invalid_argument("final levelset level count out of range");
    if (input.nameLength < 0)
        throw std::invalid_argument("final levelset name length negative");
    if (input.unitWidth != 1 && input.unitWidth != 2)
        throw std::invalid_argument("final levelset unit width must be 1 or 2");
}

// The game knows an opponent and the hero in the final file by other kinds than the editor
// uses: opponent 7 becomes 17, the hero 10 becomes 18, each on its own background.
int32_t remappedCell(int32_t value) {
    if (value >= 700 && value <= 799)
        return value + 1000;
    if (value >= 1000 && value <= 1099)
        return value + 800;
    return value;
}

// Writes units into memory that was sized for all of them beforehand.
class UnitWriter {
public:
    UnitWriter(char* at, int width) : at_(at), width_(width) {}
    // The low bytes of the 32-bit two's-complement value, least significant first.
    void put(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        *at_++ = static_cast<char>(bits & 0xFF);
        if (width_ == 2)
            *at_++ = static_cast<char>((bits >> 8) & 0xFF);
    }
    const char* at() const { return at_; }

private:
    char* at_;
    int width_;
};

// Whether a cell of the run is larger than limit: four cells at a time, without a branch
// per cell.
bool anyCellAboveInRun(const int32_t* cells, std::size_t count, int32_t limit) {
    std::size_t i = 0;
    bool above = false;
#if defined(__SSE2__)
    const __m128i bound = _mm_set1_epi32(limit);
    __m128i any = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
        any = _mm_or_si128(
            any,
            _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), bound));
    above = _mm_movemask_epi8(any) != 0;
#endif
    for (; i < count; ++i)
        above |= cells[i] > limit;
    return above;
}

// The same over a whole level field, a large one in parts at once: the field is larger than
// the caches, and one core alone waits for memory.
bool anyCellAbove(std::span<const int32_t> cells, int32_t limit) {
    const int parts = partsFor(static_cast<int64_t>(cells.size()), kTwoThreadCells);
    std::vector<char> above(static_cast<std::size_t>(parts), 0);
    rethrowFirst(runInParts(parts, [&](int k) {
        const std::size_t first = cells.size() * static_cast<std::size_t>(k) / above.size();
        const std::size_t last = cells.size() * static_cast<std::size_t>(k + 1) / above.size();
        above[static_cast<std::size_t>(k)] =
            anyCellAboveInRun(cells.data() + first, last - first, limit);
    }));
    return std::find(above.begin(), above.end(), 1) != above.end();
}

} // namespace

FinalLevelsetInput FinalLevelsetInput::fromStore(const LevelStore& store, int levelCount) {
    FinalLevelsetInput input;
    input.store = &store;
    input.columns = store.columnCount;
    input.rows = store.rowCount;
    input.levelCount = levelCount;
    return input;
}

int32_t FileKey(std::string_view path) {
    // A name that is no UTF-8 was made where names are in an 8-bit code page, and its
    // bytes are the codes the editor there would sum.
    const std::string_view bytes = nameOf(path);
    const std::string name = isUtf8(bytes) ? utf8ToAnsi(bytes) : std::string(bytes);
    uint32_t sum = 0;
    uint32_t position = 1;
    for (const char ch : name) {
        uint32_t code = static_cast<uint8_t>(ch);
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        sum += code * position++;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(kFileKeyBase) - sum);
}

std::string withDefaultExtension(std::string_view path, int unitWidth) {
    std::string result(path);
    if (nameOf(path).find('.') == std::string_view::npos)
        result += unitWidth == 1 ? ".L08" : ".LEV";
    return result;
}

namespace {
// The limit message, where cellsAbove() tells whether a cell of the field is larger than 16
// bits hold; it is asked only for a 16-bit set.
std::optional<FinalLevelsetMessage> limitMessage(const FinalLevelsetInput& input,
                                                 const std::function<bool()>& cellsAbove) {
    const auto warning = [](std::string_view text) {
        return FinalLevelsetMessage{std::string(text), std::string(kLimitCaption),
                                    FinalLevelsetMessage::Icon::Error};
    };
    if (input.unitWidth == 1 && input.withLevelInfo &&
        (input.columns > 255 || input.rows > 255 || input.levelCount > 255))
        return warning(kLimit8BitText);
    if (input.unitWidth == 2 && cellsAbove())
        return warning(kLimit16BitText);
    return std::nullopt;
}
} // namespace

std::optional<FinalLevelsetMessage> finalLevelsetLimitMessage(const FinalLevelsetInput& input) {
    requireValid(input);
    return limitMessage(
        input, [&] { return anyCellAbove(input.store->levelField.raw(), kLargestFinalCellValue); });
}

std::vector<int> failingLevels(const LevelStore& store, int levelCount) {
    std::vector<int> failing;
    const std::vector<LevelCheckResult> results = CheckLevels(store, levelCount);
    for (int level = 1; level <= levelCount; ++level)
        if (!results[static_cast<std::size_t>(level - 1)].passes())
            failing.push_back(level);
    return failing;
}

FinalLevelsetMessage failingLevelsMessage(const std::vector<int>& levels) {
    std::string text = "The following levels aren`t corrcet: \r\n\r\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(levels[i]);
    }
    text += "\r\n\r\nCan`t save levelset!";
    return {std::move(text), std::string(kFailingLevelsCaption), FinalLevelsetMessage::Icon::Error};
}

std::vector<int> levelsLeftOut(const LevelStore& store, int levelCount, int maxLevels) {
    std::vector<int> levels;
    for (int level = std::max(levelCount, 0) + 1; level <= std::min(maxLevels, store.maxLevels());
         ++level)
        if (!levelIsEmpty(store, level))
            levels.push_back(level);
    return levels;
}

std::string levelsLeftOutText(const LevelStore& store, const std::vector<int>& levels,
                              int levelCount) {
    constexpr std::size_t kListed = 10;
    std::string list;
    const std::size_t listed = std::min(levels.size(), kListed);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0)
            list += (i + 1 == listed && levels.size() <= kListed) ? " and " : ", ";
        list += std::to_string(levels[i]);
    }
    if (levels.size() > kListed)
        list += ", \u2026";
    // A level left out holds an item or a name; one with a name alone holds no item.
    const bool nameOnly = std::any_of(levels.begin(), levels.end(), [&](int level) {
        return level >= 1 && level <= store.maxLevels() && !levelHoldsItems(store, level);
    });
    const bool one = levels.size() == 1;
    const std::string current = std::to_string(levelCount);
    return (one ? "Level " : "Levels ") + list + (one ? " holds items" : " hold items") +
           (nameOnly ? " or a name" : "") + (one ? " but comes" : " but come") +
           " after the current level " + current + ", so the final levelset holds levels 1 to " +
           current + " only.";
}

namespace {
// Where the parts of the body lie: the header, names and level values, then the cells level
// by level, then the version number.
struct BodyLayout {
    std::size_t headBytes = 0;
    std::size_t levelBytes = 0;
    std::size_t size = 0; // the whole body
};

// Checks the input first.
BodyLayout bodyLayout(const FinalLevelsetInput& input) {
    requireValid(input);
    const auto width = static_cast<std::size_t>(input.unitWidth);
    const auto n = static_cast<std::size_t>(input.levelCount);
    BodyLayout layout;
    layout.headBytes =
        (input.withLevelInfo ? 3 + n * (static_cast<std::size_t>(input.nameLength) + kValueCount)
                             : 0) *
        width;
    layout.levelBytes =
        static_cast<std::size_t>(input.rows) * static_cast<std::size_t>(input.columns) * width;
    layout.size = layout.headBytes + n * layout.levelBytes + width;
    return layout;
}

// The header, the names and the level values: headBytes bytes.
void writeHead(const FinalLevelsetInput& input, char* out) {
    if (!input.withLevelInfo)
        return;
    const LevelStore& store = *input.store;
    const int n = input.levelCount;
    UnitWriter unit(out, input.unitWidth);
    unit.put(input.columns);
    unit.put(input.rows);
    unit.put(n);
    for (int level = 1; level <= n; ++level) {
        const std::string& name = store.levelName(level); // already Windows-1252
        for (int i = 0; i < input.nameLength; ++i)
            unit.put(i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[i]) : ' ');
    }
    for (int level = 1; level <= n; ++level)
        for (int k = 1; k <= kValueCount; ++k)
            unit.put(store.extraValue(level, k));
}

#if defined(__SSE2__)
// remappedCell() on four cells at once.
__m128i remappedCells(__m128i cells) {
    const auto within = [&](int32_t first, int32_t last) {
        return _mm_and_si128(_mm_cmpgt_epi32(cells, _mm_set1_epi32(first - 1)),
                             _mm_cmplt_epi32(cells, _mm_set1_epi32(last + 1)));
    };
    const __m128i opponent = _mm_and_si128(within(700, 799), _mm_set1_epi32(1000));
    const __m128i hero = _mm_and_si128(within(1000, 1099), _mm_set1_epi32(800));
    return _mm_add_epi32(cells, _mm_or_si128(opponent, hero));
}

// Eight cells of a column, remapped, as their low 16 bits.
__m128i eightUnits(const int32_t* cells) {
    const auto low16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    const __m128i a = remappedCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)));
    const __m128i b = remappedCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 4)));
    return _mm_packs_epi32(low16(a), low16(b)); // in range: the packing keeps every value
}
#endif

// One level's cells, row by row, at out (levelBytes bytes). The field holds them column by
// column: 16-bit units go in tiles of 8 x 8, turned over in registers.
void writeLevelCells(const FinalLevelsetInput& input, int level, char* out) {
    const CellArray& field = input.store->levelField;
    const int columns = input.columns;
    const int rows = input.rows;
    const int base = (level - 1) * rows;
    int tiledRows = 0;
    int tiledColumns = 0;
#if defined(__SSE2__)
    if (input.unitWidth == 2) {
        tiledRows = rows / 8 * 8;
        tiledColumns = columns / 8 * 8;
        const auto stride = static_cast<std::size_t>(columns) * 2;
        const int32_t* const cells = field.raw().data();
        const auto height = static_cast<std::size_t>(field.height());
        for (int row = 0; row < tiledRows; row += 8) {
            for (int column = 0; column < tiledColumns; column += 8) {
                __m128i v[8];
                for (int j = 0; j < 8; ++j)
                    v[j] = eightUnits(cells + static_cast<std::size_t>(column + j) * height +
                                      static_cast<std::size_t>(base + row));
                // v[j] holds rows row..row+7 of column+j; t[i] shall hold columns of row+i.
                const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]);
                const __m128i a1 = _mm_unpackhi_epi16(v[0], v[1]);
                const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]);
                const __m128i a3 = _mm_unpackhi_epi16(v[2], v[3]);
                const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]);
                const __m128i a5 = _mm_unpackhi_epi16(v[4], v[5]);
                const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]);
                const __m128i a7 = _mm_unpackhi_epi16(v[6], v[7]);
                const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
                const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
                const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
                const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
                const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
                const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
                const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
                const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
                const __m128i t[8] = {_mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4),
                                      _mm_unpacklo_epi64(b1, b5), _mm_unpackhi_epi64(b1, b5),
                                      _mm_unpacklo_epi64(b2, b6), _mm_unpackhi_epi64(b2, b6),
                                      _mm_unpacklo_epi64(b3, b7), _mm_unpackhi_epi64(b3, b7)};
                char* at = out + static_cast<std::size_t>(row) * stride +
                           static_cast<std::size_t>(column) * 2;
                for (int i = 0; i < 8; ++i)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i * stride), t[i]);
            }
        }
    }
#endif
    // What the tiles leave: the last columns of the tiled rows, then the rows below them.
    const auto put = [&](int row, int column) {
        UnitWriter unit(out + (static_cast<std::size_t>(row) * columns + column) *
                                  static_cast<std::size_t>(input.unitWidth),
                        input.unitWidth);
        unit.put(remappedCell(field(column, base + row)));
    };
    for (int column = tiledColumns; column < columns; ++column)
        for (int row = 0; row < tiledRows; ++row)
            put(row, column);
    for (int column = 0; column < columns; ++column)
        for (int row = tiledRows; row < rows; ++row)
            put(row, column);
}

// Levels in parts of a large set at once: every part gets about as many levels.
int levelParts(const FinalLevelsetInput& input) {
    const int n = input.levelCount;
    return std::min(partsFor(int64_t{n} * input.rows * input.columns, kTwoThreadCells),
                    std::max(n, 1));
}

int firstLevelOfPart(const FinalLevelsetInput& input, int parts, int k) {
    return 1 + static_cast<int>(int64_t{input.levelCount} * k / parts);
}

// Writes the body's bytes to out.
void writeBody(const FinalLevelsetInput& input, char* out, const BodyLayout& layout) {
    // Converted first: a version that is no integer must leave nothing written.
    const int32_t version = strToInt(input.versionText);
    writeHead(input, out);
    char* const cells = out + layout.headBytes;
    const int parts = levelParts(input);
    rethrowFirst(runInParts(parts, [&](int k) {
        for (int level = firstLevelOfPart(input, parts, k);
             level < firstLevelOfPart(input, parts, k + 1); ++level)
            writeLevelCells(input, level,
                            cells + static_cast<std::size_t>(level - 1) * layout.levelBytes);
    }));
    UnitWriter last(cells + static_cast<std::size_t>(input.levelCount) * layout.levelBytes,
                    input.unitWidth);
    last.put(version);
    if (last.at() != out + layout.size)
        throw std::logic_error("final levelset size miscounted");
}

// The least the writer of a large set hands to the system at once.
constexpr std::size_t kLeastWrite = std::size_t{256} << 10;

// Writes the body into the save's temporary file. The cells of a large set are made in
// parts at once while this thread writes them out in order, each run of levels as soon as
// its part has made it: the file is written (one writer: the file system lets one thread
// at a time write a file) while the rest is still being made, and the system starts putting
// every run on the disk right away.
// What the limits and the level rules find in the levels written, found by the parts that
// make them while the levels are still in their caches.
struct LevelFindings {
    bool complete = false;           // every level written was looked at
    std::atomic<bool> above = false; // a cell beyond 16 bits
    std::vector<char> failing;       // per level, 1 where the level fails its rules
};

// Whether a cell of a level is larger than limit, column by column.
bool levelCellAbove(const FinalLevelsetInput& input, int level, int32_t limit) {
    const CellArray& field = input.store->levelField;
    const int32_t* const cells = field.raw().data();
    const auto height = static_cast<std::size_t>(field.height());
    const auto base = static_cast<std::size_t>(level - 1) * static_cast<std::size_t>(input.rows);
    bool above = false;
    for (int column = 0; column < input.columns; ++column)
        above |= anyCellAboveInRun(cells + static_cast<std::size_t>(column) * height + base,
                                   static_cast<std::size_t>(input.rows), limit);
    return above;
}

// The same for the levels the set leaves out, which the limit covers too.
bool cellAboveAfter(const FinalLevelsetInput& input, int32_t limit) {
    const CellArray& field = input.store->levelField;
    const int32_t* const cells = field.raw().data();
    const auto height = static_cast<std::size_t>(field.height());
    const std::size_t from =
        static_cast<std::size_t>(input.levelCount) * static_cast<std::size_t>(input.rows);
    bool above = false;
    for (int column = 0; column < input.columns && from < height; ++column)
        above |= anyCellAboveInRun(cells + static_cast<std::size_t>(column) * height + from,
                                   height - from, limit);
    return above;
}

void writeBody(const FinalLevelsetInput& input, SafeSave& save, int32_t version,
               const BodyLayout& layout, LevelFindings& findings) {
    LargeBuffer body(layout.size);
    char* const out = body.data();
    const int parts = levelParts(input);
    if (parts == 1) {
        writeBody(input, out, layout);
        save.writeAt(0, out, layout.size);
        return;
    }
    findings.failing.assign(static_cast<std::size_t>(input.levelCount), 0);
    const bool sixteenBit = input.unitWidth == 2;
    char* const cells = out + layout.headBytes;
    // Levels each part has made so far, told to the writer as they grow; kPartFailed for a
    // part that failed.
    constexpr int kPartFailed = -1;
    const std::unique_ptr<std::atomic<int>[]> made(new std::atomic<int>[parts]);
    for (int k = 0; k < parts; ++k)
        made[k].store(0);
    rethrowFirst(runInParts(parts + 1, [&](int k) {
        if (k > 0) {
            const int part = k - 1;
            const int first = firstLevelOfPart(input, parts, part);
            const int end = firstLevelOfPart(input, parts, part + 1);
            try {
                // The first part makes the header too: the writer waits for its first level
                // anyway, and the header's fresh memory is not this thread's to fill.
                if (part == 0)
                    writeHead(input, out);
                for (int level = first; level < end; ++level) {
                    writeLevelCells(input, level,
                                    cells +
                                        static_cast<std::size_t>(level - 1) * layout.levelBytes);
                    findings.failing[static_cast<std::size_t>(level - 1)] =
                        !CheckLevel(*input.store, level).passes();
                    if (sixteenBit && levelCellAbove(input, level, kLargestFinalCellValue))
                        findings.above.store(true, std::memory_order_relaxed);
                    made[part].store(level - first + 1, std::memory_order_release);
                    made[part].notify_one();
                }
            } catch (...) {
                made[part].store(kPartFailed, std::memory_order_release); // the writer stops
                made[part].notify_one();
                throw;
            }
            return;
        }
        std::size_t written = 0;
        const auto writeUpTo = [&](std::size_t end) {
            save.writeAt(written, out + written, end - written);
            save.startWriteBack(written, end - written);
            written = end;
        };
        for (int part = 0; part < parts; ++part) {
            const int first = firstLevelOfPart(input, parts, part);
            const int count = firstLevelOfPart(input, parts, part + 1) - first;
            for (int ready = 0; ready < count;) {
                made[part].wait(ready, std::memory_order_acquire);
                ready = made[part].load(std::memory_order_acquire);
                if (ready == kPartFailed)
                    return; // its failure is the one told
                const std::size_t end =
                    layout.headBytes +
                    static_cast<std::size_t>(first - 1 + ready) * layout.levelBytes;
                if (end - written >= kLeastWrite || ready == count)
                    writeUpTo(end);
            }
        }
    }));
    findings.complete = true;
    UnitWriter last(cells + static_cast<std::size_t>(input.levelCount) * layout.levelBytes,
                    input.unitWidth);
    last.put(version);
    save.writeAt(layout.size - static_cast<std::size_t>(input.unitWidth),
                 last.at() - input.unitWidth, static_cast<std::size_t>(input.unitWidth));
}
} // namespace

std::string finalLevelsetBody(const FinalLevelsetInput& input) {
    const BodyLayout layout = bodyLayout(input);
    std::string out(layout.size, '\0');
    writeBody(input, out.data(), layout);
    return out;
}

namespace {
bool writeFinalLevelsetGated(const FinalLevelsetInput& input, const std::string& path,
                             TQXRTNoAccess& checksum, SafeSave::Seam seam, SafeSave::Links links,
                             LevelFindings& findings, const std::function<bool()>& mayCommit) {
    const BodyLayout layout = bodyLayout(input);
    // Converted first: a version that is no integer must leave nothing written.
    const int32_t version = strToInt(input.versionText);

    SafeSave save(path, std::move(seam), links);
    writeBody(input, save, version, layout, findings);

    // The sum is taken over the bytes as they lie on disk, under the key of the name the
    // file will carry, not of the temporary one.
    checksum.DoNotRandom = false;
    checksum.DoPermanentRND = false;
    checksum.ChksmAttached = false;
    checksum.Key = FileKey(path);
    checksum.FileName = save.tempPath();
    checksum.CheckFile();
    checksum.FileName = path;
    // Without a fresh sum the file would carry a stale one and be refused by the game.
    if (checksum.Status != TQXRTNoAccess::kStatusMatch &&
        checksum.Status != TQXRTNoAccess::kStatusMismatch)
        throw EditorError(std::string(kWriteErrorText));

    const uint32_t sum = checksum.CalcCheck;
    const char tail[4] = {static_cast<char>(sum & 0xFF), static_cast<char>((sum >> 8) & 0xFF),
                          static_cast<char>((sum >> 16) & 0xFF),
                          static_cast<char>((sum >> 24) & 0xFF)};
    save.writeAt(layout.size, tail, sizeof tail);
    if (mayCommit && !mayCommit())
        return false; // the destructor removes the temporary file
    save.commit();
    return true;
}
} // namespace

void writeFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                        TQXRTNoAccess& checksum, SafeSave::Seam seam, SafeSave::Links links) {
    LevelFindings findings;
    writeFinalLevelsetGated(input, path, checksum, std::move(seam), links, findings, {});
}

std::optional<FinalLevelsetMessage> writeCheckedFinalLevelset(const FinalLevelsetInput& input,
                                                              const std::string& path,
                                                              SafeSave::Links links) {
    requireValid(input);
    LevelFindings findings;
    // The refusal, from what the writing found or, where it did not get so far, by itself.
    const auto refusal = [&]() -> std::optional<FinalLevelsetMessage> {
        if (!findings.complete) {
            if (auto limit = finalLevelsetLimitMessage(input))
                return limit;
            const std::vector<int> failing = failingLevels(*input.store, input.levelCount);
            if (!failing.empty())
                return failingLevelsMessage(failing);
            return std::nullopt;
        }
        if (auto limit = limitMessage(input, [&] {
                return findings.above.load() || cellAboveAfter(input, kLargestFinalCellValue);
            }))
            return limit;
        std::vector<int> failing;
        for (std::size_t i = 0; i < findings.failing.size(); ++i)
            if (findings.failing[i] != 0)
                failing.push_back(static_cast<int>(i) + 1);
        if (!failing.empty())
            return failingLevelsMessage(failing);
        return std::nullopt;
    };
    std::optional<FinalLevelsetMessage> refused;
    try {
        TQXRTNoAccess checksum;
        writeFinalLevelsetGated(input, path, checksum, {}, links, findings, [&] {
            refused = refusal();
            return !refused;
        });
    } catch (...) {
        // What the rules say comes first, as though they had been asked before the writing.
        if (!refused)
            refused = refusal();
        if (refused)
            return refused;
        throw;
    }
    return refused;
}

void writeFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                        SafeSave::Links links) {
    TQXRTNoAccess checksum;
    writeFinalLevelset(input, path, checksum, {}, links);
}

FinalLevelsetMessage saveFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                                       TQXRTNoAccess& checksum) {
    requireValid(input);
    const std::vector<int> failing = failingLevels(*input.store, input.levelCount);
    if (!failing.empty())
        return failingLevelsMessage(failing);
    try {
        writeFinalLevelset(input, path, checksum);
    } catch (const EditorError&) {
        // Every failure of the writing reads the same to the designer; the file at path is
        // as it was.
        return {std::string(kWriteErrorText), std::string(kWriteErrorCaption),
                FinalLevelsetMessage::Icon::Error};
    }
    return {std::string(kCreatedText), std::string(kCreatedCaption),
            FinalLevelsetMessage::Icon::Information};
}

int8_t verifyFinalLevelset(const std::string& path) {
    TQXRTNoAccess checksum;
    checksum.Key = FileKey(path);
    checksum.FileName = path;
    checksum.ChksmAttached = true;
    checksum.MaxFileSize = kLargestFinalLevelset;
    checksum.CheckFile();
    return checksum.Status;
}

} // namespace brakkel
