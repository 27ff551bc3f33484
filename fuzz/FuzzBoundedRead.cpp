// The bounded readers, on any file (written beside a scratch folder) under any limit:
//  - readRegularFile gives the file's bytes when it holds at most the limit, and refuses it
//    with the size and the limit otherwise;
//  - ReadWorkFileText gives the bytes when the file fits the size that its header lines 12,
//    13 and 16 allow (worked out here the slow way, each raised to the reader's grid), and
//    refuses it otherwise; TextFile::read agrees;
//  - TextFile::readLines gives the file's first lines, as the line reader finds them;
//  - a FIFO under the file's name is refused without blocking.

#include "FuzzSupport.h"
#include "files/BoundedRead.h"
#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "store/Errors.h"

#include <algorithm>

using namespace brakkel;

namespace {

// The grid lines 12, 13 and 16 record, when the first 16 lines all end within the bytes a
// reader looks at first; else the largest grid.
WorkFileGrid plainGrid(std::string_view bytes) {
    constexpr std::size_t kHead = 2 * kLongestTextLine + 14 * kLongestIntegerLine;
    const std::string_view head = bytes.substr(0, kHead);
    // Line ends are counted before a byte 26 cuts the text: the reader looks for lines in
    // the first bytes as they stand.
    std::size_t ends = 0, at = 0;
    for (; ends < 16; ++ends) {
        const std::size_t cr = head.find('\r', at);
        if (cr == std::string_view::npos)
            return kLargestWorkFileGrid;
        at = cr + 1;
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (lines.size() < 16) {
        const std::size_t cr = head.find('\r', start);
        lines.push_back(head.substr(start, cr - start));
        start = cr + 1;
        if (start < head.size() && head[start] == '\n')
            ++start;
    }
    int32_t columns = 0, rows = 0, levels = 0;
    if (!fuzz::plainInt(lines[11], columns) || !fuzz::plainInt(lines[12], rows) ||
        !fuzz::plainInt(lines[15], levels))
        return kLargestWorkFileGrid;
    if (columns < 1 || columns > kMaxColumns || rows < 1 || rows > kMaxRows || levels < 1 ||
        levels > kLevelLimit)
        return kLargestWorkFileGrid;
    return {columns, rows, levels};
}

std::string tooLargeMessage(std::size_t size, uint64_t limit) {
    return "Datei zu groß (" + std::to_string(size) + " Bytes, höchstens " + std::to_string(limit) +
           ")";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const uint32_t limit = input.u32() % (1 << 20);
    // The reader's own grid, small enough that many files exceed what it allows.
    const WorkFileGrid atLeast{input.byte() % 4, input.byte() % 4, input.byte() % 4};
    const std::string_view bytes = input.rest();
    const std::string path = fuzz::scratchFolder() + "/file.LED";
    fuzz::writeWholeFile(path, bytes);

    try {
        FUZZ_CHECK(readRegularFile(path, limit) == bytes);
        FUZZ_CHECK(bytes.size() <= limit);
    } catch (const InOutError& error) {
        FUZZ_CHECK(bytes.size() > limit);
        FUZZ_CHECK(error.what() == tooLargeMessage(bytes.size(), limit));
    }

    const WorkFileGrid recorded = plainGrid(bytes);
    const WorkFileGrid grid = recorded == kLargestWorkFileGrid
                                  ? recorded
                                  : WorkFileGrid{std::max(recorded.columns, atLeast.columns),
                                                 std::max(recorded.rows, atLeast.rows),
                                                 std::max(recorded.maxLevels, atLeast.maxLevels)};
    const uint64_t allowed = workFileSizeLimit(grid);
    FUZZ_CHECK(allowed >=
               static_cast<uint64_t>(workFileLineCount(grid.columns, grid.rows, grid.maxLevels)) *
                   3);
    try {
        const TextFile file = ReadWorkFileText(path, atLeast);
        FUZZ_CHECK(file.bytes() == bytes);
        FUZZ_CHECK(bytes.size() <= allowed);
    } catch (const InOutError& error) {
        FUZZ_CHECK(bytes.size() > allowed);
        FUZZ_CHECK(error.what() == tooLargeMessage(bytes.size(), allowed));
    }
    try {
        FUZZ_CHECK(TextFile::read(path, limit).bytes() == bytes);
        FUZZ_CHECK(bytes.size() <= limit);
    } catch (const InOutError& error) {
        FUZZ_CHECK(bytes.size() > limit);
    }

    // The first lines alone: the bytes through the line end of the last of them by the
    // reading rules (or all a reader sees, when it holds fewer), within the limit.
    {
        const int64_t lines = limit % 64;
        const TextFile whole = TextFile::fromBytes(bytes);
        const std::string_view text = whole.text();
        const char* after = lines == 0 ? text.data() : afterLines(text, lines);
        const std::string_view first =
            after == nullptr ? text : text.substr(0, static_cast<std::size_t>(after - text.data()));
        try {
            const ReadableFile opened(path);
            FUZZ_CHECK(TextFile::readLines(opened, lines, limit).bytes() == first);
            FUZZ_CHECK(first.size() <= limit);
        } catch (const InOutError&) {
            FUZZ_CHECK(first.size() > limit);
        }
    }

    // One input in sixteen: a FIFO in the file's place, refused at once.
    if (limit % 16 == 0) {
        ::unlink(path.c_str());
        FUZZ_CHECK(::mkfifo(path.c_str(), 0600) == 0);
        bool refused = false;
        try {
            ReadWorkFileText(path);
        } catch (const InOutError& error) {
            refused = std::string(error.what()) == "Keine reguläre Datei";
        }
        FUZZ_CHECK(refused);
        ::unlink(path.c_str());
    }
    return 0;
}
