#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brakkel {

// Leaving the editor always writes the last-work file, so a quick start and quit would
// replace the previous session's unsaved work with an empty levelset. The previous file is
// therefore kept under a dated name whenever the new one differs from it.
inline constexpr std::size_t kLastWorkCopiesKept = 10;

// "LASTWORK-20261213-213045.LED" for that moment; a sequence number above 1 is appended
// ("-2") when one second saw more than one copy.
std::string lastWorkCopyName(const std::tm& when, int sequence = 1);

// The dated copies in a folder, oldest first. Other files, also ones named much like them,
// are not copies.
std::vector<std::filesystem::path> lastWorkCopies(const std::filesystem::path& folder);

// Writes the last-work file with `save` (given its path). Before, the existing file is
// copied to its dated name beside it; after a successful save the copy is dropped again when
// the new file holds the same bytes, and only the newest `keep` copies stay. A copy that
// cannot be made does not stop the save: the work of this session matters more. Errors of
// `save` pass through, and the old file then stays as it was, so its copy goes.
void saveLastWork(const std::filesystem::path& lastWork, const std::tm& when,
                  const std::function<void(const std::string& path)>& save,
                  std::size_t keep = kLastWorkCopiesKept);

} // namespace brakkel
