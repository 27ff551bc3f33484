// The file checksum in each mode, over any bytes, against a plain sum written from the
// definition of the format; and a sum appended to the bytes verifies in attached mode.

#include "FuzzSupport.h"
#include "checksum/QXRTNoAccess.h"

using namespace brakkel;

namespace {

using Component = TQXRTNoAccess;
using Weights = std::array<uint32_t, Component::kWeightCount + 1>;

// Slot 0 stays unused, so the index is the 1-based weight position. Each weight starts as the
// key's magnitude modulo a divisor that grows by one per position, and a zero remainder gets a
// fallback that depends on the position.
Weights arithmeticWeights(int32_t key) {
    Weights w{};
    // Widened before the negation, because the magnitude of the smallest int32_t, 2147483648, does
    // not fit in int32_t.
    const uint64_t magnitude = key < 0 ? -int64_t{key} : int64_t{key};
    const uint64_t start =
        key < 0 ? Component::kDivisorStartNegative : Component::kDivisorStartNonNegative;
    for (int p = 1; p <= Component::kWeightCount; ++p) {
        const uint64_t remainder = magnitude % (start + static_cast<uint64_t>(p - 1));
        w[p] = remainder == 0 ? static_cast<uint32_t>(Component::kZeroFallback + p)
                              : static_cast<uint32_t>(remainder);
    }
    for (std::size_t i = 0; i < Component::kAddendPositions.size(); ++i)
        w[Component::kAddendPositions[i]] += static_cast<uint32_t>(Component::kAddends[i]);
    // Ascending order matters: w[p + 1] is still unmultiplied when it is used, so 2, 3, 4 become
    // 6, 12, 4. The last weight has no right neighbour and stays.
    for (int p = 1; p < Component::kWeightCount; ++p)
        w[p] *= w[p + 1];
    return w;
}

// Two separate statements fix the order of the draws, which decides which number is the dividend.
// With a = 20 and b = 6 the result is 20 / 7 + 1 = 3.
uint32_t drawn(ChecksumRandom& random) {
    const int32_t a = random.below(Component::kDrawRange);
    const int32_t b = random.below(Component::kDivisorBound);
    return static_cast<uint32_t>(a / (b + 1) + 1);
}

// Seeding from the key discards the state the generator came with, so these weights depend on the
// key alone.
Weights drawnWeights(int32_t key, ChecksumRandom& random) {
    Weights w{};
    random.seed(key);
    for (int p = 1; p <= Component::kWeightCount; ++p)
        w[p] = drawn(random);
    for (std::size_t i = 0; i < Component::kAddendPositions.size(); ++i)
        w[Component::kAddendPositions[i]] += static_cast<uint32_t>(Component::kAddends[i]);
    return w;
}

// Subtracts once and is no modulo: a sum equal to the threshold stays, one above it becomes 1, so
// wrapping does not produce 0.
uint32_t wrap(uint32_t sum) {
    return sum > Component::kWrapThreshold ? sum - Component::kWrapThreshold : sum;
}

struct Mode {
    bool arithmetic = false; // DoNotRandom
    bool permanent = false;  // DoPermanentRND
};

// The sum over bytes; random is the generator as the component holds it before the run,
// and is left as the component leaves it when the sum is 0.
uint32_t plainSum(std::string_view bytes, Mode mode, int32_t key, ChecksumRandom& random) {
    uint32_t sum = 0;
    // Arithmetic mode wins when both flags are set.
    if (mode.arithmetic || !mode.permanent) {
        const Weights w = mode.arithmetic ? arithmeticWeights(key) : drawnWeights(key, random);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            sum = wrap(sum + static_cast<uint8_t>(bytes[i]) + w[1 + i % Component::kWeightCount]);
    } else {
        // No seeding here: the draws go on from the caller's state, one per byte. A zero byte adds
        // nothing but still uses up its draw, so the sum can be 0 with the generator moved on.
        for (const char byte : bytes)
            sum = wrap(sum + drawn(random) * static_cast<uint8_t>(byte));
    }
    return sum;
}

// Planted in CalcCheck before the run, to show that a run with nothing summed leaves the field
// alone.
constexpr uint32_t kEarlierSum = 0x5eed1234;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    const Mode mode{(flags & 1) != 0, (flags & 2) != 0};
    const bool attached = (flags & 4) != 0;
    const auto key = static_cast<int32_t>(input.u32());
    const uint32_t expectedSum = input.u32();
    const uint32_t generatorState = input.u32();
    const std::string_view bytes = input.rest();

    const std::string path = fuzz::scratchFolder() + "/checksum.bin";
    fuzz::writeWholeFile(path, bytes);

    Component component;
    component.Key = key;
    component.DoNotRandom = mode.arithmetic;
    component.DoPermanentRND = mode.permanent;
    component.Checksum = expectedSum;
    component.ChksmAttached = attached;
    component.FileName = path;
    component.CalcCheck = kEarlierSum;
    component.generator().seed(static_cast<int32_t>(generatorState));
    ChecksumRandom random;
    random.seed(static_cast<int32_t>(generatorState));

    // The last four bytes are the stored sum and are not summed: of 10 bytes 6 count, of 4 or
    // fewer none.
    const std::string_view summed =
        attached ? bytes.substr(0, bytes.size() > 4 ? bytes.size() - 4 : 0) : bytes;
    const uint32_t sum = plainSum(summed, mode, key, random);
    component.CheckFile();

    if (sum == 0) {
        FUZZ_CHECK(component.Status == Component::kStatusNothingSummed);
        FUZZ_CHECK(component.CalcCheck == kEarlierSum);
        // Nothing summed: the generator is not re-randomised, unless drawing weights for
        // every byte ended with that.
        if (!(mode.permanent && !mode.arithmetic && !summed.empty()))
            FUZZ_CHECK(component.generator().state() == random.state());
        return 0;
    }
    FUZZ_CHECK(component.CalcCheck == sum);
    uint32_t expected = expectedSum;
    // A nonzero sum means summed is not empty, so all four tail bytes exist. Bytes 34 12 ed 5e
    // read as 0x5eed1234.
    if (attached) {
        const auto* tail = reinterpret_cast<const uint8_t*>(bytes.data() + summed.size());
        expected = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<uint32_t>(tail[3]) << 24;
    }
    FUZZ_CHECK(component.Status ==
               (expected == sum ? Component::kStatusMatch : Component::kStatusMismatch));
    if (mode.arithmetic)
        FUZZ_CHECK(component.generator().state() == generatorState);
    if (attached)
        return 0;

    // The sum appended, little-endian, to the bytes it was taken over verifies.
    std::string sealed(bytes);
    for (int i = 0; i < 4; ++i)
        sealed.push_back(static_cast<char>(sum >> (8 * i)));
    fuzz::writeWholeFile(path, sealed);
    component.ChksmAttached = true;
    // The complement differs from sum in every bit, so a match can only come from the four bytes
    // in the file.
    component.Checksum = ~sum;
    // Back to the first run's state, since permanent mode would otherwise draw other factors and
    // reach another sum.
    component.generator().seed(static_cast<int32_t>(generatorState));
    component.CheckFile();
    FUZZ_CHECK(component.Status == Component::kStatusMatch);
    FUZZ_CHECK(component.CalcCheck == sum);
    return 0;
}
