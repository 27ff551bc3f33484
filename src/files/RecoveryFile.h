#pragma once

#include "files/SafeSave.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <ctime>
#include <string>

namespace brakkel {

// The editor's work taken whole at one moment, so that it can be written as a work file
// while the editor goes on changing the store.
struct WorkSnapshot {
    WorkFileHeader header;
    LevelStore store;
    int maxLevels = 0;
    std::string versionText; // Windows-1252
};

// Writes the snapshot as a work file, through the safe save.
void SaveWorkSnapshot(const std::string& path, const WorkSnapshot& snapshot,
                      SafeSave::Seam seam = {});

// The recovery file in the work folder, and the name a declined one is kept under:
// "RECOVER-20261213-215804.LED" for a file last written at that local time.
inline constexpr const char* kRecoveryFileName = "RECOVER.LED";
std::string declinedRecoveryName(const std::tm& lastWritten);

} // namespace brakkel
