#pragma once

#include "files/SafeSave.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <ctime>
#include <string>
#include <vector>

namespace brakkel {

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
};

// Writes the snapshot as a recovery file, through the safe save: a work file that any load
// reads, followed by three lines that only a restore looks at: a marker, the work file name
// and the current level (see recoveredPlace).
void SaveWorkSnapshot(const std::string& path, const WorkSnapshot& snapshot,
                      SafeSave::Seam seam = {});

// Where the designer was when a recovery file was written: the file "Save levelset" wrote to
// (empty before the first save or load) and the current level; nothing recorded (a plain
// work file) gives an empty name and level 0. Reads only the file's end; InOutError when
// the file cannot be read.
struct RecoveredPlace {
    std::string workFileName;
    int level = 0;
};
RecoveredPlace recoveredPlace(const std::string& path);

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
