// The final levelset verifier, on any bytes under a file name made of any bytes:
//  - the file-name key ignores the folder and the letter case of a..z, as the game does;
//  - verify answers what the plain attached sum under that key answers;
//  - the same bytes with their sum appended verify.

#include "FuzzSupport.h"
#include "checksum/QXRTNoAccess.h"
#include "final/FinalLevelset.h"
#include "store/Ansi.h"

#include <iconv.h>
#include <unistd.h>

using namespace brakkel;

namespace {

// Whether glibc's own converter takes the bytes as UTF-8: a second opinion on the
// validity check that decides how a name is keyed.
bool convertsFromUtf8(std::string_view bytes) {
    // Opened once: opening a converter costs more than all the rest of a run.
    static const iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes);
    std::string out(4 * in.size() + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t srcLeft = in.size(), dstLeft = out.size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
    return ok && srcLeft == 0;
}

// A name that is no UTF-8 is keyed by its own bytes, as an 8-bit code page would give them.
int32_t plainKey(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view bytes = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const std::string name = convertsFromUtf8(bytes) ? utf8ToAnsi(bytes) : std::string(bytes);
    uint32_t sum = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        uint32_t code = static_cast<uint8_t>(name[i]);
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        sum += code * static_cast<uint32_t>(i + 1);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(kFileKeyBase) - sum);
}

std::string swapCase(std::string_view text) {
    std::string swapped(text);
    for (char& ch : swapped)
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
            ch = static_cast<char>(ch ^ 0x20);
    return swapped;
}

// The attached sum of the editor's mode (drawn weights seeded with the key).
uint32_t plainSum(std::string_view bytes, int32_t key) {
    ChecksumRandom random;
    random.seed(key);
    std::array<uint32_t, TQXRTNoAccess::kWeightCount + 1> w{};
    for (int p = 1; p <= TQXRTNoAccess::kWeightCount; ++p) {
        const int32_t a = random.below(TQXRTNoAccess::kDrawRange);
        const int32_t b = random.below(TQXRTNoAccess::kDivisorBound);
        w[p] = static_cast<uint32_t>(a / (b + 1) + 1);
    }
    for (std::size_t i = 0; i < TQXRTNoAccess::kAddendPositions.size(); ++i)
        w[TQXRTNoAccess::kAddendPositions[i]] += static_cast<uint32_t>(TQXRTNoAccess::kAddends[i]);
    uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        sum += static_cast<uint8_t>(bytes[i]) + w[1 + i % TQXRTNoAccess::kWeightCount];
        if (sum > TQXRTNoAccess::kWrapThreshold)
            sum -= TQXRTNoAccess::kWrapThreshold;
    }
    return sum;
}

uint32_t littleEndian(std::string_view four) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(four[static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string_view name = input.take(input.byte() % 64);
    const std::string_view bytes = input.rest();

    const int32_t key = FileKey(name);
    FUZZ_CHECK(key == plainKey(name));
    FUZZ_CHECK(FileKey(swapCase(name)) == key);
    if (name.find_first_of("/\\") == std::string_view::npos) {
        FUZZ_CHECK(FileKey("Levels/" + std::string(name)) == key);
        FUZZ_CHECK(FileKey("C:\\Spiel\\Levels\\" + std::string(name)) == key);
    }

    // A name the file system takes: no "/" or NUL, not "." or "..".
    std::string fileName = "L";
    for (const char ch : name)
        fileName.push_back(ch == '/' || ch == '\0' ? '_' : ch);
    const std::string path = fuzz::scratchFolder() + "/" + fileName;
    const int32_t pathKey = plainKey(path);
    FUZZ_CHECK(FileKey(path) == pathKey);

    fuzz::writeWholeFile(path, bytes);
    const int8_t status = verifyFinalLevelset(path);
    const uint32_t sum =
        bytes.size() > 4 ? plainSum(bytes.substr(0, bytes.size() - 4), pathKey) : 0;
    if (sum == 0)
        FUZZ_CHECK(status == TQXRTNoAccess::kStatusNothingSummed);
    else
        FUZZ_CHECK(status == (littleEndian(bytes.substr(bytes.size() - 4)) == sum
                                  ? TQXRTNoAccess::kStatusMatch
                                  : TQXRTNoAccess::kStatusMismatch));

    // Sealed as the writer seals it: the sum of the bytes under the name's key, appended.
    const uint32_t seal = plainSum(bytes, pathKey);
    if (seal != 0) {
        std::string sealed(bytes);
        for (int i = 0; i < 4; ++i)
            sealed.push_back(static_cast<char>(seal >> (8 * i)));
        fuzz::writeWholeFile(path, sealed);
        FUZZ_CHECK(verifyFinalLevelset(path) == TQXRTNoAccess::kStatusMatch);
    }
    ::unlink(path.c_str());
    return 0;
}
