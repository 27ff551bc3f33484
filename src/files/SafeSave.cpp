#include "files/SafeSave.h"

#include "store/Errors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brakkel {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A missing folder is an invalid file name to the designer, not a missing file.
int creationErrorCode(int err) {
    return err == ENOENT ? 3 : InOutError::codeFromErrno(err);
}
} // namespace

SafeSave::SafeSave(std::string path, WriteFn writeFn)
    : path_(std::move(path)), writeFn_(std::move(writeFn)) {
    if (!writeFn_)
        writeFn_ = [](int fd, const void* data, std::size_t size) {
            return ::write(fd, data, size);
        };

    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw InOutError(5);
    // A read-only file (no write bit, whoever we are) or one we may not write is refused,
    // as rewriting it in place would have been.
    if (exists && ((existing.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0))
        throw InOutError(5);

    std::string pattern =
        folderOf(path_) + "/.~" + path_.substr(path_.find_last_of('/') + 1) + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
        throw InOutError(creationErrorCode(errno));
    tempPath_ = pattern;

    // mkstemp creates the file private; give it the mode a plain create would have.
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd_, mode);
    buffer_.reserve(kBufferSize);
}

SafeSave::~SafeSave() {
    if (!committed_)
        discard();
}

void SafeSave::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void SafeSave::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kBufferSize) {
        flush();
        if (size >= kBufferSize) {
            writeOut(bytes, size);
            return;
        }
    }
    buffer_.append(bytes, size);
}

void SafeSave::flush() {
    if (!buffer_.empty()) {
        writeOut(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void SafeSave::writeOut(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = writeFn_(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            discard();
            throw InOutError(InOutError::codeFromErrno(err));
        }
        if (written == 0) {
            discard();
            throw InOutError(101); // fewer bytes written than asked for
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void SafeSave::commit() {
    flush();
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        const int err = errno;
        fd_ = -1;
        discard();
        throw InOutError(InOutError::codeFromErrno(err));
    }
    fd_ = -1;
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        discard();
        throw InOutError(InOutError::codeFromErrno(err));
    }
    tempPath_.clear();
    committed_ = true;
}

} // namespace brakkel
