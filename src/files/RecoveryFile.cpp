/*
 * Saves the designer's place as the last lines of a work file, reads it back from the file's end,
 * and gives a running editor a locked folder for its recovery file. Writing turns a snapshot into
 * marked text lines and hands them to the work file writer; reading goes from the last line
 * upwards until it finds the marker. A slot is a folder plus the flock on it: it begins in
 * create() and ends in remove(), which deletes, or release(), which leaves the file behind. A
 * later start finds such folders through leftRecoveries(), which takes the locks that are free.
 */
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

constexpr std::string_view kKeptKey = "kept: ";
constexpr std::string_view kChangedKey = "changed: ";

// The work file name on one line: bytes that could end a line, and '%', as %XX.
std::string encodeLine(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // '%' is escaped too, or a name that holds "%41" would come back as "A". Bytes from 0x80
        // up pass unchanged. Example: "A%" and a line feed become "A%25%0A".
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
        // Only a '%' with two hex digits after it is an escape; any other '%' is kept as it
        // stands, so malformed text is never refused. In "%41" the last digit is at i + 2 = 2,
        // just below the size 3.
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

// Compares device and inode, not names: a folder removed and made again under the same path is
// another file. The open descriptor keeps its inode from being reused meanwhile.
bool sameFile(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Empties and removes a slot folder: its recovery file and what killed saves left there.
void removeSlotFolder(int folderFd, const std::string& folder) {
    // closedir() closes the descriptor it was given, so the listing gets a duplicate. Both share
    // one flock, which therefore outlasts the listing, and one read position, hence the rewind.
    // Files with other names are not deleted, and rmdir() then fails and leaves the folder.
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

std::string_view keptReasonWord(KeptReason reason) {
    switch (reason) {
    case KeptReason::Running:
        return "recovery";
    case KeptReason::Quit:
        return "quit";
    case KeptReason::Replaced:
        return "replaced";
    case KeptReason::Declined:
        return "declined";
    case KeptReason::Unknown:
        break;
    }
    return "";
}

// Inverts keptReasonWord() by trying its words, so the two cannot drift apart; a new reason must
// also be added to this list, or it reads back as Unknown.
KeptReason keptReasonOfWord(std::string_view word) {
    for (const KeptReason reason :
         {KeptReason::Running, KeptReason::Quit, KeptReason::Replaced, KeptReason::Declined})
        if (word == keptReasonWord(reason))
            return reason;
    return KeptReason::Unknown;
}

std::string_view keptReasonText(KeptReason reason) {
    switch (reason) {
    case KeptReason::Running:
        return "recovery file of a running editor";
    case KeptReason::Quit:
        return "the editor was left";
    case KeptReason::Replaced:
        return "replaced by a load";
    case KeptReason::Declined:
        return "a recovery that was declined";
    case KeptReason::Unknown:
        break;
    }
    return "unknown";
}

std::string workTimeText(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::optional<std::time_t> workTimeOfText(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // Gives -1 when a character is not a digit. Each field's range check below refuses that value,
    // also after the 1900 or 1 is taken off, so no separate error path is needed.
    const auto number = [&](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    std::tm utc{};
    utc.tm_year = number(0, 4) - 1900;
    utc.tm_mon = number(5, 2) - 1;
    utc.tm_mday = number(8, 2);
    utc.tm_hour = number(11, 2);
    utc.tm_min = number(14, 2);
    utc.tm_sec = number(17, 2);
    if (utc.tm_year < 0 || utc.tm_mon < 0 || utc.tm_mon > 11 || utc.tm_mday < 1 ||
        utc.tm_mday > 31 || utc.tm_hour < 0 || utc.tm_hour > 23 || utc.tm_min < 0 ||
        utc.tm_min > 59 || utc.tm_sec < 0 || utc.tm_sec > 60)
        return std::nullopt;
    // timegm() reads the fields as UTC, the counterpart of gmtime_r() in workTimeText(); mktime()
    // would shift the moment by the local time zone.
    return ::timegm(&utc);
}

// The order is fixed, because recoveredPlaceOf() finds the lines by their distance from the file's
// end: marker, name, level, then the optional keyed lines. An unknown reason or time writes no
// line at all.
std::string recoveryLines(const RecoveredPlace& place) {
    std::string lines(kRecoveryMarker);
    lines += "\r\n";
    lines += encodeLine(place.workFileName);
    lines += "\r\n";
    lines += std::to_string(place.level);
    if (place.reason != KeptReason::Unknown) {
        lines += "\r\n";
        lines += kKeptKey;
        lines += keptReasonWord(place.reason);
    }
    if (place.lastChanged) {
        lines += "\r\n";
        lines += kChangedKey;
        lines += workTimeText(*place.lastChanged);
    }
    return lines;
}

void SaveWorkSnapshot(const std::string& path, const WorkSnapshot& snapshot, SafeSave::Seam seam) {
    // The lines go after the version line, which every load takes as the last line of the
    // levelset and after which it reads nothing.
    RecoveredPlace place;
    place.workFileName = snapshot.workFileName;
    place.level = snapshot.header.currentLevel;
    place.reason = snapshot.reason;
    place.lastChanged = snapshot.lastChanged;
    const std::string lastLines = snapshot.versionText + "\r\n" + recoveryLines(place);
    // A kept copy is the editor's own file in its work folder, never a link to elsewhere.
    SaveWorkFile(path, snapshot.header, snapshot.store, snapshot.maxLevels, lastLines,
                 std::move(seam), SafeSave::Links::Refuse);
}

RecoveredPlace recoveredPlaceOf(std::string_view bytes, std::size_t* markerAt) {
    // Set before anything can return, so the caller reads npos whenever no marker is found.
    if (markerAt)
        *markerAt = std::string_view::npos;
    // The last lines, each ended by CR LF, newest first: at most the two keyed lines, the
    // level, the name and the marker.
    struct Line {
        std::string_view text;
        std::size_t at;
    };
    std::vector<Line> lines;
    std::string_view rest = bytes;
    // Five lines are the longest record: marker, name, level and two keyed lines. Each round cuts
    // one line off the end and keeps the line end before it, so the next round can go on; text
    // that does not end in CR LF stops the loop.
    while (lines.size() < 5 && rest.ends_with("\r\n")) {
        rest.remove_suffix(2);
        const auto start = rest.rfind("\r\n");
        const std::size_t from = start == std::string_view::npos ? 0 : start + 2;
        lines.push_back({rest.substr(from), from});
        rest = rest.substr(0, from);
    }
    // The keyed lines follow the level: as many as end the file before a level, a name and
    // the marker.
    const auto isKeyed = [](std::string_view text) {
        return text.starts_with(kKeptKey) || text.starts_with(kChangedKey);
    };
    // Tries 2, 1, then 0 keyed lines. With both present, lines[0] and lines[1] are keyed, lines[2]
    // is the level, lines[3] the name and lines[4] the marker. The larger count goes first so that
    // a work file named like the marker is not taken for the marker itself.
    std::size_t keyed = 3;
    do {
        --keyed;
        if (lines.size() >= keyed + 3 && lines[keyed + 2].text == kRecoveryMarker &&
            std::all_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(keyed),
                        [&](const Line& line) { return isKeyed(line.text); }))
            break;
        if (keyed == 0)
            return {};
    } while (true);
    RecoveredPlace place;
    place.recorded = true;
    for (std::size_t i = 0; i < keyed; ++i) {
        const std::string_view text = lines[i].text;
        if (text.starts_with(kKeptKey))
            place.reason = keptReasonOfWord(text.substr(kKeptKey.size()));
        else
            place.lastChanged = workTimeOfText(text.substr(kChangedKey.size()));
    }
    place.workFileName = decodeLine(lines[keyed + 1].text);
    try {
        // stoi() throws on text without a leading number and on one too large for int; the level
        // is then 0, and the name and the other fields are still returned.
        place.level = std::stoi(std::string(lines[keyed].text));
    } catch (const std::exception&) {
        place.level = 0;
    }
    if (markerAt)
        *markerAt = lines[keyed + 2].at;
    return place;
}

RecoveredPlace recoveredPlace(const std::string& path) {
    // A regular file only (a FIFO in its place would block); the lines stand at the end:
    // only the file's tail is read.
    const ReadableFile file(path);
    // A file of 20000 bytes is read from 3616 on. The cut may fall inside a line, which does no
    // harm as long as the record lies wholly within the tail.
    const uint64_t start = file.size() > 16384 ? file.size() - 16384 : 0;
    std::string tail(static_cast<std::size_t>(file.size() - start), '\0');
    // Cut to the count readAt() gives: zero bytes left over at the end would hide the final CR LF,
    // and no record would be found.
    tail.resize(file.readAt(tail.data(), tail.size(), start));
    return recoveredPlaceOf(tail);
}

std::string declinedRecoveryName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "RECOVER-%04d%02d%02d-%02d%02d%02d.LED", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

// Gives up the lock but deletes nothing, so a slot dropped without remove() leaves its file for
// leftRecoveries() to find.
RecoverySlot::~RecoverySlot() {
    release();
}

RecoverySlot::RecoverySlot(RecoverySlot&& other) noexcept
    : folder_(std::move(other.folder_)), lockFd_(other.lockFd_) {
    // Exactly one slot may own the descriptor; otherwise the destructor of the moved-from slot
    // would close it and drop the lock.
    other.lockFd_ = -1;
}

RecoverySlot& RecoverySlot::operator=(RecoverySlot&& other) noexcept {
    // Without this check a self-assignment would release the very lock it should keep.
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
    // An existing folder is the normal case after the first run. mkdir() makes only the last part
    // of the path, so ENOENT means the work folder itself is missing.
    if (::mkdir(slots.c_str(), 0777) != 0 && errno != EEXIST)
        throw InOutError::fromErrno(errno, errno == ENOENT ? 3 : 0);
    for (int tries = 0; tries < 100; ++tries) {
        RecoverySlot slot;
        // The folder name is the process id and six random characters, such as "4711-aB3xYz"; the
        // random part keeps a reused process id from meeting a folder left behind.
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
    // Deletes while the lock is still held, so no other editor can claim the slot halfway. If the
    // path now names another folder, that one is left alone and only the lock goes.
    if (inPlace())
        removeSlotFolder(lockFd_, folder_);
    release();
}

void RecoverySlot::release() noexcept {
    // May be called again at no cost: the descriptor becomes -1 after the first close. folder_
    // keeps its path, so held() is what tells whether the slot is live.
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
        // O_DIRECTORY and O_NOFOLLOW make the open fail for plain files and symbolic links, which
        // are skipped. On each continue below, the slot's destructor closes the descriptor and
        // with it any lock.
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
        // Done only once the lock is ours, when the folder's editor is gone.
        SafeSave::removeLeftovers(slot.folder_);
        found.emplace_back(file.st_mtim, std::move(slot));
    }
    ::closedir(dir);
    // Newest first by modification time; nanoseconds decide between files written within the same
    // second.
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
