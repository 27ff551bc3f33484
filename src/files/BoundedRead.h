#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brakkel {

// Files come from anywhere: a repository, a download, a file manager's folder. Every
// reader opens them through ReadableFile, which opens only a regular file and never
// blocks on a FIFO or a device, and reads no more than the largest file of its kind.

// A regular file opened for reading. A symbolic link to a regular file is fine; anything
// else is refused before it is opened for reading: a folder with InOutError 5
// ("Dateizugriff verweigert"), a FIFO, device or socket with notRegularFile() ("Keine
// reguläre Datei"). The name is looked at first and the opened file again, so that a
// FIFO put in its place between the two is opened without waiting for a writer and then
// refused. A missing file is InOutError 2, a missing folder 3, too many open files 4.
class ReadableFile {
public:
    explicit ReadableFile(const std::string& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    int fd() const { return fd_; }
    // The size the opened file had.
    uint64_t size() const { return size_; }
    // Throws tooLarge() when the file is larger than maxBytes.
    void checkSize(uint64_t maxBytes) const;
    // Reads up to count bytes from offset, fewer only at the end of the file; InOutError
    // when the system fails.
    std::size_t readAt(char* buffer, std::size_t count, uint64_t offset) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The whole file, when it is a regular file of at most maxBytes bytes (also when it grows
// while being read); otherwise the errors of ReadableFile, or InOutError::tooLarge().
std::string readRegularFile(const std::string& path, std::size_t maxBytes);

} // namespace brakkel
