/*
 * Picks the pair of folders the editor stores its files in, and makes a lost work folder again.
 * chooseWorkFolders tries the program's folder first and falls back to the data folder.
 * haveWorkFolder works on a byte path and a flag that its caller keeps between calls.
 */
#include "app/WorkFolders.h"

#include "store/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace brakkel {

WorkFolders foldersIn(const QString& folder) {
    const QString base = QDir::toNativeSeparators(QDir::cleanPath(folder)) + QDir::separator();
    return {base + "LevelsInProgress", base + "Levels"};
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool haveWorkFolder(const std::string& path, bool& seen) {
    if (isFolder(path)) {
        seen = true;
        return true;
    }
    if (!seen || path.empty())
        return false;
    // Made one level after the other, as mkdir -p does; each may be there already.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // For "/a/b" the search from 1 skips the root slash: the parts are "/a" and then, with end
        // at npos, the whole path.
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            throw InOutError::fromErrno(errno);
        if (end == std::string::npos)
            break;
    }
    // EEXIST also comes back when a plain file holds the name, so the result is checked once more.
    if (!isFolder(path))
        throw InOutError::fromErrno(ENOTDIR);
    return true;
}

std::string programFolderPath() {
    std::string program(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0)
        return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    // readlink writes no terminating zero, so its count sets the length.
    program.resize(static_cast<std::size_t>(length));
    program.resize(program.find_last_of('/'));
    return program;
}

WorkFolders chooseWorkFolders(const QString& programFolder, const QString& dataFolder) {
    WorkFolders beside = foldersIn(programFolder);
    // The running program's own folder is looked for by its bytes.
    if (QDir::cleanPath(programFolder) == QDir::cleanPath(QCoreApplication::applicationDirPath()))
        beside.workPath = programFolderPath() + "/LevelsInProgress";
    if (isFolder(beside.workPath.empty() ? QFile::encodeName(beside.work).toStdString()
                                         : beside.workPath))
        return beside;
    const WorkFolders own = foldersIn(dataFolder);
    QDir().mkpath(own.work);
    QDir().mkpath(own.levels);
    return own;
}

} // namespace brakkel
