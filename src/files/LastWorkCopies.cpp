#include "files/LastWorkCopies.h"

#include "files/TextLines.h"
#include "store/Errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace brakkel {

namespace fs = std::filesystem;

namespace {

struct CopyName {
    std::string stamp; // "20261213-213045"
    int sequence = 1;
};

std::optional<CopyName> parseCopyName(std::string_view prefix, const std::string& name) {
    if (!name.starts_with(prefix))
        return std::nullopt;
    static const std::regex pattern(R"(-(\d{8}-\d{6})(?:-(\d{1,6}))?\.LED)");
    std::smatch match;
    const std::string rest = name.substr(prefix.size());
    if (!std::regex_match(rest, match, pattern))
        return std::nullopt;
    return CopyName{match[1].str(), match[2].matched ? std::stoi(match[2].str()) : 1};
}

// Held from the choice of a name to the pruning, so that two editors never pick the same
// name, copy the same earlier file or prune each other's copies. The lock is taken on the
// work folder itself: a lock file would have to stay in the folder for good (removing one
// that another editor is about to lock breaks the lock). A folder where the lock cannot be
// had in time (a stuck editor) does not stop the write: it goes ahead alone.
class FolderLock {
public:
    FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// A name for a copy made now: above every copy of the same second, so that a name freed by
// pruning is never given again, and free of any file.
fs::path newCopyPath(const fs::path& folder, std::string_view prefix, const std::tm& when) {
    const std::string stamp = datedCopyName(prefix, when).substr(prefix.size() + 1, 15);
    int sequence = 1;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (const auto name = parseCopyName(prefix, entry.path().filename().string()))
            if (name->stamp == stamp)
                sequence = std::max(sequence, name->sequence + 1);
    fs::path path = folder / datedCopyName(prefix, when, sequence);
    while (fs::exists(fs::symlink_status(path, error)))
        path = folder / datedCopyName(prefix, when, ++sequence);
    return path;
}

// False also when either file cannot be read: then the copy is kept.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code errorA, errorB;
    const std::uintmax_t sizeA = fs::file_size(a, errorA), sizeB = fs::file_size(b, errorB);
    if (errorA || errorB || sizeA != sizeB)
        return false; // files of different sizes are not read at all
    try {
        return TextFile::read(a.string()).bytes() == TextFile::read(b.string()).bytes();
    } catch (const InOutError&) {
        return false;
    }
}

// File systems that store no hard links answer link(2) with one of these.
bool noHardLinks(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK || err == ENOSYS;
}

// Keeps the earlier last-work file under `copy`; false when there is none. Throws when it
// exists and cannot be kept.
bool keepEarlier(const fs::path& lastWork, const fs::path& copy, const DatedCopySeam& seam) {
    struct stat earlier {};
    if (::stat(lastWork.c_str(), &earlier) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw InOutError::fromErrno(errno);
    }
    // Through a symbolic link, the file it names is kept.
    const int err =
        seam.link ? seam.link(lastWork.string(), copy.string())
        : ::linkat(AT_FDCWD, lastWork.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0
            ? 0
            : errno;
    if (err == 0)
        return true;
    if (!noHardLinks(err))
        throw InOutError::fromErrno(err);

    const TextFile earlierFile = TextFile::read(lastWork.string());
    // A name of its own, never written through a link put there.
    SafeSave out(copy.string(), seam.copy, SafeSave::Links::Refuse);
    out.write(earlierFile.bytes());
    out.commit();
    // The copy keeps the time the earlier file was written: the copies are ordered by it.
    const timespec times[2] = {earlier.st_atim, earlier.st_mtim};
    ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
    return true;
}

// The local time a copy is named by: when its work was last changed, as the file records.
std::optional<std::tm> recordedWorkTime(const fs::path& file) {
    try {
        if (const auto changed = recoveredPlace(file.string()).lastChanged) {
            std::tm local{};
            localtime_r(&*changed, &local);
            return local;
        }
    } catch (const InOutError&) {
    }
    return std::nullopt;
}

void removeOldCopies(const fs::path& folder, std::string_view prefix, std::size_t keep) {
    std::vector<fs::path> copies = datedCopies(folder, prefix);
    if (copies.size() <= keep)
        return;
    std::error_code ignored; // a copy that cannot go now goes at a later write
    for (std::size_t i = 0; i < copies.size() - keep; ++i)
        fs::remove(copies[i], ignored);
}

} // namespace

std::string datedCopyName(std::string_view prefix, const std::tm& when, int sequence) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = std::string(prefix) + "-" + stamp;
    if (sequence > 1)
        name += "-" + std::to_string(sequence);
    return name + ".LED";
}

std::string lastWorkCopyName(const std::tm& when, int sequence) {
    return datedCopyName(kLastWorkPrefix, when, sequence);
}

std::vector<fs::path> datedCopies(const fs::path& folder, std::string_view prefix) {
    struct Found {
        std::tuple<long long, long, std::string, int> key; // mtime, then the name's order
        fs::path path;
    };
    std::vector<Found> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const auto name = parseCopyName(prefix, entry.path().filename().string());
        struct stat st {};
        if (!name || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back(
            {{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, name->stamp, name->sequence}, entry.path()});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.key < b.key; });
    std::vector<fs::path> copies;
    for (Found& f : found)
        copies.push_back(std::move(f.path));
    return copies;
}

std::vector<fs::path> lastWorkCopies(const fs::path& folder) {
    return datedCopies(folder, kLastWorkPrefix);
}

void saveLastWork(const fs::path& lastWork, const std::tm& when,
                  const std::function<void(const std::string& path)>& save, std::size_t keep,
                  const DatedCopySeam& seam) {
    const fs::path folder = lastWork.parent_path();
    const FolderLock lock(folder, seam.lockWait);
    const fs::path name =
        newCopyPath(folder, kLastWorkPrefix, recordedWorkTime(lastWork).value_or(when));
    const bool kept = keepEarlier(lastWork, name, seam);
    std::error_code ignored;
    try {
        save(lastWork.string());
    } catch (...) {
        if (kept)
            fs::remove(name, ignored);
        throw;
    }
    if (kept && sameBytes(name, lastWork))
        fs::remove(name, ignored);
    removeOldCopies(folder, kLastWorkPrefix, keep);
}

fs::path saveReplacedWork(const fs::path& folder, const std::tm& when,
                          const std::function<void(const std::string& path)>& save,
                          std::size_t keep, const DatedCopySeam& seam) {
    const FolderLock lock(folder, seam.lockWait);
    const fs::path path = newCopyPath(folder, kReplacedPrefix, when);
    save(path.string());
    removeOldCopies(folder, kReplacedPrefix, keep);
    return path;
}

fs::path saveDeclinedRecovery(const fs::path& recoveryFile, const fs::path& folder,
                              const DatedCopySeam& seam) {
    struct stat st {};
    if (::stat(recoveryFile.c_str(), &st) != 0)
        throw InOutError::fromErrno(errno);
    const TextFile file = TextFile::read(recoveryFile.string());
    const std::string_view bytes = file.bytes();
    std::size_t markerAt = std::string_view::npos;
    RecoveredPlace place = recoveredPlaceOf(bytes, &markerAt);
    // The levelset as it stands, then the lines again, saying it was declined.
    std::string copy(markerAt == std::string_view::npos ? bytes : bytes.substr(0, markerAt));
    if (!copy.empty() && !copy.ends_with("\r\n"))
        copy += "\r\n";
    place.reason = KeptReason::Declined;
    if (!place.lastChanged)
        place.lastChanged = st.st_mtim.tv_sec;
    copy += recoveryLines(place);
    copy += "\r\n";

    std::tm local{};
    localtime_r(&*place.lastChanged, &local);
    const FolderLock lock(folder, seam.lockWait);
    const fs::path path = newCopyPath(folder, kDeclinedPrefix, local);
    SafeSave out(path.string(), seam.copy);
    out.write(copy);
    out.commit();
    return path;
}

std::vector<KeptCopy> keptCopies(const fs::path& folder) {
    std::vector<KeptCopy> copies;
    const auto add = [&](const fs::path& path, KeptCopyKind kind, KeptReason reason) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        KeptCopy copy{path, kind, {}, st.st_mtim.tv_sec, false};
        try {
            copy.record = recoveredPlace(path.string());
        } catch (const InOutError&) {
        }
        if (copy.record.reason == KeptReason::Unknown)
            copy.record.reason = reason;
        if (copy.record.lastChanged) {
            copy.workTime = *copy.record.lastChanged;
            copy.workTimeRecorded = true;
        }
        copies.push_back(std::move(copy));
    };
    add(folder / (std::string(kLastWorkPrefix) + ".LED"), KeptCopyKind::LastWork, KeptReason::Quit);
    for (const auto& [prefix, kind, reason] :
         {std::tuple{kLastWorkPrefix, KeptCopyKind::DatedLastWork, KeptReason::Quit},
          std::tuple{kReplacedPrefix, KeptCopyKind::Replaced, KeptReason::Replaced},
          std::tuple{kDeclinedPrefix, KeptCopyKind::Declined, KeptReason::Declined}})
        for (const fs::path& path : datedCopies(folder, prefix))
            add(path, kind, reason);
    std::stable_sort(copies.begin(), copies.end(), [](const KeptCopy& a, const KeptCopy& b) {
        if (a.workTime != b.workTime)
            return a.workTime > b.workTime;
        return a.path.filename().string() > b.path.filename().string();
    });
    return copies;
}

} // namespace brakkel
