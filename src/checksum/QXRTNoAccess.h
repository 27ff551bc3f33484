#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brakkel {

// The pseudo-random generator the checksum draws its weights from. It is written out here
// rather than taken from the standard library because the weights are part of the final
// levelset format: the game and every other reader must draw exactly the same numbers, on
// every compiler and platform. A 32-bit linear congruential generator; a bounded draw takes
// the high bits of the state (multiply and shift), never the weak low ones.
class ChecksumRandom {
public:
    static constexpr uint32_t kMultiplier = 1664525u;
    static constexpr uint32_t kIncrement = 1013904223u;

    void seed(int32_t value) { state_ = static_cast<uint32_t>(value); }
    uint32_t state() const { return state_; }
    // Advances the state and returns it.
    uint32_t next() {
        state_ = state_ * kMultiplier + kIncrement;
        return state_;
    }
    // A number in 0 .. bound - 1; bound must be positive.
    int32_t below(int32_t bound) {
        return static_cast<int32_t>(
            (static_cast<uint64_t>(next()) * static_cast<uint32_t>(bound)) >> 32);
    }
    // Seeds from the clock, so that a run in mode C cannot be repeated by whoever sees a file.
    void randomize();

private:
    uint32_t state_ = 0;
};

// The file checksum: a 32-bit sum over the bytes of a file, each byte weighted under a
// 32-bit key, compared with an expected value. The final levelset carries such a sum keyed
// by the file's own name in its last four bytes, so that the game can refuse a file that
// was altered or renamed. All constants below are part of that file format and must never
// change: a levelset written with other values would be refused by the game.
class TQXRTNoAccess {
public:
    // Length of the weight table (positions 1 .. kWeightCount).
    static constexpr int kWeightCount = 19;
    // Arithmetic weights (DoNotRandom): |Key| modulo a divisor that starts here, by the sign
    // of Key, and grows by one from each position to the next.
    static constexpr uint32_t kDivisorStartNonNegative = 31;
    static constexpr uint32_t kDivisorStartNegative = 43;
    // A remainder of 0 is replaced by kZeroFallback + position.
    static constexpr int32_t kZeroFallback = 5;
    // Fixed positions (1-based) that receive a fixed addend after the weights are built.
    static constexpr std::array<int, 3> kAddendPositions{2, 7, 13};
    static constexpr std::array<int32_t, 3> kAddends{11, 3, 29};
    // Drawn weights: a below kDrawRange, b below kDivisorBound, weight a div (b + 1) + 1.
    static constexpr int32_t kDrawRange = 50000;
    static constexpr int32_t kDivisorBound = 7;
    // A running sum above this is reduced by it.
    static constexpr uint32_t kWrapThreshold = 4000000000u;
    // The key stored with the editor window; the writer sets the file's own key before use.
    static constexpr int32_t kStoredKey = 740218573;

    // Status codes.
    static constexpr int8_t kStatusRunning = -1;
    static constexpr int8_t kStatusMatch = 1;
    static constexpr int8_t kStatusMismatch = 99;
    static constexpr int8_t kStatusNothingSummed = 98;
    static constexpr int8_t kStatusNoFile = 97;

    int32_t Key = kStoredKey;
    bool DoNotRandom = false;    // weights from Key by arithmetic
    bool DoPermanentRND = false; // a fresh drawn weight for every byte
    uint32_t Checksum = 0;       // the expected sum when it is not attached to the file
    uint32_t CalcCheck = 0;      // the last sum that was not 0
    int8_t Status = 0;
    std::string FileName;
    bool ChksmAttached = false; // the file's last four bytes hold the expected sum
    // A file larger than this is not read (status kStatusNoFile); 0 reads any size. Only a
    // regular file is ever opened: a FIFO or a device is no file to check.
    uint64_t MaxFileSize = 0;

    // Sums the file FileName and compares; the outcome is in Status, never an exception for
    // a missing or unreadable file.
    void CheckFile();

    ChecksumRandom& generator() { return random_; }

    using WeightTable = std::array<int32_t, kWeightCount + 1>; // index 0 unused

    // Step 6 for modes A and B: the running sum over the bytes in file order, the weight
    // position starting at 1 and going round the table, the wrap threshold applied after
    // every addition. Gives exactly the step-by-step result, only faster.
    static uint32_t WeightedSum(const uint8_t* bytes, std::size_t length,
                                const WeightTable& weights);
    // The weights of mode A for a key.
    static WeightTable ArithmeticWeights(int32_t key);

private:
    void buildDrawnWeights(WeightTable& weights);
    int32_t drawWeight();

    ChecksumRandom random_;
};

} // namespace brakkel
