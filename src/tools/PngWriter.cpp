#include "tools/PngWriter.h"

#include "files/LargeBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brakkel::tool {

namespace {

// Rows compressed as one piece. The pieces are compressed apart (each ends with a flush to
// a byte boundary) and joined into the one compressed stream a PNG holds; a smaller piece
// gives more threads work but compresses a little worse.
constexpr int kBandRows = 128;
constexpr int kMaxThreads = 8;
// Compression levels: with a palette, level 3 already gives smaller files than a general
// writer's RGB at its default level, in a fraction of the time; RGB, rare here, is
// written fast.
constexpr int kPaletteLevel = 3;
constexpr int kRgbLevel = 2;
constexpr std::size_t kMaxColours = 256;

constexpr uint32_t rgbOf(uint32_t pixel) {
    return pixel & 0xffffffu;
}

// Colours and their palette index: an open-addressing table for the few hundred colours a
// palette may hold, probed only where a row changes colour.
class ColourTable {
public:
    static constexpr uint32_t kEmpty = 0xffffffffu; // no 24-bit colour
    ColourTable() : keys_(kSlots, kEmpty), indexes_(kSlots, 0) {}

    // The index of colour, given it the next one when it is new; -1 when it is new and the
    // table holds kMaxColours already.
    int indexOf(uint32_t colour) {
        std::size_t slot = (colour * 0x9e3779b1u) >> (32 - kBits);
        while (keys_[slot] != kEmpty && keys_[slot] != colour)
            slot = (slot + 1) & (kSlots - 1);
        if (keys_[slot] == colour)
            return indexes_[slot];
        if (colours_.size() == kMaxColours)
            return -1;
        keys_[slot] = colour;
        indexes_[slot] = static_cast<uint8_t>(colours_.size());
        colours_.push_back(colour);
        return indexes_[slot];
    }
    // By index.
    const std::vector<uint32_t>& colours() const { return colours_; }

private:
    // At most a quarter full: probes stay short.
    static constexpr int kBits = 10;
    static constexpr std::size_t kSlots = std::size_t{1} << kBits;
    std::vector<uint32_t> keys_;
    std::vector<uint8_t> indexes_;
    std::vector<uint32_t> colours_;
};

// job(i, worker) for i in 0..count-1 on up to kMaxThreads threads, worker (0..kMaxThreads-1)
// naming the thread, for what a thread keeps between its jobs; the first failure is
// rethrown.
template <typename Job> void forEachAtOnce(int count, const Job& job) {
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   std::min(kMaxThreads, std::max(count, 1)));
    std::atomic<int> next{0};
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
    const auto work = [&](int worker) {
        for (int i = next++; i < count; i = next++) {
            try {
                job(i, worker);
            } catch (...) {
                failures[static_cast<std::size_t>(i)] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// One band of rows, filtered, and compressed as raw deflate data into its part of one
// buffer for all bands (one allocation, not one a band).
struct Band {
    std::size_t rawOffset = 0, rawSize = 0; // its filtered rows in the rows' buffer
    std::size_t offset = 0, capacity = 0;   // its part of the compressed buffer
    std::size_t size = 0;                   // the bytes compressed into it
    uLong adler = 1;                        // of its filtered rows
};

// A deflate stream of raw data (no zlib wrapper of its own: the bands are joined into one
// stream), made once a thread and reset for each band: its few hundred kilobytes of state
// are then fresh memory once, not once a band.
class Deflater {
public:
    explicit Deflater(int level) {
        if (deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("the picture cannot be compressed");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The most it writes for size bytes and one flush.
    std::size_t bound(std::size_t size) { return deflateBound(&z_, static_cast<uLong>(size)) + 64; }

    // The band's filtered rows in one piece; last: the band that ends the stream.
    void compress(const unsigned char* raw, Band& band, unsigned char* out, bool last) {
        begin(band, out);
        feed(raw, band.rawSize, true, last);
    }

    // The band's rows piece by piece, as they are made: the same bytes as in one piece.
    void begin(Band& band, unsigned char* out) {
        deflateReset(&z_);
        band_ = &band;
        band.adler = 1;
        z_.next_out = out + band.offset;
        z_.avail_out = static_cast<uInt>(band.capacity);
    }
    // The next size bytes of the band's rows; lastPiece ends the band, and with lastBand
    // the stream.
    void feed(const unsigned char* raw, std::size_t size, bool lastPiece, bool lastBand) {
        band_->adler = adler32(band_->adler, raw, static_cast<uInt>(size));
        z_.next_in = const_cast<unsigned char*>(raw);
        z_.avail_in = static_cast<uInt>(size);
        const bool last = lastPiece && lastBand;
        const int result = deflate(&z_, !lastPiece ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
        band_->size = band_->capacity - z_.avail_out;
        // The part is as large as deflate can need for these rows and one flush; all of
        // them must have gone in, with room left after a flush.
        if (last ? result != Z_STREAM_END : z_.avail_in != 0 || z_.avail_out == 0)
            throw std::runtime_error("the picture cannot be compressed");
    }

private:
    z_stream z_{};
    Band* band_ = nullptr;
};

void putU32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void putChunk(std::string& out, const char (&type)[5], std::string_view data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                            static_cast<uInt>(out.size() - start));
    putU32(out, static_cast<uint32_t>(crc));
}

// Rows kBandRows at a time.
int bandCountOf(int height) {
    return (height + kBandRows - 1) / kBandRows;
}
std::pair<int, int> rowsOfBand(int band, int height) {
    return {band * kBandRows, std::min(height, (band + 1) * kBandRows)};
}

std::string assembled(int width, int height, const std::vector<uint32_t>& palette,
                      const std::vector<Band>& bands, const unsigned char* compressed);

// The bands of a picture of height rows of rowBytes bytes, each band's part of one buffer
// for all bands as large as deflate can need for it.
std::vector<Band> bandsOf(std::size_t rowBytes, int height, std::size_t capacity) {
    std::vector<Band> bands(static_cast<std::size_t>(bandCountOf(height)));
    std::size_t offset = 0;
    for (std::size_t band = 0; band < bands.size(); ++band) {
        const auto [first, end] = rowsOfBand(static_cast<int>(band), height);
        Band& b = bands[band];
        b.rawOffset = rowBytes * static_cast<std::size_t>(first);
        b.rawSize = rowBytes * static_cast<std::size_t>(end - first);
        b.offset = offset;
        b.capacity = capacity;
        offset += capacity;
    }
    return bands;
}

// The PNG of height rows of rowBytes bytes in raw, each a filter byte and its filtered
// pixels: with palette (sorted, each colour used) a palette picture, without one RGB. The
// rows of a band are made by prepare(band, its first row in raw) on the thread that
// compresses them.
std::string pngOfRows(unsigned char* raw, std::size_t rowBytes, int width, int height,
                      const std::vector<uint32_t>& palette,
                      const std::function<void(int band, unsigned char* rows)>& prepare) {
    const bool indexed = !palette.empty();
    const int bandCount = bandCountOf(height);
    const int level = indexed ? kPaletteLevel : kRgbLevel;
    std::vector<std::unique_ptr<Deflater>> deflaters(kMaxThreads);
    deflaters[0] = std::make_unique<Deflater>(level);
    const std::size_t capacity = deflaters[0]->bound(rowBytes * kBandRows);
    std::vector<Band> bands = bandsOf(rowBytes, height, capacity);
    const std::unique_ptr<unsigned char[]> compressed(new unsigned char[capacity * bands.size()]);
    forEachAtOnce(bandCount, [&](int band, int worker) {
        Band& b = bands[static_cast<std::size_t>(band)];
        unsigned char* const rows = raw + b.rawOffset;
        prepare(band, rows);
        std::unique_ptr<Deflater>& deflater = deflaters[static_cast<std::size_t>(worker)];
        if (!deflater)
            deflater = std::make_unique<Deflater>(level);
        deflater->compress(rows, b, compressed.get(), band == bandCount - 1);
    });
    return assembled(width, height, palette, bands, compressed.get());
}

// The PNG file of the bands compressed into compressed.
std::string assembled(int width, int height, const std::vector<uint32_t>& palette,
                      const std::vector<Band>& bands, const unsigned char* compressed) {
    const bool indexed = !palette.empty();
    const int bandCount = static_cast<int>(bands.size());
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header += '\x08';                    // 8 bits a sample
    header += indexed ? '\x03' : '\x02'; // palette or RGB
    header.append(3, '\0');              // deflate, adaptive filtering, not interlaced
    putChunk(png, "IHDR", header);
    if (indexed) {
        std::string entries;
        for (const uint32_t colour : palette)
            for (const int shift : {16, 8, 0})
                entries += static_cast<char>((colour >> shift) & 0xff);
        putChunk(png, "PLTE", entries);
    }
    // One stream over all bands: the zlib header, the bands' data one after another, and the
    // checksum of all rows, combined from the bands'.
    uLong adler = 1;
    for (const Band& band : bands)
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawSize));
    for (int band = 0; band < bandCount; ++band) {
        const Band& b = bands[static_cast<std::size_t>(band)];
        std::string data;
        if (band == 0)
            data = "\x78\x5e"; // deflate, 32 KiB window, a fast level
        data.append(reinterpret_cast<const char*>(compressed + b.offset), b.size);
        if (band == bandCount - 1)
            putU32(data, static_cast<uint32_t>(adler));
        putChunk(png, "IDAT", data);
    }
    putChunk(png, "IEND", "");
    return png;
}

} // namespace

std::string pngOfPixels(const uint32_t* pixels, int width, int height, std::size_t stride) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a picture of no pixels");
    const auto row = [&](int y) { return pixels + static_cast<std::size_t>(y) * stride; };
    const int bandCount = bandCountOf(height);
    const auto rowsOf = [&](int band) { return rowsOfBand(band, height); };

    // With a palette: each band's rows as indexes into the band's own colours, in the order
    // met. Then one palette of all bands' colours in the order of their values, so that the
    // file does not depend on how the bands were shared, and each band's indexes mapped to
    // it. Palette rows are left unfiltered.
    // The rows' and the compressed buffers are left uninitialised: fresh memory costs more
    // to clear than to fill, and only the part written is ever read.
    std::size_t rowBytes = 1 + static_cast<std::size_t>(width);
    LargeBuffer rawRows(rowBytes * static_cast<std::size_t>(height));
    auto* raw = reinterpret_cast<unsigned char*>(rawRows.data());
    std::vector<ColourTable> bandColours(static_cast<std::size_t>(bandCount));
    std::atomic<bool> tooMany{false};
    forEachAtOnce(bandCount, [&](int band, int) {
        ColourTable& colours = bandColours[static_cast<std::size_t>(band)];
        const auto [first, end] = rowsOf(band);
        for (int y = first; y < end && !tooMany; ++y) {
            unsigned char* out = raw + rowBytes * static_cast<std::size_t>(y);
            *out++ = 0;
            uint32_t last = ColourTable::kEmpty;
            int index = 0;
            for (const uint32_t* p = row(y); p != row(y) + width; ++p) {
                const uint32_t colour = rgbOf(*p);
                if (colour != last) {
                    last = colour;
                    index = colours.indexOf(colour);
                    if (index < 0) {
                        tooMany = true;
                        return;
                    }
                }
                *out++ = static_cast<unsigned char>(index);
            }
        }
    });
    std::vector<uint32_t> palette;
    if (!tooMany) {
        for (const ColourTable& colours : bandColours)
            palette.insert(palette.end(), colours.colours().begin(), colours.colours().end());
        std::sort(palette.begin(), palette.end());
        palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
        if (palette.size() > kMaxColours)
            palette.clear();
    }
    const bool indexed = !palette.empty();
    if (!indexed) {
        // RGB rows, filtered "up", which turns rows alike in flat art into zeros.
        rowBytes = 1 + static_cast<std::size_t>(width) * 3;
        rawRows = LargeBuffer(rowBytes * static_cast<std::size_t>(height));
        raw = reinterpret_cast<unsigned char*>(rawRows.data());
    }

    return pngOfRows(raw, rowBytes, width, height, palette, [&](int band, unsigned char* rows) {
        const auto [first, end] = rowsOf(band);
        if (indexed) {
            std::array<unsigned char, kMaxColours> to{};
            const std::vector<uint32_t>& own =
                bandColours[static_cast<std::size_t>(band)].colours();
            for (std::size_t i = 0; i < own.size(); ++i)
                to[i] = static_cast<unsigned char>(
                    std::lower_bound(palette.begin(), palette.end(), own[i]) - palette.begin());
            for (int y = first; y < end; ++y) {
                unsigned char* const line = rows + rowBytes * static_cast<std::size_t>(y - first);
                for (std::size_t x = 1; x < rowBytes; ++x)
                    line[x] = to[line[x]];
            }
        } else {
            unsigned char* out = rows;
            for (int y = first; y < end; ++y) {
                *out++ = 2;
                const uint32_t* p = row(y);
                const uint32_t* up = y > 0 ? row(y - 1) : nullptr;
                for (int x = 0; x < width; ++x) {
                    const uint32_t above = up != nullptr ? up[x] : 0;
                    for (const int shift : {16, 8, 0})
                        *out++ = static_cast<unsigned char>((p[x] >> shift) - (above >> shift));
                }
            }
        }
    });
}

std::string pngOfPaletteRows(int width, int height, const std::vector<uint32_t>& palette,
                             const PaletteRows& makeRows) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a picture of no pixels");
    if (palette.empty() || palette.size() > kMaxColours)
        throw std::invalid_argument("a palette of 1 to 256 colours expected");
    // Unfiltered rows, as pngOfPixels writes a palette picture, made a few at a time into
    // a piece of memory each thread keeps: the picture is never whole in memory, and its
    // rows are compressed while they are in the cache.
    constexpr int kPieceRows = 16;
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width);
    const int bandCount = bandCountOf(height);
    std::vector<std::unique_ptr<Deflater>> deflaters(kMaxThreads);
    std::vector<std::unique_ptr<unsigned char[]>> pieces(kMaxThreads);
    deflaters[0] = std::make_unique<Deflater>(kPaletteLevel);
    const std::size_t capacity = deflaters[0]->bound(rowBytes * kBandRows);
    std::vector<Band> bands = bandsOf(rowBytes, height, capacity);
    const std::unique_ptr<unsigned char[]> compressed(new unsigned char[capacity * bands.size()]);
    forEachAtOnce(bandCount, [&](int band, int worker) {
        const auto w = static_cast<std::size_t>(worker);
        if (!deflaters[w])
            deflaters[w] = std::make_unique<Deflater>(kPaletteLevel);
        if (!pieces[w])
            pieces[w].reset(new unsigned char[rowBytes * kPieceRows]);
        unsigned char* const piece = pieces[w].get();
        Deflater& deflater = *deflaters[w];
        deflater.begin(bands[static_cast<std::size_t>(band)], compressed.get());
        const auto [first, end] = rowsOfBand(band, height);
        for (int y = first; y < end; y += kPieceRows) {
            const int pieceEnd = std::min(end, y + kPieceRows);
            for (int row = 0; row < pieceEnd - y; ++row)
                piece[rowBytes * static_cast<std::size_t>(row)] = 0;
            makeRows(y, pieceEnd, piece + 1, rowBytes);
            deflater.feed(piece, rowBytes * static_cast<std::size_t>(pieceEnd - y), pieceEnd == end,
                          band == bandCount - 1);
        }
    });
    return assembled(width, height, palette, bands, compressed.get());
}

} // namespace brakkel::tool
