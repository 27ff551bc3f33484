#include "files/TextLines.h"

#include "files/BoundedRead.h"
#include "files/LineBlocks.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brakkel {

namespace {
constexpr char kEndOfFile = 26;
// The write buffer starts small, since most saves are a single level or a small set, and
// grows with every block it hands on until it reaches the large block size.
constexpr std::size_t kFirstWriteBlock = 64 << 10;
constexpr std::size_t kWriteBlock = 4 << 20;
// Smaller files are copied: mapping costs more than copying a few pages.
constexpr uint64_t kMapFrom = 1 << 20;
} // namespace

TextFile TextFile::read(const std::string& path, uint64_t maxBytes) {
    const ReadableFile file(path);
    return read(file, maxBytes);
}

TextFile TextFile::read(const ReadableFile& file, uint64_t maxBytes, FileReading how) {
    file.checkSize(maxBytes);
    if (how == FileReading::Mapped && file.size() >= kMapFrom) {
        const auto size = static_cast<std::size_t>(file.size());
        LargeBuffer mapped = LargeBuffer::mapFile(file.fd(), size);
        // A file that grew since it was opened is read as below, which bounds its growth.
        char after;
        if (mapped.data() != nullptr && file.readAt(&after, 1, file.size()) == 0) {
            TextFile text;
            text.adopt(std::move(mapped), size);
            return text;
        }
    }
    // One read of the whole file and one byte more, which tells a file that grew since
    // fstat; the buffer grows for such a file up to one byte past the limit.
    std::size_t capacity = static_cast<std::size_t>(file.size()) + 1;
    LargeBuffer data(capacity);
    std::size_t size = 0;
    for (;;) {
        size += file.readAt(data.data() + size, capacity - size, size);
        if (size < capacity)
            break;
        if (size > maxBytes)
            throw InOutError::tooLarge(size, maxBytes);
        const std::size_t larger =
            static_cast<std::size_t>(std::min<uint64_t>(uint64_t{capacity} * 2, maxBytes + 1));
        LargeBuffer grown(larger);
        std::memcpy(grown.data(), data.data(), size);
        data = std::move(grown);
        capacity = larger;
    }

    TextFile text;
    text.adopt(std::move(data), size);
    return text;
}

TextFile TextFile::fromBytes(std::string_view bytes) {
    LargeBuffer data(bytes.size() + 1);
    if (!bytes.empty()) // an empty view may hold no pointer, which memcpy must not be given
        std::memcpy(data.data(), bytes.data(), bytes.size());
    TextFile file;
    file.adopt(std::move(data), bytes.size());
    return file;
}

TextFile TextFile::readLines(const ReadableFile& file, int64_t lines, uint64_t maxBytes) {
    // Where the lines end, found a block at a time; then only those bytes are read.
    const std::size_t kBlock =
        static_cast<std::size_t>(std::min<uint64_t>(file.size() + 1, std::size_t{1} << 20));
    const std::unique_ptr<char[]> block(new char[kBlock]);
    uint64_t end = 0;
    bool afterCr = false; // the byte before was a CR, whose LF belongs to its line
    for (;;) {
        const std::size_t got = file.readAt(block.get(), kBlock, end);
        std::size_t i = 0;
        for (; i < got; ++i) {
            const char c = block[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n')
                    continue;
            }
            if (lines == 0 || c == kEndOfFile)
                break;
            if (c == '\r') {
                --lines;
                afterCr = true;
            }
        }
        end += i;
        if (end > maxBytes) // grown past its size limit since it was opened
            throw InOutError::tooLarge(end, maxBytes);
        if (i < got || got == 0)
            break;
    }
    LargeBuffer data(static_cast<std::size_t>(end) + 1);
    const std::size_t size = file.readAt(data.data(), static_cast<std::size_t>(end), 0);
    TextFile text;
    text.adopt(std::move(data), size);
    return text;
}

void TextFile::adopt(LargeBuffer data, std::size_t size) {
    data_ = std::move(data);
    size_ = size;
    const auto* stop = static_cast<const char*>(std::memchr(data_.data(), kEndOfFile, size));
    textSize_ = stop == nullptr ? size : static_cast<std::size_t>(stop - data_.data());
}

namespace {
// How many of the eight bytes at p are CR: the bytes that are zero after an exclusive or
// with CR, found without a carry from one byte into the next, marked by their low bit and
// summed into the top byte by one multiplication.
int crsInWord(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr uint64_t kCrs = 0x0D0D0D0D0D0D0D0DULL;
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    const uint64_t x = word ^ kCrs;
    const uint64_t zeroBytes = ~(((x & kLow) + kLow) | x | kLow) >> 7;
    return static_cast<int>((zeroBytes * kOnes) >> 56);
}

} // namespace

int64_t countLineEnds(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int64_t count = 0;
#if defined(__SSE2__)
    // Each compare adds -1 to a byte counter where a CR is; 255 rounds fill a counter at
    // most, then the sum of absolute differences against zero adds the counters up.
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const std::ptrdiff_t rounds = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        __m128i counters = _mm_setzero_si128();
        for (std::ptrdiff_t i = 0; i < rounds; ++i, p += 16)
            counters = _mm_sub_epi8(
                counters, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), cr));
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; p != end; ++p)
        count += *p == '\r';
    return count;
}

const char* afterLines(std::string_view text, int64_t count) {
    const char* pos = text.data();
    const char* const end = pos + text.size();
#if defined(__SSE2__)
    // Strides of 1 KiB while they end fewer lines than are left to pass.
    constexpr std::ptrdiff_t kStride = 1024;
    while (end - pos >= kStride) {
        const int64_t crs = countLineEnds({pos, kStride});
        if (crs >= count)
            break;
        count -= crs;
        pos += kStride;
    }
#endif
    // Whole blocks while they end fewer lines than are left to pass, eight bytes at a time.
    constexpr std::ptrdiff_t kBlock = 64;
    while (end - pos >= kBlock) {
        int crs = 0;
        for (std::ptrdiff_t i = 0; i < kBlock; i += 8)
            crs += crsInWord(pos + i);
        if (crs >= count)
            break;
        count -= crs;
        pos += kBlock;
    }
    for (; count > 0; --count) {
        const auto* cr =
            static_cast<const char*>(std::memchr(pos, '\r', static_cast<std::size_t>(end - pos)));
        if (cr == nullptr)
            return nullptr;
        pos = cr + 1;
    }
    if (pos != end && *pos == '\n')
        ++pos;
    return pos;
}

namespace {
// The value of 1 to 8 ASCII digits at p; the bytes after them up to p + 8 are read and
// dropped. The digits are moved to the top of one word, below them zeros, which read as
// leading zeros; then neighbours are joined pairwise, into 2, 4 and 8 digits, each step one
// multiplication over all lanes (no lane can carry into the next: 99 < 2^8, 9999 < 2^16).
inline uint32_t valueOfDigits(const char* p, int length) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // No digit borrows, so the digits below a byte leave it as it was.
    word -= 0x3030303030303030ULL;
    word <<= 8 * (8 - length);
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFULL;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFULL;
    return static_cast<uint32_t>(word * 10000 + (word >> 32));
}

} // namespace

void LineReader::nextInts(int32_t* out, std::ptrdiff_t stride, int count) {
#if defined(__SSE2__)
    // A block of 64 bytes at a time, about twenty cell lines: the bytes are sorted into
    // digits, CRs and LFs all at once, and the lines that are nothing but one to eight
    // digits and CR LF are converted without a look at each byte. Any other line (a sign,
    // a blank, a lone CR or LF, an empty line, nine digits or more, the last bytes of the
    // text) is left to nextInt, which holds the full syntax and its errors. Each digit run
    // is read as eight bytes: the block stops eight bytes short of the end of the text.
    while (count > 0) {
        if (end_ - pos_ < lineblocks::kBlock + 8) {
            *out = nextInt();
            out += stride;
            --count;
            continue;
        }
        uint64_t usable = lineblocks::digitLineEnds(lineblocks::classify(pos_));
        int start = 0;
        int taken = 0;
        while (usable != 0 && taken < count) {
            const int cr = std::countr_zero(usable);
            const int length = cr - start;
            if (length > 8)
                break;
            *out = static_cast<int32_t>(valueOfDigits(pos_ + start, length));
            out += stride;
            ++taken;
            start = cr + 2;
            usable &= usable - 1;
        }
        pos_ += start;
        line_ += taken;
        count -= taken;
        if (taken == 0) { // the block starts with a line of its own kind
            *out = nextInt();
            out += stride;
            --count;
        }
    }
#else
    for (; count > 0; --count, out += stride)
        *out = nextInt();
#endif
}

LineWriter::LineWriter(SafeSave& out)
    : out_(out), capacity_(kFirstWriteBlock),
      buffer_(std::make_unique_for_overwrite<char[]>(kFirstWriteBlock)) {}

void LineWriter::writeLong(std::string_view bytes) {
    drain();
    out_.write(bytes);
    endLine();
}

void LineWriter::handOver() {
    if (used_ > 0) {
        out_.write(buffer_.get(), used_);
        used_ = 0;
    }
}

void LineWriter::drain() {
    handOver();
    if (capacity_ < kWriteBlock) {
        capacity_ = std::min(capacity_ * 4, kWriteBlock);
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
}

} // namespace brakkel
