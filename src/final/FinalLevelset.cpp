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

std::optional<FinalLevelsetMessage> finalLevelsetLimitMessage(const FinalLevelsetInput& input) {
    requireValid(input);
    const auto warning = [](std::string_view text) {
        return FinalLevelsetMessage{std::string(text), std::string(kLimitCaption),
                                    FinalLevelsetMessage::Icon::Error};
    };
    if (input.unitWidth == 1 && input.withLevelInfo &&
        (input.columns > 255 || input.rows > 255 || input.levelCount > 255))
        return warning(kLimit8BitText);
    if (input.unitWidth == 2) {
        if (anyCellAbove(input.store->levelField.raw(), kLargestFinalCellValue))
            return warning(kLimit16BitText);
    }
    return std::nullopt;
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
// The body's size in bytes; checks the input first.
std::size_t bodySize(const FinalLevelsetInput& input) {
    requireValid(input);
    const int n = input.levelCount;
    const std::size_t units =
        (input.withLevelInfo ? 3 + static_cast<std::size_t>(n) * (input.nameLength + kValueCount)
                             : 0) +
        static_cast<std::size_t>(n) * input.rows * input.columns + 1;
    return units * static_cast<std::size_t>(input.unitWidth);
}

// Writes the body's size bytes to out.
void writeBody(const FinalLevelsetInput& input, char* out, std::size_t size) {
    // Converted first: a version that is no integer must leave nothing written.
    const int32_t version = strToInt(input.versionText);

    const LevelStore& store = *input.store;
    const int n = input.levelCount;
    UnitWriter unit(out, input.unitWidth);

    if (input.withLevelInfo) {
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
    // The cells of a large set in parts of levels at once, each part at its own place.
    const std::size_t levelBytes = static_cast<std::size_t>(input.rows) *
                                   static_cast<std::size_t>(input.columns) *
                                   static_cast<std::size_t>(input.unitWidth);
    char* const cellsStart = out + (unit.at() - out);
    const int parts = std::min(partsFor(int64_t{n} * input.rows * input.columns, kTwoThreadCells),
                               std::max(n, 1));
    const auto firstLevel = [&](int k) { return 1 + static_cast<int>(int64_t{n} * k / parts); };
    rethrowFirst(runInParts(parts, [&](int k) {
        UnitWriter cells(cellsStart + static_cast<std::size_t>(firstLevel(k) - 1) * levelBytes,
                         input.unitWidth);
        for (int level = firstLevel(k); level < firstLevel(k + 1); ++level) {
            const int base = (level - 1) * input.rows;
            for (int row = 0; row < input.rows; ++row)
                for (int column = 0; column < input.columns; ++column)
                    cells.put(remappedCell(store.levelField(column, base + row)));
        }
    }));
    UnitWriter last(cellsStart + static_cast<std::size_t>(n) * levelBytes, input.unitWidth);
    last.put(version);
    if (last.at() != out + size)
        throw std::logic_error("final levelset size miscounted");
}
} // namespace

std::string finalLevelsetBody(const FinalLevelsetInput& input) {
    std::string out(bodySize(input), '\0');
    writeBody(input, out.data(), out.size());
    return out;
}

void writeFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                        TQXRTNoAccess& checksum, SafeSave::Seam seam, SafeSave::Links links) {
    // Megabytes for the largest sets: in a buffer of fresh huge pages, not zero-filled
    // first.
    const std::size_t size = bodySize(input);
    LargeBuffer body(size);
    writeBody(input, body.data(), size);

    SafeSave save(path, std::move(seam), links);
    save.write(body.data(), size);
    save.flush();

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
    save.write(tail, sizeof tail);
    save.commit();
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
