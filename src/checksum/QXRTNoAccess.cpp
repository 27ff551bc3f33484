#include "checksum/QXRTNoAccess.h"

#include <chrono>
#include <fcntl.h>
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
    explicit MappedFile(const std::string& path) {
        struct stat info {};
        // A folder is no file to check, even though it can be opened.
        if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        struct stat opened {};
        if (::fstat(fd_, &opened) != 0 || opened.st_size <= 0)
            return; // opened, but nothing to map: an empty file sums to 0
        const auto size = static_cast<std::size_t>(opened.st_size);
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
        if (view == MAP_FAILED)
            return;
        data_ = static_cast<const uint8_t*>(view);
        size_ = size;
    }
    ~MappedFile() {
        if (data_ != nullptr)
            ::munmap(const_cast<uint8_t*>(data_), size_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool opened() const { return fd_ >= 0; }
    const uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

uint32_t wrapped(uint32_t sum) {
    return sum > TQXRTNoAccess::kWrapThreshold ? sum - TQXRTNoAccess::kWrapThreshold : sum;
}

} // namespace

void TQXRTNoAccess::buildArithmeticWeights(WeightTable& weights) const {
    // The magnitude of the most negative key does not fit 32 signed bits; take it unsigned.
    const uint32_t magnitude =
        Key < 0 ? 0u - static_cast<uint32_t>(Key) : static_cast<uint32_t>(Key);
    const uint32_t start = Key < 0 ? kDivisorStartNegative : kDivisorStartNonNegative;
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
        buildArithmeticWeights(weights);
    else if (!permanent)
        buildDrawnWeights(weights);

    {
        const MappedFile file(FileName);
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
                int position = 1;
                for (std::size_t i = 0; i < length; ++i) {
                    sum = wrapped(sum + bytes[i] + static_cast<uint32_t>(weights[position]));
                    position = position == kWeightCount ? 1 : position + 1;
                }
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
