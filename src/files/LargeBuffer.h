#pragma once

#include <cstddef>

namespace brakkel {

// Memory for a whole file or a whole levelset, left uninitialised. Large buffers are
// mapped on their own and asked for huge pages where the system offers them: filling
// tens of megabytes of fresh small pages costs more than reading and parsing a
// five-million-line levelset.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // The first size bytes of an open file, mapped read-only from the system's file cache
    // (none of them may be written); an empty buffer when the system maps none.
    static LargeBuffer mapFile(int fd, std::size_t size);

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // bytes mapped, 0 for memory from new[]
};

} // namespace brakkel
