#pragma once

#include "files/RecoveryFile.h"
#include "files/SafeSave.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// Leaving the editor always writes the last-work file, so a quick start and quit would
// replace the previous session's unsaved work with an empty levelset. The previous file is
// therefore kept under a dated name whenever the new one differs from it. A load over
// changed work keeps the levelset it replaces the same way. Only the newest copies of each
// kind stay.
inline constexpr std::size_t kLastWorkCopiesKept = 10;
inline constexpr std::string_view kLastWorkPrefix = "LASTWORK";
inline constexpr std::string_view kReplacedPrefix = "REPLACED";
inline constexpr std::string_view kDeclinedPrefix = "RECOVER";

// "LASTWORK-20261213-213045.LED" for that moment; a sequence number above 1 is appended
// ("-2") when one second saw more than one copy.
std::string datedCopyName(std::string_view prefix, const std::tm& when, int sequence = 1);
std::string lastWorkCopyName(const std::tm& when, int sequence = 1);

// The dated copies of one kind in a folder, oldest first. They are ordered by the time they
// were last written, not by their names: a name tells local time, which jumps with the time
// zone and the clock. Copies written within the clock's resolution follow their names. Other
// files, also ones named much like them, are not copies.
std::vector<std::filesystem::path> datedCopies(const std::filesystem::path& folder,
                                               std::string_view prefix);
std::vector<std::filesystem::path> lastWorkCopies(const std::filesystem::path& folder);

// How the earlier last-work file is kept; tests stand in a file system without hard links,
// a failing copy, or a short wait for the lock.
struct DatedCopySeam {
    // link(2) by default; returns 0 or the errno.
    std::function<int(const std::string& from, const std::string& to)> link;
    // The safe save's seam for a copy, where the file system has no hard links.
    SafeSave::Seam copy;
    // How long a writer waits for another editor's copy and save before it goes ahead.
    std::chrono::milliseconds lockWait = std::chrono::seconds(20);
};

// Writes the last-work file with `save` (given its path). The earlier file's copy is named
// by the time its work was last changed, as its recovery lines record it; `when` names the
// copy of a file that records none (one of an older editor). Editors that leave at the same
// moment take turns: each holds a lock (flock) on the folder from the copy until the
// pruning. Before the save, the existing file is kept under its dated name by a hard link
// (it takes no space and cannot fail half way), or by a copy where there are no hard links;
// after a successful save the copy is dropped again when the new file holds the same bytes,
// and only the newest `keep` copies stay. When the earlier file cannot be kept, nothing is
// saved and the error is thrown, so that it is not lost: the caller keeps this session's work
// elsewhere. Errors of `save` pass through, and the old file then stays as it was.
void saveLastWork(const std::filesystem::path& lastWork, const std::tm& when,
                  const std::function<void(const std::string& path)>& save,
                  std::size_t keep = kLastWorkCopiesKept, const DatedCopySeam& seam = {});

// Writes a levelset that a load replaces with `save` under a new name
// "REPLACED-<yyyymmdd>-<hhmmss>.LED" in the folder, `when` being the time its work was last
// changed, and keeps only the newest `keep` of them (by the time they were written). Returns
// the path written; errors of `save` pass through and leave no file.
std::filesystem::path saveReplacedWork(const std::filesystem::path& folder, const std::tm& when,
                                       const std::function<void(const std::string& path)>& save,
                                       std::size_t keep = kLastWorkCopiesKept,
                                       const DatedCopySeam& seam = {});

// Keeps a recovery file the designer declined in the work folder as
// "RECOVER-<yyyymmdd>-<hhmmss>.LED", named by the time its work was last changed (the time
// it was last written when it records none), its lines saying it was declined. The file
// itself is left for the caller to remove. Returns the path written; InOutError when the
// file cannot be read or the copy cannot be written (then no copy is left).
std::filesystem::path saveDeclinedRecovery(const std::filesystem::path& recoveryFile,
                                           const std::filesystem::path& folder,
                                           const DatedCopySeam& seam = {});

// Every copy of the work the editor keeps in a work folder: the last-work file, its dated
// copies, replaced levelsets and declined recovery files.
enum class KeptCopyKind { LastWork, DatedLastWork, Replaced, Declined };

struct KeptCopy {
    std::filesystem::path path;
    KeptCopyKind kind = KeptCopyKind::LastWork;
    // What its recovery lines say; a copy of an older editor that records no reason gets the
    // one its kind stands for.
    RecoveredPlace record;
    // When its work was last changed: as recorded, or else when the file was last written.
    std::time_t workTime = 0;
    bool workTimeRecorded = false;
};

// The copies in folder, newest work first (copies of one moment by name). Files that are
// no regular files (links included) are left out, as are names that only look like copies.
std::vector<KeptCopy> keptCopies(const std::filesystem::path& folder);

} // namespace brakkel
