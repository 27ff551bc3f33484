#include "app/WorkFolders.h"

#include <QDir>
#include <QFileInfo>

namespace brakkel {

namespace {
WorkFolders foldersIn(const QString& folder) {
    const QString base = QDir::toNativeSeparators(QDir::cleanPath(folder)) + QDir::separator();
    return {base + "LevelsInProgress", base + "Levels"};
}
} // namespace

WorkFolders foldersBesideProgram(const QString& programFolder) {
    return foldersIn(programFolder);
}

WorkFolders chooseWorkFolders(const QString& programFolder, const QString& dataFolder) {
    const WorkFolders beside = foldersBesideProgram(programFolder);
    if (QFileInfo(beside.work).isDir())
        return beside;
    const WorkFolders own = foldersIn(dataFolder);
    QDir().mkpath(own.work);
    QDir().mkpath(own.levels);
    return own;
}

} // namespace brakkel
