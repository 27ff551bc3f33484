#include "files/BoundedRead.h"

#include "store/Errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brakkel {

namespace {
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name whose folder does not exist is an invalid file name to the designer, not a
// missing file.
[[noreturn]] void throwOpenError(const std::string& path, int err) {
    if (err == ENOENT && !path.empty()) {
        struct stat folder {};
        if (::stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            throw InOutError(3);
    }
    throw InOutError::fromErrno(err);
}

void checkKind(const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        throw InOutError(5);
    if (!S_ISREG(info.st_mode))
        throw InOutError::notRegularFile();
}
} // namespace

ReadableFile::ReadableFile(const std::string& path) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        throwOpenError(path, errno);
    checkKind(named);
    // Non-blocking: should a FIFO have taken the name since, opening it does not wait for a
    // writer, and the look at the opened file refuses it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        throwOpenError(path, errno);
    struct stat opened {};
    try {
        if (::fstat(fd_, &opened) != 0)
            throw InOutError::fromErrno(errno);
        checkKind(opened);
    } catch (...) {
        ::close(fd_);
        throw;
    }
    size_ = static_cast<uint64_t>(opened.st_size);
}

ReadableFile::~ReadableFile() {
    ::close(fd_);
}

void ReadableFile::checkSize(uint64_t maxBytes) const {
    if (size_ > maxBytes)
        throw InOutError::tooLarge(size_, maxBytes);
}

std::size_t ReadableFile::readAt(char* buffer, std::size_t count, uint64_t offset) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::fromErrno(errno);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::string readRegularFile(const std::string& path, std::size_t maxBytes) {
    const ReadableFile file(path);
    file.checkSize(maxBytes);
    // One byte more than allowed tells a file that grew past the limit since.
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        size += file.readAt(bytes.data() + size, bytes.size() - size, size);
        if (size < bytes.size())
            break;
        if (size > maxBytes)
            throw InOutError::tooLarge(size, maxBytes);
        bytes.resize(std::min<std::size_t>(bytes.size() * 2, maxBytes + 1));
    }
    bytes.resize(size);
    return bytes;
}

} // namespace brakkel
