#include "files/RecoveryFile.h"

#include "files/BoundedRead.h"
#include "store/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace brakkel {

namespace {

// The line after the levelset's last line that starts what a restore reads.
constexpr std::string_view kRecoveryMarker = "[recovery]";

// The work file name on one line: bytes that could end a line, and '%', as %XX.
std::string encodeLine(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == '%' || b == 0x7f) {
            line += '%';
            line += kHex[b >> 4];
            line += kHex[b & 15];
        } else {
            line += c;
        }
    }
    return line;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string decodeLine(std::string_view line) {
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 2 < line.size() && hexDigit(line[i + 1]) >= 0 &&
            hexDigit(line[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(line[i + 1]) * 16 + hexDigit(line[i + 2]));
            i += 2;
        } else {
            bytes += line[i];
        }
    }
    return bytes;
}

bool sameFile(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Empties and removes a slot folder: its recovery file and what killed saves left there.
void removeSlotFolder(int folderFd, const std::string& folder) {
    if (const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0); listFd >= 0) {
        if (DIR* dir = ::fdopendir(listFd)) {
            ::rewinddir(dir);
            while (const dirent* entry = ::readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name == kRecoveryFileName || SafeSave::isTempName(name))
                    ::unlinkat(folderFd, entry->d_name, 0);
            }
            ::closedir(dir);
        } else {
            ::close(listFd);
        }
    }
    ::rmdir(folder.c_str());
}

} // namespace

void SaveWorkSnapshot(const std::string& path, const WorkSnapshot& snapshot, SafeSave::Seam seam) {
    // The three lines go after the version line, which every reader takes as the last line
    // of the levelset and after which it reads nothing.
    std::string lastLines = snapshot.versionText;
    lastLines += "\r\n";
    lastLines += kRecoveryMarker;
    lastLines += "\r\n";
    lastLines += encodeLine(snapshot.workFileName);
    lastLines += "\r\n";
    lastLines += std::to_string(snapshot.header.currentLevel);
    SaveWorkFile(path, snapshot.header, snapshot.store, snapshot.maxLevels, lastLines,
                 std::move(seam));
}

RecoveredPlace recoveredPlace(const std::string& path) {
    // A regular file only (a FIFO in its place would block); the lines stand at the end:
    // only the file's tail is read.
    const ReadableFile file(path);
    const uint64_t start = file.size() > 16384 ? file.size() - 16384 : 0;
    std::string tail(static_cast<std::size_t>(file.size() - start), '\0');
    tail.resize(file.readAt(tail.data(), tail.size(), start));

    // The last three lines, each ended by CR LF.
    std::vector<std::string_view> lines;
    std::string_view rest = tail;
    while (lines.size() < 3 && rest.ends_with("\r\n")) {
        rest.remove_suffix(2);
        const auto start = rest.rfind("\r\n");
        const std::size_t from = start == std::string_view::npos ? 0 : start + 2;
        lines.push_back(rest.substr(from));
        rest = rest.substr(0, from);
    }
    if (lines.size() < 3 || lines[2] != kRecoveryMarker)
        return {};
    RecoveredPlace place;
    place.workFileName = decodeLine(lines[1]);
    try {
        place.level = std::stoi(std::string(lines[0]));
    } catch (const std::exception&) {
        place.level = 0;
    }
    return place;
}

std::string declinedRecoveryName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "RECOVER-%04d%02d%02d-%02d%02d%02d.LED", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

RecoverySlot::~RecoverySlot() {
    release();
}

RecoverySlot::RecoverySlot(RecoverySlot&& other) noexcept
    : folder_(std::move(other.folder_)), lockFd_(other.lockFd_) {
    other.lockFd_ = -1;
}

RecoverySlot& RecoverySlot::operator=(RecoverySlot&& other) noexcept {
    if (this != &other) {
        release();
        folder_ = std::move(other.folder_);
        lockFd_ = other.lockFd_;
        other.lockFd_ = -1;
    }
    return *this;
}

RecoverySlot RecoverySlot::create(const std::string& workFolder) {
    const std::string slots = workFolder + "/" + kRecoveryFolderName;
    if (::mkdir(slots.c_str(), 0777) != 0 && errno != EEXIST)
        throw InOutError::fromErrno(errno, errno == ENOENT ? 3 : 0);
    for (int tries = 0; tries < 100; ++tries) {
        RecoverySlot slot;
        slot.folder_ = slots + "/" + std::to_string(::getpid()) + "-" + SafeSave::randomSuffix();
        if (::mkdir(slot.folder_.c_str(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            throw InOutError::fromErrno(errno);
        }
        slot.lockFd_ = ::open(slot.folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (slot.lockFd_ < 0)
            continue;
        // Another editor's start may have taken the new, empty folder for a gone editor's
        // and removed it before the lock: then try another.
        if (::flock(slot.lockFd_, LOCK_EX | LOCK_NB) == 0 && slot.inPlace())
            return slot;
    }
    throw InOutError::fromErrno(EEXIST);
}

bool RecoverySlot::inPlace() const {
    return held() && sameFile(lockFd_, folder_);
}

void RecoverySlot::remove() noexcept {
    if (!held())
        return;
    if (inPlace())
        removeSlotFolder(lockFd_, folder_);
    release();
}

void RecoverySlot::release() noexcept {
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

std::vector<RecoverySlot> leftRecoveries(const std::string& workFolder) {
    const std::string slots = workFolder + "/" + kRecoveryFolderName;
    std::vector<std::pair<timespec, RecoverySlot>> found;
    DIR* dir = ::opendir(slots.c_str());
    if (dir == nullptr)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        RecoverySlot slot;
        slot.folder_ = slots + "/" + entry->d_name;
        slot.lockFd_ =
            ::open(slot.folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (slot.lockFd_ < 0)
            continue;
        // A running editor holds its folder; so does another editor asking about it now.
        if (::flock(slot.lockFd_, LOCK_EX | LOCK_NB) != 0 || !slot.inPlace())
            continue;
        struct stat file {};
        if (::fstatat(slot.lockFd_, kRecoveryFileName, &file, 0) != 0 || !S_ISREG(file.st_mode)) {
            slot.remove();
            continue;
        }
        SafeSave::removeLeftovers(slot.folder_);
        found.emplace_back(file.st_mtim, std::move(slot));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.tv_sec, a.first.tv_nsec) >
               std::tie(b.first.tv_sec, b.first.tv_nsec);
    });
    std::vector<RecoverySlot> result;
    for (auto& [written, slot] : found)
        result.push_back(std::move(slot));
    return result;
}

} // namespace brakkel
