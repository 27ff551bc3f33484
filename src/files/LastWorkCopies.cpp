#include "files/LastWorkCopies.h"

#include "files/SafeSave.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

namespace brakkel {

namespace fs = std::filesystem;

namespace {

// Date, time and sequence of a copy's name: the order in which the copies were made.
using CopyKey = std::tuple<std::string, std::string, int>;

std::optional<CopyKey> copyKey(const std::string& name) {
    static const std::regex pattern(R"(LASTWORK-(\d{8})-(\d{6})(?:-(\d{1,6}))?\.LED)");
    std::smatch match;
    if (!std::regex_match(name, match, pattern))
        return std::nullopt;
    const int sequence = match[3].matched ? std::stoi(match[3].str()) : 1;
    return CopyKey{match[1].str(), match[2].str(), sequence};
}

std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(bytes).str();
}

// Copies the last-work file to the first free dated name; nothing when there is none.
std::optional<fs::path> keepCopy(const fs::path& lastWork, const std::tm& when) {
    std::optional<std::string> bytes = readWhole(lastWork);
    if (!bytes)
        return std::nullopt;
    std::error_code error;
    fs::path copy;
    for (int sequence = 1;; ++sequence) {
        copy = lastWork.parent_path() / lastWorkCopyName(when, sequence);
        if (!fs::exists(copy, error))
            break;
    }
    try {
        SafeSave out(copy.string());
        out.write(*bytes);
        out.commit();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return copy;
}

void removeOldCopies(const fs::path& folder, std::size_t keep) {
    std::vector<fs::path> copies = lastWorkCopies(folder);
    if (copies.size() <= keep)
        return;
    std::error_code ignored; // a copy that cannot go now goes at a later quit
    for (std::size_t i = 0; i < copies.size() - keep; ++i)
        fs::remove(copies[i], ignored);
}

} // namespace

std::string lastWorkCopyName(const std::tm& when, int sequence) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = "LASTWORK-" + std::string(stamp);
    if (sequence > 1)
        name += "-" + std::to_string(sequence);
    return name + ".LED";
}

std::vector<fs::path> lastWorkCopies(const fs::path& folder) {
    std::vector<std::pair<CopyKey, fs::path>> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        if (std::optional<CopyKey> key = copyKey(entry.path().filename().string()))
            found.emplace_back(*key, entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> copies;
    for (auto& [key, path] : found)
        copies.push_back(std::move(path));
    return copies;
}

void saveLastWork(const fs::path& lastWork, const std::tm& when,
                  const std::function<void(const std::string& path)>& save, std::size_t keep) {
    const std::optional<fs::path> copy = keepCopy(lastWork, when);
    std::error_code ignored;
    try {
        save(lastWork.string());
    } catch (...) {
        if (copy)
            fs::remove(*copy, ignored);
        throw;
    }
    if (copy && readWhole(*copy) == readWhole(lastWork))
        fs::remove(*copy, ignored);
    removeOldCopies(lastWork.parent_path(), keep);
}

} // namespace brakkel
