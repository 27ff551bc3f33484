#include "checksum/QXRTNoAccess.h"

#include "files/BoundedRead.h"
#include "store/Errors.h"

#include <chrono>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <cstring>
#include <memory>

namespace brakkel {

void ChecksumRandom::randomize() {
    const auto ticks =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    state_ = static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

namespace {

// Bytes read at a time: a piece stays in the processor's cache while it is summed, so the
// file's bytes cross memory once, as they do for cat, and no page of it is mapped.
constexpr std::size_t kPiece = std::size_t{128} << 10;

// Reads the regular file at path, of at most maxSize bytes (0: any size), in pieces and hands
// each piece to take(bytes, length), all but its last heldBack bytes (at most 4), which end
// up in tail. False when the file cannot be opened or read, or is too large.
template <typename Take>
bool readInPieces(const std::string& path, uint64_t maxSize, std::size_t heldBack,
                  std::array<uint8_t, 4>& tail, std::size_t& tailLength, Take take) {
    tailLength = 0;
    try {
        const ReadableFile file(path);
        if (maxSize != 0 && file.size() > maxSize)
            return false;
        // The bytes held back from the previous piece stand in front of the next one.
        const std::unique_ptr<uint8_t[]> buffer(new uint8_t[heldBack + kPiece]);
        std::size_t kept = 0;
        for (uint64_t offset = 0; offset < file.size();) {
            const auto count =
                static_cast<std::size_t>(std::min<uint64_t>(kPiece, file.size() - offset));
            const std::size_t got =
                file.readAt(reinterpret_cast<char*>(buffer.get() + kept), count, offset);
            if (got == 0)
                break; // the file shrank: what was read is all there is
            offset += got;
            kept += got;
            const std::size_t handOn = kept > heldBack ? kept - heldBack : 0;
            take(buffer.get(), handOn);
            std::memmove(buffer.get(), buffer.get() + handOn, kept - handOn);
            kept -= handOn;
        }
        std::copy(buffer.get(), buffer.get() + kept, tail.begin());
        tailLength = kept;
    } catch (const EditorError&) {
        return false;
    }
    return true;
}

uint32_t wrapped(uint32_t sum) {
    return sum > TQXRTNoAccess::kWrapThreshold ? sum - TQXRTNoAccess::kWrapThreshold : sum;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The sum of the bytes, thirty-two at a time, for processors with AVX2: the file's bytes
// are summed in about half the time that the sixteen at a time below take.
__attribute__((target("avx2"))) uint64_t byteSumWide(const uint8_t* bytes, std::size_t length) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = zero, b = zero;
    std::size_t i = 0;
    for (; i + 64 <= length; i += 64) {
        const auto* at = reinterpret_cast<const __m256i*>(bytes + i);
        a = _mm256_add_epi64(a, _mm256_sad_epu8(_mm256_loadu_si256(at), zero));
        b = _mm256_add_epi64(b, _mm256_sad_epu8(_mm256_loadu_si256(at + 1), zero));
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(a, b));
    uint64_t total = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; i < length; ++i)
        total += bytes[i];
    return total;
}
#endif

// The sum of the bytes, sixteen at a time where the processor can.
uint64_t byteSum(const uint8_t* bytes, std::size_t length) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        return byteSumWide(bytes, length);
#endif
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

// The weighted sum of modes A and B (step 6) over the bytes in file order, taken piece by
// piece as they are read.
class WeightedSummer {
public:
    explicit WeightedSummer(const TQXRTNoAccess::WeightTable& weights) : weights_(weights) {
        // While every addend x + weight stays at most 2^32 - 1 - threshold, no addition
        // leaves 32 bits, and the running sum after any step is a function of the plain
        // total P of the addends so far: 0 while P is 0, otherwise the number in
        // 1..threshold that P leaves modulo the threshold (a sum above the threshold loses
        // it once, and lands in 1..addend). So the whole sum is the byte total plus the
        // weight total, reduced once.
        constexpr uint32_t kLargestFastWeight = 0xFFFFFFFFu - TQXRTNoAccess::kWrapThreshold - 255u;
        for (int p = 1; p <= TQXRTNoAccess::kWeightCount; ++p) {
            fast_ = fast_ && static_cast<uint32_t>(weights[p]) <= kLargestFastWeight;
            tableTotal_ += static_cast<uint32_t>(weights[p]);
        }
    }

    void add(const uint8_t* bytes, std::size_t length) {
        if (!fast_) {
            // Weights this large (arithmetic weights of some keys) may carry past 32 bits:
            // step by step, as the rule says.
            for (std::size_t i = 0; i < length; ++i) {
                sum_ = wrapped(sum_ + bytes[i] + static_cast<uint32_t>(weights_[position_]));
                position_ = position_ == TQXRTNoAccess::kWeightCount ? 1 : position_ + 1;
            }
            return;
        }
        // The byte total modulo the threshold, and whether it is 0 outright.
        for (std::size_t done = 0; done < length;) {
            const std::size_t block = std::min(kBlock, length - done);
            const uint64_t bytesTotal = byteSum(bytes + done, block);
            remainder_ = (remainder_ + bytesTotal % kThreshold) % kThreshold;
            anything_ = anything_ || bytesTotal > 0;
            done += block;
        }
        length_ += length;
    }

    uint32_t result() const {
        if (!fast_)
            return sum_;
        const uint64_t rounds = length_ / TQXRTNoAccess::kWeightCount;
        uint64_t partTotal = 0;
        for (std::size_t p = 1; p <= length_ % TQXRTNoAccess::kWeightCount; ++p)
            partTotal += static_cast<uint32_t>(weights_[p]);
        uint64_t remainder =
            (remainder_ + (rounds % kThreshold) * (tableTotal_ % kThreshold)) % kThreshold;
        remainder = (remainder + partTotal % kThreshold) % kThreshold;
        const bool anything = anything_ || (rounds > 0 && tableTotal_ > 0) || partTotal > 0;
        if (!anything)
            return 0;
        return remainder == 0 ? TQXRTNoAccess::kWrapThreshold : static_cast<uint32_t>(remainder);
    }

private:
    static constexpr uint64_t kThreshold = TQXRTNoAccess::kWrapThreshold;

    const TQXRTNoAccess::WeightTable& weights_;
    bool fast_ = true;
    uint64_t tableTotal_ = 0;
    // The fast sum: the byte total modulo the threshold, whether it was 0 outright, and
    // the bytes taken.
    uint64_t remainder_ = 0;
    bool anything_ = false;
    uint64_t length_ = 0;
    // Step by step: the running sum and the weight position of the next byte.
    uint32_t sum_ = 0;
    int position_ = 1;
};

} // namespace

uint32_t TQXRTNoAccess::WeightedSum(const uint8_t* bytes, std::size_t length,
                                    const WeightTable& weights) {
    WeightedSummer summer(weights);
    summer.add(bytes, length);
    return summer.result();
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

    // In attached mode the last four bytes are the expected sum, not data; a file of four
    // bytes or fewer has nothing to sum.
    const std::size_t heldBack = ChksmAttached ? 4 : 0;
    std::array<uint8_t, 4> tail{};
    std::size_t tailLength = 0;
    std::size_t length = 0;
    WeightedSummer summer(weights);
    const auto take = [&](const uint8_t* bytes, std::size_t count) {
        length += count;
        if (!permanent) {
            summer.add(bytes, count);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            sum = wrapped(sum + static_cast<uint32_t>(drawWeight()) * bytes[i]);
    };
    const bool read = readInPieces(FileName, MaxFileSize, heldBack, tail, tailLength, take);
    if (!read) {
        Status = kStatusNoFile;
        random_.randomize();
        return;
    }
    if (length > 0) {
        if (permanent)
            random_.randomize();
        else
            sum = summer.result();
        if (ChksmAttached)
            expected = static_cast<uint32_t>(tail[0]) | static_cast<uint32_t>(tail[1]) << 8 |
                       static_cast<uint32_t>(tail[2]) << 16 | static_cast<uint32_t>(tail[3]) << 24;
    }
    if (!ChksmAttached)
        expected = Checksum;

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
