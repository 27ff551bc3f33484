#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace brakkel {

// Writes a file the safe way: the bytes go to a temporary file beside the target, which
// replaces the target only when commit() has written, flushed and synced everything. A
// failure anywhere (or destruction without commit) removes the temporary file and leaves
// the target exactly as it was. Failures throw InOutError with the runtime's codes:
// a missing folder 3, refused access or a read-only target 5, a full disk 101.
class SafeSave {
public:
    // How bytes reach the disk; tests pass one that fails to show what a full disk does.
    using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

    explicit SafeSave(std::string path, WriteFn writeFn = {});
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Flushes the buffer; the bytes written so far are then in the temporary file, whose
    // path tempPath() gives (used to checksum a file before it takes its final place).
    void flush();
    const std::string& tempPath() const { return tempPath_; }
    const std::string& path() const { return path_; }
    void commit();

private:
    void writeOut(const char* data, std::size_t size);
    void discard() noexcept;

    std::string path_;
    std::string tempPath_;
    WriteFn writeFn_;
    int fd_ = -1;
    std::string buffer_;
    bool committed_ = false;
};

} // namespace brakkel
