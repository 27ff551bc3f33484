#pragma once

#include "files/WorkFileLoad.h"
#include "store/LevelStore.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace brakkel::tool {

// Ends the program with its message on standard error and exit status 2: a usage error, or
// a file that cannot be read or written. The message already names the file (and the line).
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Work files are read by the core's loader (files/WorkFileLoad.h), which names the file and
// the line alike; its FileLoadError ends the program the same way.

// Reads the single level file (.SLV) at path into a store of one level on the grid the
// file records, at the editor's default cell size (the file records none). Every failure is
// a ToolError naming displayName and the line.
std::unique_ptr<LevelStore> loadSingleLevelFile(const std::string& path,
                                                const std::string& displayName);

} // namespace brakkel::tool
