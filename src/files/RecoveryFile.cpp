#include "files/RecoveryFile.h"

#include <cstdio>

namespace brakkel {

void SaveWorkSnapshot(const std::string& path, const WorkSnapshot& snapshot, SafeSave::Seam seam) {
    SaveWorkFile(path, snapshot.header, snapshot.store, snapshot.maxLevels, snapshot.versionText,
                 std::move(seam));
}

std::string declinedRecoveryName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "RECOVER-%04d%02d%02d-%02d%02d%02d.LED", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

} // namespace brakkel
