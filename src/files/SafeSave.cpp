#include "files/SafeSave.h"

#include "store/Errors.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brakkel {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr int kMaxLinkHops = 40; // as many as the kernel follows

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// A missing folder is an invalid file name to the designer, not a missing file.
int creationErrorCode(int err) {
    return err == ENOENT ? 3 : InOutError::codeFromErrno(err);
}

// The file a save of path replaces: the end of its chain of symbolic links, which may not
// exist yet (a dangling link then creates the file it names).
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return path;
}

void closeQuietly(int& fd) noexcept {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool writeAllAt(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string& bytes) {
    bytes.clear();
    char chunk[1 << 16];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(chunk, static_cast<std::size_t>(n));
        offset += n;
    }
}
} // namespace

std::string SafeSave::randomSuffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = kAlphabet[pick(generator)];
    return suffix;
}

std::string SafeSave::tempPrefix(std::string_view name) {
    uint32_t hash = 2166136261u; // FNV-1a: short, and the same in every run
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return std::string(".brakkel-") + hex + "-";
}

SafeSave::SafeSave(std::string path, Seam seam, Links links)
    : path_(std::move(path)), seam_(std::move(seam)), links_(links) {
    plainWrite_ = !seam_.write;
    if (!seam_.write)
        seam_.write = [](int fd, const void* data, std::size_t size) {
            return ::write(fd, data, size);
        };

    target_ = links_ == Links::Follow ? resolveLinks(path_) : path_;
    folder_ = folderOf(target_);
    name_ = nameOf(target_);

    struct stat existing {};
    exists_ = ::lstat(target_.c_str(), &existing) == 0;
    if (exists_ && links_ == Links::Refuse && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode))
        throw InOutError::symbolicLink();
    // Followed, a link that is left (a loop, too long a chain) is told as the system tells it.
    if (exists_ && S_ISLNK(existing.st_mode) && ::stat(target_.c_str(), &existing) != 0)
        throw InOutError::fromErrno(errno);
    if (exists_ && S_ISDIR(existing.st_mode))
        throw InOutError(5);
    // A read-only file (no write bit, whoever we are) or one we may not write is refused,
    // as rewriting it in place would have been.
    if (exists_ && ((existing.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0))
        throw InOutError(5);

    // The new file gets the mode of the one it replaces, or the one a plain create gives.
    if (exists_) {
        mode_ = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }

    int err = seam_.fault ? seam_.fault(Step::Open) : 0;
    if (err == 0) {
        folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        err = folderFd_ < 0 ? errno : 0;
    }
    if (err != 0)
        fail(err, creationErrorCode(err));
    // Leftovers of killed saves go first: on a small disk they may hold the very space
    // this save needs.
    removeLeftovers(folderFd_);
    try {
        createTemp();
    } catch (...) {
        closeQuietly(folderFd_); // no destructor runs for a constructor that throws
        throw;
    }
}

SafeSave::~SafeSave() {
    if (!committed_)
        discard();
    closeQuietly(folderFd_);
}

void SafeSave::fail(int err, int code) {
    discard();
    throw InOutError::fromErrno(err, code);
}

void SafeSave::createTemp() {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = tempPrefix(name_) + randomSuffix();
        int err = seam_.fault ? seam_.fault(Step::CreateTemp) : 0;
        int fd = -1;
        if (err == 0) {
            fd = ::openat(folderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            err = fd < 0 ? errno : 0;
        }
        if (err == EEXIST)
            continue;
        if (err == EACCES || err == EPERM) {
            struct stat st {};
            // Only a writable file in a folder that refuses new files is rewritten in place,
            // and only one we can read: its old bytes must be at hand to put them back
            // should the rewrite fail. Any other refusal stands.
            if (exists_ && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(target_.c_str(), R_OK) == 0) {
                prepareInPlace();
                return;
            }
        }
        if (err != 0)
            fail(err, creationErrorCode(err));

        // The lock tells a later save that this file is not a leftover. A save that swept it
        // away between the create and the lock leaves it without a name: try another.
        struct stat created {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &created) != 0 || created.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        tempName_ = name;
        tempPath_ = folder_ + "/" + name;
        // mkstemp-like private creation; give it the mode it will keep.
        ::fchmod(fd_, mode_);
        return;
    }
    fail(EEXIST);
}

void SafeSave::prepareInPlace() {
    // The whole new content is gathered in memory first; the target is touched only once
    // everything is there, at commit().
    fd_ = ::memfd_create("brakkel-save", MFD_CLOEXEC);
    if (fd_ < 0)
        fail(errno);
    inPlace_ = true;
    tempPath_ = "/proc/self/fd/" + std::to_string(fd_);
}

void SafeSave::discard() noexcept {
    closeQuietly(fd_);
    if (!tempName_.empty() && folderFd_ >= 0)
        ::unlinkat(folderFd_, tempName_.c_str(), 0);
    tempName_.clear();
    tempPath_.clear();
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
        ssize_t written = -1;
        if (const int err = seam_.fault ? seam_.fault(Step::Write) : 0)
            errno = err;
        else
            written = seam_.write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (written == 0)
            fail(0, 101); // fewer bytes written than asked for
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void SafeSave::writeAt(std::size_t offset, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    auto at = static_cast<off_t>(offset);
    const bool seamed = seam_.fault || !plainWrite_;
    std::unique_lock<std::mutex> seamLock(seamMutex_, std::defer_lock);
    if (seamed)
        seamLock.lock();
    // A write function writes where the descriptor stands: it is put at the part and back.
    const off_t resume = plainWrite_ ? 0 : ::lseek(fd_, 0, SEEK_CUR);
    if (resume < 0)
        throw InOutError::fromErrno(errno);
    while (size > 0) {
        ssize_t written = -1;
        if (const int err = seam_.fault ? seam_.fault(Step::Write) : 0)
            errno = err;
        else if (plainWrite_)
            written = ::pwrite(fd_, bytes, size, at);
        else if (::lseek(fd_, at, SEEK_SET) >= 0)
            written = seam_.write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::fromErrno(errno);
        }
        if (written == 0)
            throw InOutError::fromErrno(0, 101); // fewer bytes written than asked for
        bytes += written;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    // write() goes on where it left off, not where this part ended.
    if (!plainWrite_ && ::lseek(fd_, resume, SEEK_SET) < 0)
        throw InOutError::fromErrno(errno);
}

void SafeSave::startWriteBack(std::size_t offset, std::size_t size) noexcept {
    if (!inPlace_)
        ::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(size),
                          SYNC_FILE_RANGE_WRITE);
}

void SafeSave::commit() {
    flush();
    if (inPlace_)
        commitInPlace();
    else
        commitReplacing();
    committed_ = true;
    closeQuietly(folderFd_);
}

void SafeSave::commitReplacing() {
    auto faultAt = [this](Step step) { return seam_.fault ? seam_.fault(step) : 0; };

    // The lock stays on a second descriptor until the file has its final name, so that no
    // other save takes it for a leftover in between.
    int lockFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    struct LockRelease {
        int& fd;
        ~LockRelease() { closeQuietly(fd); }
    } release{lockFd};

    int err = faultAt(Step::Fsync);
    if (err == 0 && ::fsync(fd_) != 0)
        err = errno;
    if (err != 0)
        fail(err); // closes the descriptor and removes the file

    // A failed close still releases the descriptor.
    err = faultAt(Step::Close);
    if (::close(fd_) != 0 && err == 0)
        err = errno;
    fd_ = -1;
    if (err != 0)
        fail(err);

    // Over an existing file the two swap names, so that the old content is still at hand
    // should the folder fail to record the change; other file systems rename plainly.
    bool exchanged = false;
    err = faultAt(Step::Rename);
    if (err == 0 && exists_) {
        if (::renameat2(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), RENAME_EXCHANGE) ==
            0)
            exchanged = true;
        else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            err = errno;
    }
    // A name that was free is taken only while it still is: whatever was put there since
    // (a symbolic link to another file) stays, and the save fails.
    bool renamed = false;
    if (err == 0 && !exists_ && links_ == Links::Refuse) {
        if (::renameat2(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), RENAME_NOREPLACE) ==
            0)
            renamed = true;
        else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            err = errno;
    }
    if (err == 0 && !exchanged && !renamed &&
        ::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0)
        err = errno;
    if (err != 0)
        fail(err);

    err = faultAt(Step::SyncFolder);
    // A file system that cannot sync a folder says EINVAL; it records renames as it can.
    if (err == 0 && ::fsync(folderFd_) != 0 && errno != EINVAL)
        err = errno;
    if (err != 0) {
        // Undo: the old file goes back (or the new one goes, when there was none).
        if (exchanged)
            ::renameat2(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), RENAME_EXCHANGE);
        else if (!exists_)
            ::renameat(folderFd_, name_.c_str(), folderFd_, tempName_.c_str());
        fail(err);
    }
    if (exchanged)
        ::unlinkat(folderFd_, tempName_.c_str(), 0); // the old content
    tempName_.clear();
    tempPath_.clear();
}

void SafeSave::commitInPlace() {
    auto faultAt = [this](Step step) { return seam_.fault ? seam_.fault(step) : 0; };

    std::string content;
    if (!readAll(fd_, content))
        fail(errno);
    closeQuietly(fd_);
    tempPath_.clear();

    int err = faultAt(Step::Open);
    int target = -1;
    if (err == 0) {
        // Read and write: a file whose old bytes cannot be read is not rewritten.
        // Never through a link: the name was resolved already, or must not be followed.
        target = ::openat(folderFd_, name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (target < 0)
            err = errno == ELOOP && links_ == Links::Refuse ? -1 : errno;
        else if (::fstat(target, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(target);
            err = -1;
        }
    }
    if (err == -1) {
        discard();
        throw InOutError::symbolicLink();
    }
    if (err != 0)
        fail(err);

    // The old bytes are kept so that a write that fails part-way can put them back.
    std::string old;
    if (!readAll(target, old)) {
        err = errno;
        ::close(target);
        fail(err);
    }

    err = 0;
    std::size_t done = 0;
    while (err == 0 && done < content.size()) {
        err = faultAt(Step::Write);
        if (err != 0)
            break;
        if (::lseek(target, static_cast<off_t>(done), SEEK_SET) < 0) {
            err = errno;
            break;
        }
        const ssize_t n = seam_.write(target, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        else if (n == 0)
            err = ENOSPC;
        else
            done += static_cast<std::size_t>(n);
    }
    if (err == 0 && ::ftruncate(target, static_cast<off_t>(content.size())) != 0)
        err = errno;
    if (err == 0) {
        err = faultAt(Step::Fsync);
        if (err == 0 && ::fsync(target) != 0)
            err = errno;
    }
    if (err != 0) {
        if (writeAllAt(target, old))
            if (::ftruncate(target, static_cast<off_t>(old.size())) == 0)
                ::fsync(target);
        ::close(target);
        fail(err, err == ENOSPC ? 101 : 0);
    }

    // The new bytes are on the disk (fsync said so) and stay there whatever close says: a
    // failure reported now would tell the designer the old file is still in place.
    faultAt(Step::Close);
    ::close(target);
}

bool SafeSave::isTempName(std::string_view name) {
    // ".brakkel-" 8 hex digits "-" 6 characters, as tempPrefix() and randomSuffix() make it.
    const std::string_view start = ".brakkel-";
    if (name.size() != start.size() + 8 + 1 + 6 || !name.starts_with(start) ||
        name[start.size() + 8] != '-')
        return false;
    for (std::size_t i = start.size(); i < start.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void SafeSave::removeLeftovers(int folderFd) noexcept {
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return;
    DIR* folder = ::fdopendir(listFd);
    if (folder == nullptr) {
        ::close(listFd);
        return;
    }
    ::rewinddir(folder); // the duplicate shares its position with the caller's descriptor
    // Temporary files of every target: a killed save of a dated copy leaves one whose
    // target is never saved again.
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTempName(entry->d_name))
            continue;
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A running save holds its file locked; one that was killed holds nothing.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

void SafeSave::removeLeftovers(const std::string& folder) noexcept {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeLeftovers(fd);
    ::close(fd);
}

} // namespace brakkel
