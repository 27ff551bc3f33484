#pragma once

#include <string>
#include <vector>

namespace brakkel {

// The first 52 lines of a work file as they stand (Windows-1252, without line ends), read
// by the work file's reading rules: lines past the end (or past a byte 26) are empty. Only
// the start of the file is read. InOutError when it cannot be read.
std::vector<std::string> readWorkFileHeaderLines(const std::string& path);

} // namespace brakkel
