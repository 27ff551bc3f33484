#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Lines of numbers read 64 bytes at a time: a block of the text as bit masks, bit i for
// byte i, and the plain number lines at its start.
namespace brakkel::lineblocks {

#if defined(__SSE2__)
inline constexpr std::ptrdiff_t kBlock = 64;

struct BlockBytes {
    uint64_t crs = 0;
    uint64_t lfs = 0;
    uint64_t digits = 0;
};

// The 64 bytes at p sorted into CRs, LFs and digits.
inline BlockBytes classify(const char* p) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Bytes from 0x80 on are negative to the signed comparisons, so no digits either.
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    BlockBytes bytes;
    for (int i = 0; i < kBlock; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto mask = [&](__m128i m) {
            return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << i;
        };
        bytes.crs |= mask(_mm_cmpeq_epi8(b, cr));
        bytes.lfs |= mask(_mm_cmpeq_epi8(b, lf));
        bytes.digits |=
            mask(_mm_and_si128(_mm_cmpgt_epi8(b, belowZero), _mm_cmplt_epi8(b, aboveNine)));
    }
    return bytes;
}

// The bytes of the 64 at p that are c.
inline uint64_t bytesEqual(const char* p, char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    uint64_t equal = 0;
    for (int i = 0; i < kBlock; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        equal |= static_cast<uint64_t>(
                     static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, wanted))))
                 << i;
    }
    return equal;
}

// The CR of each line end whose CR and LF both lie in the block.
inline uint64_t lineEnds(const BlockBytes& bytes) {
    return bytes.crs & (bytes.lfs >> 1);
}

// The first byte of each line: the block's first, and each after a line end.
inline uint64_t lineStarts(uint64_t ends) {
    return 1 | (ends << 2);
}

// The line ends of the lines at the block's start, which starts a line, that hold one digit
// or more and nothing else, each ended by CR LF within the block: all of them up to the
// first byte that does not fit such a line or that misfits marks.
inline uint64_t digitLineEnds(const BlockBytes& bytes, uint64_t misfits = 0) {
    const uint64_t ends = lineEnds(bytes);
    const uint64_t starts = lineStarts(ends);
    // Bytes that fit: a digit, or a CR LF that follows a digit.
    const uint64_t fitting =
        (bytes.digits | ends | (ends << 1)) & ~(starts & ~bytes.digits) & ~misfits;
    const auto firstMisfit = static_cast<unsigned>(std::countr_one(fitting));
    // The lines that end (with their LF) before the first byte that does not fit.
    return firstMisfit >= 2 ? ends & ((uint64_t{1} << (firstMisfit - 1)) - 1) : 0;
}
#endif

} // namespace brakkel::lineblocks
