#include "files/LargeBuffer.h"

#include "store/Memory.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace brakkel {

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    if (!kAddressSanitizer && size >= kHugePage) {
        // Map one huge page more than needed and trim the ends, so that the buffer
        // starts on a huge page boundary.
        const std::size_t mapped = (size + kHugePage - 1) / kHugePage * kHugePage;
        void* raw = ::mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            const auto start = reinterpret_cast<uintptr_t>(raw);
            const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
            if (aligned > start)
                ::munmap(raw, aligned - start);
            // The spare huge page is split between both ends: a start a quarter page past a
            // boundary loses three quarters in front and one quarter here. An aligned start loses
            // the whole spare page here.
            if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
                ::munmap(reinterpret_cast<void*>(aligned + mapped), tail);
            ::madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
            data_ = reinterpret_cast<char*>(aligned);
            mapped_ = mapped;
            return;
        }
    }
    // Also reached when mmap fails. Size 0 still gets one byte, so data() is not null.
    data_ = new char[size > 0 ? size : 1];
}

LargeBuffer LargeBuffer::mapFile(int fd, std::size_t size) {
    LargeBuffer buffer;
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    if (mapped != MAP_FAILED) {
        buffer.data_ = static_cast<char*>(mapped);
        buffer.size_ = buffer.mapped_ = size;
    }
    return buffer;
}

LargeBuffer::~LargeBuffer() {
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void LargeBuffer::release() noexcept {
    // munmap needs the rounded length, not size_. An emptied buffer reaches delete[] with null,
    // which does nothing.
    if (mapped_ > 0)
        ::munmap(data_, mapped_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = mapped_ = 0;
}

} // namespace brakkel
