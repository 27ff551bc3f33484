#pragma once

#include "files/SafeSave.h"
#include "store/LevelStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace brakkel::filetest {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "brakkel-files-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
    // The names in the folder, sorted, so a test can say which files a save left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(path))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string fixture(const std::string& name) {
    return readBytes(std::string(BRAKKEL_FIXTURES) + "/" + name);
}

// How a disk that has filled up answers a write.
enum class WhenFull {
    NoSpace,   // fails with ENOSPC
    WritesNone // accepts no more bytes without saying why
};

// A write function for SafeSave that passes writes on until `budget` bytes have gone
// through, then answers as a full disk does. The budget is shared with the caller, who may
// refill it or check that it was used up.
inline SafeSave::WriteFn fillingDisk(std::size_t& budget, WhenFull whenFull = WhenFull::NoSpace) {
    return [&budget, whenFull](int fd, const void* data, std::size_t size) -> ssize_t {
        if (budget == 0) {
            if (whenFull == WhenFull::WritesNone)
                return 0;
            errno = ENOSPC;
            return -1;
        }
        const std::size_t n = std::min(size, budget);
        budget -= n;
        return ::write(fd, data, n);
    };
}

// Joins lines with CR LF after each, as the editor writes them.
inline std::string crlfLines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// A store at the given grid whose every level, value and name differs, with non-empty
// copy and undo buffers, so that any change a load makes shows.
inline LevelStore patternedStore(int columns, int rows, int maxLevels, int seed) {
    LevelStore store = LevelStore::withGrid(columns, rows, maxLevels);
    store.activeItem = 5;
    for (int level = 1; level <= kLevelLimit; ++level) {
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = seed * 1000 + level * 13 - k * 7;
        store.levelName(level) = "L" + std::to_string(seed) + "-" + std::to_string(level);
    }
    for (int level = 1; level <= maxLevels; ++level)
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                store.cell(level, c, r) = ((level * 7 + c * 3 + r * 5 + seed) % 11) * 100 + c % 9;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            store.copyBuffer(c, r) = 300 + seed;
            store.undoBuffer(c, r) = 4 + seed;
        }
    store.copiedValues[0] = "42";
    return store;
}

inline void expectSameStore(const LevelStore& a, const LevelStore& b) {
    EXPECT_EQ(a.columnCount, b.columnCount);
    EXPECT_EQ(a.rowCount, b.rowCount);
    EXPECT_TRUE(a.levelField == b.levelField);
    EXPECT_TRUE(a.extraValues == b.extraValues);
    EXPECT_TRUE(a.levelNames == b.levelNames);
    EXPECT_TRUE(a.copyBuffer == b.copyBuffer);
    EXPECT_TRUE(a.undoBuffer == b.undoBuffer);
    EXPECT_TRUE(a.copiedValues == b.copiedValues);
    EXPECT_EQ(a.activeItem, b.activeItem);
}

// The message of the EditorError f throws, or "" when it throws none.
template <class Error = std::exception> std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

} // namespace brakkel::filetest
