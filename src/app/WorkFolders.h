#pragma once

#include <QString>
#include <string>

namespace brakkel {

// Where the editor keeps its files: work files, the last-work and recovery files in `work`
// ("LevelsInProgress"), final levelsets in `levels` ("Levels"). Both without a trailing
// separator, in native separators.
struct WorkFolders {
    QString work;
    QString levels;
    // The work folder as the file system names it, its bytes whatever their encoding; empty:
    // the bytes of `work`.
    std::string workPath = {};
};

// The folder of the running program as the file system names it: a name that is no UTF-8
// does not survive the way through a QString.
std::string programFolderPath();

// Whether path (bytes for the file system) names a folder.
bool isFolder(const std::string& path);

// Whether the work folder at path is there to take a file. A folder that was there before in
// this run (seen, which this sets whenever it finds the folder) and has gone away, removed or
// replaced while the editor ran, is made again, with the folders above it; when that fails,
// InOutError says why. A folder never seen is no work folder: false, and nothing is kept there,
// as for an editor started without one.
bool haveWorkFolder(const std::string& path, bool& seen);

// The two folders inside folder: the program's folder, as a copy run from its own folder (a
// build folder, an unpacked archive) has them, or the user's data folder.
WorkFolders foldersIn(const QString& folder);

// The choice made once at start: beside the program when "LevelsInProgress" exists there.
// Otherwise (an installed program, whose folder the user cannot write and which even root
// must not litter) the two folders under dataFolder, the user's own data folder, created
// when missing. A data folder that cannot be created is still returned: the editor then
// behaves as without a work folder.
WorkFolders chooseWorkFolders(const QString& programFolder, const QString& dataFolder);

} // namespace brakkel
