#pragma once

#include "files/SafeSave.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// Why a copy of the work was written, as its recovery lines record it: the running editor's
// recovery file, the last-work file written when the editor was left, a levelset that a
// load replaced, or a recovery file the designer declined. Copies of older editors record
// none (Unknown).
enum class KeptReason { Unknown, Running, Quit, Replaced, Declined };

// The word on the file's "kept:" line ("recovery", "quit", "replaced", "declined"), and the
// reason a word stands for (Unknown for any other).
std::string_view keptReasonWord(KeptReason reason);
KeptReason keptReasonOfWord(std::string_view word);
// The reason in the designer's words: "the editor was left", "replaced by a load", ...
std::string_view keptReasonText(KeptReason reason);

// A moment as the "changed:" line writes it, in UTC ("2026-12-14T19:46:27Z"), and back.
std::string workTimeText(std::time_t when);
std::optional<std::time_t> workTimeOfText(std::string_view text);

// The editor's work taken whole at one moment, so that it can be written as a work file
// while the editor goes on changing the store.
struct WorkSnapshot {
    WorkFileHeader header;
    LevelStore store;
    int maxLevels = 0;
    std::string versionText; // Windows-1252
    // The file "Save levelset" writes to (empty before the first save or load); the header
    // records the current level.
    std::string workFileName;
    // Why it is written, and when the work was last changed (nothing before the first change
    // or load of a run: an untouched levelset is the same work whenever it is written).
    KeptReason reason = KeptReason::Running;
    std::optional<std::time_t> lastChanged;
};

// Writes the snapshot as a recovery file, through the safe save: a work file that any load
// reads, followed by lines that only a restore and the lists of kept work look at: a marker,
// the work file name, the current level, why it was written ("kept: quit") and, when known,
// when the work was last changed ("changed: 2026-12-14T19:46:27Z") (see recoveredPlace).
// Never written through a symbolic link: a kept copy is the editor's own file.
void SaveWorkSnapshot(const std::string& path, const WorkSnapshot& snapshot,
                      SafeSave::Seam seam = {});

// Where the designer was when a recovery file was written: the file "Save levelset" wrote to
// (empty before the first save or load) and the current level, why the copy was written and
// when its work was last changed; nothing recorded (a plain work file) gives an empty name,
// level 0 and recorded false. Files of older editors hold only the name and the level. Reads
// only the file's end; InOutError when the file cannot be read.
struct RecoveredPlace {
    bool recorded = false;
    std::string workFileName;
    int level = 0;
    KeptReason reason = KeptReason::Unknown;
    std::optional<std::time_t> lastChanged;
};
RecoveredPlace recoveredPlace(const std::string& path);

// The same from a file's bytes (or its last part). markerAt, when given, receives where the
// marker line starts in bytes (npos when nothing is recorded).
RecoveredPlace recoveredPlaceOf(std::string_view bytes, std::size_t* markerAt = nullptr);

// The lines after the version line, without the last line end, as SaveWorkSnapshot writes
// them.
std::string recoveryLines(const RecoveredPlace& place);

// The name a declined recovery file is kept under in the work folder:
// "RECOVER-20261213-215804.LED" for a file last written at that local time.
inline constexpr const char* kRecoveryFileName = "RECOVER.LED";
std::string declinedRecoveryName(const std::tm& lastWritten);

// Where each running editor keeps its recovery file: a folder of its own, named after the
// process, inside the hidden folder ".recovery" of the work folder. The editor holds a lock
// (flock) on its folder as long as it runs (the file itself is replaced at every write, so a
// lock on it would not last), and a folder nobody holds belongs to an editor that is gone.
inline constexpr const char* kRecoveryFolderName = ".recovery";

class RecoverySlot {
public:
    RecoverySlot() = default;
    ~RecoverySlot();
    RecoverySlot(RecoverySlot&& other) noexcept;
    RecoverySlot& operator=(RecoverySlot&& other) noexcept;
    RecoverySlot(const RecoverySlot&) = delete;
    RecoverySlot& operator=(const RecoverySlot&) = delete;

    // A new folder for this editor, locked; InOutError when the work folder refuses it.
    static RecoverySlot create(const std::string& workFolder);

    bool held() const { return lockFd_ >= 0; }
    // The folder, and the recovery file in it.
    const std::string& folder() const { return folder_; }
    std::string filePath() const { return folder_ + "/" + kRecoveryFileName; }
    // False once the folder is no longer where it was (removed from outside).
    bool inPlace() const;
    // The file and the folder go; the lock is given up. For a clean end, and for a slot of
    // an editor that is gone once its file has been taken care of.
    void remove() noexcept;
    // Gives up the lock and leaves everything as it is (a file for the next start).
    void release() noexcept;

private:
    friend std::vector<RecoverySlot> leftRecoveries(const std::string& workFolder);
    std::string folder_;
    int lockFd_ = -1;
};

// The recovery files of editors that are gone, newest first, each slot locked by the caller
// until it is dropped, so that two editors starting together never offer the same file.
// Slots of gone editors that hold no recovery file are removed, with what killed saves left
// in them.
std::vector<RecoverySlot> leftRecoveries(const std::string& workFolder);

} // namespace brakkel
