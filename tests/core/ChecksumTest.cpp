#include "FileTestSupport.h"
#include "checksum/QXRTNoAccess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {
// 45 bytes: longer than two passes over the weight table.
std::string goldenBytes() {
    std::string bytes;
    for (int i = 0; i < 45; ++i)
        bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return bytes;
}

enum class Mode { A, B, C };

TQXRTNoAccess component(const fs::path& file, int32_t key, Mode mode, bool attached = false) {
    TQXRTNoAccess c;
    c.FileName = file.string();
    c.Key = key;
    c.DoNotRandom = mode == Mode::A;
    c.DoPermanentRND = mode == Mode::C;
    c.ChksmAttached = attached;
    return c;
}

uint32_t sumOf(const fs::path& file, int32_t key, Mode mode) {
    TQXRTNoAccess c = component(file, key, mode);
    c.CheckFile();
    EXPECT_TRUE(c.Status == 1 || c.Status == 99) << int(c.Status);
    return c.CalcCheck;
}

std::string littleEndian(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}
} // namespace

// These sums are the file format: the game checks levelsets with the same numbers. They were
// computed independently of this code and must never change.
TEST(Checksum, GoldenVectors) {
    TempFolder dir;
    const fs::path file = dir.path / "golden.bin";
    writeBytes(file, goldenBytes());
    struct Case {
        int32_t key;
        uint32_t modeA, modeB;
    } cases[] = {
        {0, 18169u, 345339u},         {123456789, 21222u, 351029u}, {-987654321, 38037u, 421176u},
        {INT32_MIN, 40499u, 613027u}, {INT32_MAX, 20908u, 446352u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sumOf(file, c.key, Mode::A), c.modeA) << c.key;
        EXPECT_EQ(sumOf(file, c.key, Mode::B), c.modeB) << c.key;
    }

    // DoNotRandom wins over DoPermanentRND.
    TQXRTNoAccess both = component(file, 123456789, Mode::A);
    both.DoPermanentRND = true;
    both.CheckFile();
    EXPECT_EQ(both.CalcCheck, 21222u);

    // The expected value decides between 1 and 99.
    TQXRTNoAccess match = component(file, 123456789, Mode::B);
    match.Checksum = 351029u;
    match.CheckFile();
    EXPECT_EQ(match.Status, 1);
    match.Checksum = 351030u;
    match.CheckFile();
    EXPECT_EQ(match.Status, 99);
    EXPECT_EQ(match.CalcCheck, 351029u);
}

// A megabyte drives the running sum past the wrap threshold.
TEST(Checksum, GoldenVectorAcrossTheWrapThreshold) {
    TempFolder dir;
    const fs::path file = dir.path / "big.bin";
    std::string bytes(1000000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    writeBytes(file, bytes);
    EXPECT_EQ(sumOf(file, 123456789, Mode::B), 3666176254u);
    EXPECT_EQ(sumOf(file, 123456789, Mode::A), 461692139u);
}

TEST(Checksum, DrawnWeightsDependOnlyOnTheKey) {
    TempFolder dir;
    const fs::path file = dir.path / "f.bin";
    writeBytes(file, goldenBytes());
    TQXRTNoAccess c = component(file, 123456789, Mode::B);
    c.CheckFile();
    const uint32_t first = c.CalcCheck;

    // Whatever the generator served or was seeded with in between.
    c.generator().seed(99);
    for (int i = 0; i < 1000; ++i)
        c.generator().below(12345);
    c.generator().randomize();
    c.DoPermanentRND = true; // mode C draws from the running generator
    c.CheckFile();
    c.DoPermanentRND = false;
    c.FileName = (dir.path / "missing.bin").string(); // re-randomises from the clock
    c.CheckFile();
    ASSERT_EQ(c.Status, 97);
    c.FileName = file.string();
    c.CheckFile();
    EXPECT_EQ(c.CalcCheck, first);

    TQXRTNoAccess fresh = component(file, 123456789, Mode::B);
    fresh.generator().randomize();
    fresh.CheckFile();
    EXPECT_EQ(fresh.CalcCheck, first);

    // Another key gives another sum.
    EXPECT_NE(sumOf(file, 123456790, Mode::B), first);
}

TEST(Checksum, ArithmeticWeightsLeaveTheGeneratorAlone) {
    TempFolder dir;
    const fs::path file = dir.path / "f.bin";
    writeBytes(file, goldenBytes());
    TQXRTNoAccess c = component(file, 5, Mode::A);
    c.generator().seed(4242);
    const uint32_t before = c.generator().state();
    c.CheckFile();
    EXPECT_EQ(c.generator().state(), before);
}

TEST(Checksum, PerByteWeightsContinueFromTheGenerator) {
    TempFolder dir;
    const fs::path file = dir.path / "f.bin";
    writeBytes(file, goldenBytes());
    TQXRTNoAccess c = component(file, 123456789, Mode::C);
    c.generator().seed(5);
    c.CheckFile();
    const uint32_t fromFive = c.CalcCheck;
    c.generator().seed(5);
    c.CheckFile();
    EXPECT_EQ(c.CalcCheck, fromFive);
    // The key plays no part; the generator's state does.
    c.Key = -1;
    c.generator().seed(5);
    c.CheckFile();
    EXPECT_EQ(c.CalcCheck, fromFive);
    c.generator().seed(6);
    c.CheckFile();
    EXPECT_NE(c.CalcCheck, fromFive);
}

// With zero bytes the sum is just the weights used, so the difference between files of
// n + 1 and n zero bytes is the weight of byte n + 1.
TEST(Checksum, WeightPositionStartsAgainAfterTheLast) {
    TempFolder dir;
    constexpr int table = TQXRTNoAccess::kWeightCount;
    for (Mode mode : {Mode::A, Mode::B}) {
        auto zeros = [&](int length) {
            const fs::path file = dir.path / ("zeros" + std::to_string(length));
            writeBytes(file, std::string(static_cast<std::size_t>(length), '\0'));
            return sumOf(file, 123456789, mode);
        };
        const uint32_t weight1 = zeros(1);
        const uint32_t weight2 = zeros(2) - zeros(1);
        const uint32_t lastWeight = zeros(table) - zeros(table - 1);
        EXPECT_EQ(zeros(table + 1) - zeros(table), weight1);
        EXPECT_EQ(zeros(table + 2) - zeros(table + 1), weight2);
        EXPECT_EQ(zeros(2 * table) - zeros(2 * table - 1), lastWeight);
        EXPECT_NE(weight1, weight2);
    }
}

TEST(Checksum, NothingToSumKeepsTheLastSum) {
    TempFolder dir;
    struct Case {
        std::string bytes;
        bool attached;
        int8_t status;
    } cases[] = {
        {"", false, 98},    {"", true, 98},      {"\x01", true, 98},  {"abc", true, 98},
        {"abcd", true, 98}, {"\x01", false, 99}, {"abcde", true, 99},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path / "small.bin";
        writeBytes(file, c.bytes);
        TQXRTNoAccess check = component(file, 77, Mode::B, c.attached);
        check.CalcCheck = 0x12345678u;
        check.CheckFile();
        EXPECT_EQ(check.Status, c.status) << c.bytes.size() << " attached " << c.attached;
        if (c.status == 98) {
            EXPECT_EQ(check.CalcCheck, 0x12345678u);
        } else {
            EXPECT_NE(check.CalcCheck, 0x12345678u);
        }
    }
}

TEST(Checksum, MissingFileOrFolderIsReportedNotThrown) {
    TempFolder dir;
    for (const fs::path& path : {dir.path / "missing.bin", dir.path}) {
        TQXRTNoAccess check = component(path, 77, Mode::B);
        check.CalcCheck = 4711u;
        check.CheckFile();
        EXPECT_EQ(check.Status, 97) << path;
        EXPECT_EQ(check.CalcCheck, 4711u);
    }
}

TEST(Checksum, AttachedSumVerifiesAndCatchesChanges) {
    TempFolder dir;
    const fs::path file = dir.path / "levels.bin";
    const std::string content = goldenBytes();
    writeBytes(file, content);
    const uint32_t sum = sumOf(file, -987654321, Mode::B);
    writeBytes(file, content + littleEndian(sum));

    TQXRTNoAccess check = component(file, -987654321, Mode::B, true);
    check.Checksum = sum + 1; // ignored when the sum is attached
    check.CheckFile();
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.CalcCheck, sum);

    check.Key = -987654320;
    check.CheckFile();
    EXPECT_EQ(check.Status, 99);

    std::string changed = content;
    changed[20] = static_cast<char>(changed[20] ^ 0x01);
    writeBytes(file, changed + littleEndian(sum));
    check.Key = -987654321;
    check.CheckFile();
    EXPECT_EQ(check.Status, 99);

    writeBytes(file, content + littleEndian(sum ^ 0x01000000u));
    check.CheckFile();
    EXPECT_EQ(check.Status, 99);
}

namespace {
// The rule of step 6 as written, one byte at a time: the reference the fast sum must match.
uint32_t stepByStep(const std::vector<uint8_t>& bytes, const TQXRTNoAccess::WeightTable& weights) {
    uint32_t sum = 0;
    int position = 1;
    for (uint8_t x : bytes) {
        sum += x + static_cast<uint32_t>(weights[position]);
        if (sum > TQXRTNoAccess::kWrapThreshold)
            sum -= TQXRTNoAccess::kWrapThreshold;
        position = position == TQXRTNoAccess::kWeightCount ? 1 : position + 1;
    }
    return sum;
}

// Mode B's weights for a key, drawn as the rule draws them.
TQXRTNoAccess::WeightTable drawnWeights(int32_t key) {
    ChecksumRandom random;
    random.seed(key);
    TQXRTNoAccess::WeightTable weights{};
    for (int p = 1; p <= TQXRTNoAccess::kWeightCount; ++p) {
        const int32_t a = random.below(TQXRTNoAccess::kDrawRange);
        const int32_t b = random.below(TQXRTNoAccess::kDivisorBound);
        weights[p] = a / (b + 1) + 1;
    }
    for (std::size_t i = 0; i < TQXRTNoAccess::kAddendPositions.size(); ++i)
        weights[TQXRTNoAccess::kAddendPositions[i]] += TQXRTNoAccess::kAddends[i];
    return weights;
}

TQXRTNoAccess::WeightTable constantWeights(uint32_t weight) {
    TQXRTNoAccess::WeightTable weights{};
    for (int p = 1; p <= TQXRTNoAccess::kWeightCount; ++p)
        weights[p] = static_cast<int32_t>(weight);
    return weights;
}
} // namespace

// Random bytes under the weights of random keys of both signs, in both modes, with lengths
// around multiples of the table length: the fast sum and the rule agree on every one, and
// through a file CheckFile gives the same.
TEST(Checksum, FastSumEqualsTheStepByStepRuleOnRandomInput) {
    TempFolder dir;
    std::mt19937 random(20261213);
    constexpr std::size_t table = TQXRTNoAccess::kWeightCount;
    const std::size_t lengths[] = {0,         1,         table - 1,      table,
                                   table + 1, 2 * table, 64 * table - 1, 64 * table + 7,
                                   4093,      100000,    1000003};
    for (int round = 0; round < 6; ++round) {
        int32_t key = static_cast<int32_t>(random());
        if ((round % 2 == 0) == (key < 0))
            key = key == INT32_MIN ? 7 : -key; // both signs in turn
        for (Mode mode : {Mode::A, Mode::B}) {
            const auto weights =
                mode == Mode::A ? TQXRTNoAccess::ArithmeticWeights(key) : drawnWeights(key);
            for (std::size_t length : lengths) {
                SCOPED_TRACE(testing::Message()
                             << "key " << key << " mode " << (mode == Mode::A ? "A" : "B")
                             << " length " << length);
                std::vector<uint8_t> bytes(length);
                for (uint8_t& b : bytes)
                    b = static_cast<uint8_t>(random());
                const uint32_t expected = stepByStep(bytes, weights);
                EXPECT_EQ(TQXRTNoAccess::WeightedSum(bytes.data(), length, weights), expected);
                if (length == 0 || length > 100000)
                    continue;
                const fs::path file = dir.path / "random.bin";
                writeBytes(file, std::string(bytes.begin(), bytes.end()));
                TQXRTNoAccess c = component(file, key, mode);
                c.CheckFile();
                EXPECT_EQ(c.CalcCheck, expected);
            }
        }
    }
}

// Sums that land exactly on the wrap threshold (which stays, as only a sum above it is
// reduced), one past it, and weights on both sides of the largest addend that cannot carry
// past 32 bits, up to weights that do.
TEST(Checksum, FastSumAtTheWrapThresholdAndTheLargestWeights) {
    constexpr uint32_t threshold = TQXRTNoAccess::kWrapThreshold;
    constexpr uint32_t largestSafe = 0xFFFFFFFFu - threshold - 255u;
    struct Case {
        uint32_t weight;
        uint8_t byte;
        std::size_t length;
    } cases[] = {
        {250000, 0, 16000},           // exactly the threshold
        {250000, 0, 16001},           // one weight past it
        {249999, 1, 16000},           // the bytes make up the difference
        {250000, 1, 16000},           // one step lands just above it on every round
        {0, 0, 1000},                 // nothing at all
        {0, 255, 1000},               // bytes only
        {largestSafe, 255, 5000},     // the largest addend the fast sum takes
        {largestSafe + 1, 255, 5000}, // the first it leaves to the rule
        {0xFFFFFFFFu, 200, 5000},     // a negative weight: every addition carries
        {threshold, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weight << " " << int(c.byte) << " " << c.length);
        const std::vector<uint8_t> bytes(c.length, c.byte);
        const auto weights = constantWeights(c.weight);
        EXPECT_EQ(TQXRTNoAccess::WeightedSum(bytes.data(), bytes.size(), weights),
                  stepByStep(bytes, weights));
    }
    const std::vector<uint8_t> zeros(16000, 0);
    EXPECT_EQ(TQXRTNoAccess::WeightedSum(zeros.data(), zeros.size(), constantWeights(250000)),
              threshold);

    // One weight above the limit among small ones still goes by the rule.
    auto mixed = constantWeights(40000);
    mixed[5] = static_cast<int32_t>(0xF0000000u);
    std::vector<uint8_t> bytes(999);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(TQXRTNoAccess::WeightedSum(bytes.data(), bytes.size(), mixed),
              stepByStep(bytes, mixed));
}

// A file is read in pieces of 128 KiB: sums over files that end just before, on and after a
// piece's end, and attached sums whose four bytes are split between two pieces, come out as
// the rule over the bytes held in memory, in all three modes.
TEST(Checksum, FilesReadInPiecesSumAsOneRun) {
    TempFolder dir;
    const fs::path file = dir.path / "pieces.bin";
    constexpr std::size_t piece = std::size_t{128} << 10;
    std::mt19937 random(20270105);
    const std::size_t lengths[] = {piece - 4, piece - 2, piece, piece + 1, 3 * piece - 1};
    for (std::size_t length : lengths) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        const std::string data(bytes.begin(), bytes.end());
        for (Mode mode : {Mode::A, Mode::B, Mode::C}) {
            const int32_t key = mode == Mode::A ? -123456789 : 987654321;
            SCOPED_TRACE(testing::Message() << "length " << length << " mode " << int(mode));
            uint32_t expected = 0;
            if (mode == Mode::C) {
                ChecksumRandom drawn;
                drawn.seed(5);
                for (uint8_t x : bytes) {
                    const int32_t a = drawn.below(TQXRTNoAccess::kDrawRange);
                    const int32_t b = drawn.below(TQXRTNoAccess::kDivisorBound);
                    expected += static_cast<uint32_t>(a / (b + 1) + 1) * x;
                    if (expected > TQXRTNoAccess::kWrapThreshold)
                        expected -= TQXRTNoAccess::kWrapThreshold;
                }
            } else {
                expected = stepByStep(bytes, mode == Mode::A ? TQXRTNoAccess::ArithmeticWeights(key)
                                                             : drawnWeights(key));
            }
            for (bool attached : {false, true}) {
                writeBytes(file, attached ? data + littleEndian(expected) : data);
                TQXRTNoAccess c = component(file, key, mode, attached);
                c.Checksum = attached ? 0 : expected;
                c.generator().seed(5);
                c.CheckFile();
                EXPECT_EQ(c.CalcCheck, expected) << "attached " << attached;
                EXPECT_EQ(c.Status, 1) << "attached " << attached;
            }
            // A changed byte in the last piece is seen.
            std::string changed = data + littleEndian(expected);
            changed[length - 1] = static_cast<char>(changed[length - 1] ^ 0x10);
            writeBytes(file, changed);
            TQXRTNoAccess c = component(file, key, mode, true);
            c.generator().seed(5);
            c.CheckFile();
            EXPECT_EQ(c.Status, 99);
        }
    }
}
