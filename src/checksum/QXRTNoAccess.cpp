#include "checksum/QXRTNoAccess.h"

#include "files/BoundedRead.h"
#include "store/Errors.h"

#include <chrono>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brakkel {

void ChecksumRandom::randomize() {
    const auto ticks =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    state_ = static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

namespace {

// The file opened read-only and mapped whole; released in reverse order of creation, and
// only what was created.
class MappedFile {
public:
    MappedFile(const std::string& path, uint64_t maxSize) {
        // A regular file only: a folder is no file to check, even though it can be opened,
        // and a FIFO or a device would block or never end.
        try {
            file_.emplace(path);
        } catch (const EditorError&) {
            return;
        }
        if (maxSize != 0 && file_->size() > maxSize) {
            file_.reset();
            return;
        }
        if (file_->size() == 0)
            return; // opened, but nothing to map: an empty file sums to 0
        const auto size = static_cast<std::size_t>(file_->size());
        // Populated at once: one call maps every page instead of a fault per few pages.
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, file_->fd(), 0);
        if (view == MAP_FAILED)
            return;
        data_ = static_cast<const uint8_t*>(view);
        size_ = size;
    }
    ~MappedFile() {
        if (data_ != nullptr)
            ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool opened() const { return file_.has_value(); }
    const uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::optional<ReadableFile> file_;
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

uint32_t wrapped(uint32_t sum) {
    return sum > TQXRTNoAccess::kWrapThreshold ? sum - TQXRTNoAccess::kWrapThreshold : sum;
}

// The sum of the bytes, sixteen at a time where the processor can.
uint64_t byteSum(const uint8_t* bytes, std::size_t length) {
    uint64_t total = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, b = zero, c = zero, d = zero;
    for (; i + 64 <= length; i += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + i);
        a = _mm_add_epi64(a, _mm_sad_epu8(_mm_loadu_si128(at), zero));
        b = _mm_add_epi64(b, _mm_sad_epu8(_mm_loadu_si128(at + 1), zero));
        c = _mm_add_epi64(c, _mm_sad_epu8(_mm_loadu_si128(at + 2), zero));
        d = _mm_add_epi64(d, _mm_sad_epu8(_mm_loadu_si128(at + 3), zero));
    }
    const __m128i all = _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d));
    total = static_cast<uint64_t>(_mm_cvtsi128_si64(all)) +
            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(all, all)));
#endif
    for (; i < length; ++i)
        total += bytes[i];
    return total;
}

// Bytes summed per round of the fast sum: small enough that no 64-bit total can overflow.
constexpr std::size_t kBlock = std::size_t{1} << 24;

} // namespace

uint32_t TQXRTNoAccess::WeightedSum(const uint8_t* bytes, std::size_t length,
                                    const WeightTable& weights) {
    // While every addend x + weight stays at most 2^32 - 1 - threshold, no addition leaves
    // 32 bits, and the running sum after any step is a function of the plain total P of
    // the addends so far: 0 while P is 0, otherwise the number in 1..threshold that P
    // leaves modulo the threshold (a sum above the threshold loses it once, and lands in
    // 1..addend). So the whole sum is the byte total plus the weight total, reduced once.
    constexpr uint32_t kLargestFastWeight = 0xFFFFFFFFu - kWrapThreshold - 255u;
    bool fast = true;
    uint64_t tableTotal = 0;
    for (int p = 1; p <= kWeightCount; ++p) {
        fast = fast && static_cast<uint32_t>(weights[p]) <= kLargestFastWeight;
        tableTotal += static_cast<uint32_t>(weights[p]);
    }
    if (!fast) {
        // Weights this large (arithmetic weights of some keys) may carry past 32 bits: step
        // by step, as the rule says.
        uint32_t sum = 0;
        int position = 1;
        for (std::size_t i = 0; i < length; ++i) {
            sum = wrapped(sum + bytes[i] + static_cast<uint32_t>(weights[position]));
            position = position == kWeightCount ? 1 : position + 1;
        }
        return sum;
    }

    // The total modulo the threshold, and whether it is 0 outright.
    uint64_t remainder = 0;
    bool anything = false;
    for (std::size_t done = 0; done < length;) {
        const std::size_t block = std::min(kBlock, length - done);
        const uint64_t bytesTotal = byteSum(bytes + done, block);
        remainder = (remainder + bytesTotal % kWrapThreshold) % kWrapThreshold;
        anything = anything || bytesTotal > 0;
        done += block;
    }
    const uint64_t rounds = length / kWeightCount;
    uint64_t partTotal = 0;
    for (std::size_t p = 1; p <= length % kWeightCount; ++p)
        partTotal += static_cast<uint32_t>(weights[p]);
    remainder =
        (remainder + (rounds % kWrapThreshold) * (tableTotal % kWrapThreshold)) % kWrapThreshold;
    remainder = (remainder + partTotal % kWrapThreshold) % kWrapThreshold;
    anything = anything || (rounds > 0 && tableTotal > 0) || partTotal > 0;
    if (!anything)
        return 0;
    return remainder == 0 ? kWrapThreshold : static_cast<uint32_t>(remainder);
}

TQXRTNoAccess::WeightTable TQXRTNoAccess::ArithmeticWeights(int32_t key) {
    WeightTable weights{};
    // The magnitude of the most negative key does not fit 32 signed bits; take it unsigned.
    const uint32_t magnitude =
        key < 0 ? 0u - static_cast<uint32_t>(key) : static_cast<uint32_t>(key);
    const uint32_t start = key < 0 ? kDivisorStartNegative : kDivisorStartNonNegative;
    for (int p = 1; p <= kWeightCount; ++p) {
        const uint32_t remainder = magnitude % (start + static_cast<uint32_t>(p - 1));
        weights[p] = remainder == 0 ? kZeroFallback + p : static_cast<int32_t>(remainder);
    }
    for (std::size_t i = 0; i < kAddendPositions.size(); ++i)
        weights[kAddendPositions[i]] += kAddends[i];
    // Each weight is multiplied by its successor's value before that one is multiplied
    // itself; products wrap in 32 bits.
    for (int p = 1; p < kWeightCount; ++p)
        weights[p] = static_cast<int32_t>(static_cast<uint32_t>(weights[p]) *
                                          static_cast<uint32_t>(weights[p + 1]));
    return weights;
}

int32_t TQXRTNoAccess::drawWeight() {
    const int32_t a = random_.below(kDrawRange);
    const int32_t b = random_.below(kDivisorBound);
    return a / (b + 1) + 1;
}

void TQXRTNoAccess::buildDrawnWeights(WeightTable& weights) {
    random_.seed(Key);
    for (int p = 1; p <= kWeightCount; ++p)
        weights[p] = drawWeight();
    for (std::size_t i = 0; i < kAddendPositions.size(); ++i)
        weights[kAddendPositions[i]] += kAddends[i];
}

void TQXRTNoAccess::CheckFile() {
    Status = kStatusRunning;
    uint32_t sum = 0;
    uint32_t expected = 0;

    const bool permanent = DoPermanentRND && !DoNotRandom;
    WeightTable weights{};
    if (DoNotRandom)
        weights = ArithmeticWeights(Key);
    else if (!permanent)
        buildDrawnWeights(weights);

    {
        const MappedFile file(FileName, MaxFileSize);
        if (!file.opened()) {
            Status = kStatusNoFile;
            random_.randomize();
            return;
        }
        // In attached mode the last four bytes are the expected sum, not data; a file of
        // four bytes or fewer has nothing to sum, and nothing past its end is read.
        std::size_t length = file.size();
        if (ChksmAttached)
            length = length > 4 ? length - 4 : 0;
        const uint8_t* bytes = file.data();

        if (length > 0) {
            if (permanent) {
                for (std::size_t i = 0; i < length; ++i)
                    sum = wrapped(sum + static_cast<uint32_t>(drawWeight()) * bytes[i]);
                random_.randomize();
            } else {
                sum = WeightedSum(bytes, length, weights);
            }
            if (ChksmAttached)
                expected = static_cast<uint32_t>(bytes[length]) |
                           static_cast<uint32_t>(bytes[length + 1]) << 8 |
                           static_cast<uint32_t>(bytes[length + 2]) << 16 |
                           static_cast<uint32_t>(bytes[length + 3]) << 24;
        }
        if (!ChksmAttached)
            expected = Checksum;
    }

    if (sum == 0) {
        Status = kStatusNothingSummed;
        return;
    }
    Status = expected == sum ? kStatusMatch : kStatusMismatch;
    if (!DoNotRandom)
        random_.randomize();
    CalcCheck = sum;
}

} // namespace brakkel
