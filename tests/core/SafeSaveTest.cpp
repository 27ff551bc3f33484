#include "files/SafeSave.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace brakkel;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "safesave-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

int codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InOutError& e) {
        return e.code();
    }
    return 0;
}

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
} // namespace

TEST(SafeSave, ReplacesTheTargetOnlyOnCommit) {
    TempDir dir;
    const fs::path target = dir.path / "levels.LED";
    writeFile(target, "old");
    {
        SafeSave save(target.string());
        save.write("new contents");
        save.flush();
        EXPECT_EQ(readAll(target), "old");
        save.commit();
    }
    EXPECT_EQ(readAll(target), "new contents");
    EXPECT_EQ(entries(dir.path), 1u);
}

TEST(SafeSave, AbandonedSaveLeavesTargetAndNoTemporaryFile) {
    TempDir dir;
    const fs::path target = dir.path / "levels.LED";
    writeFile(target, "old");
    {
        SafeSave save(target.string());
        save.write("partial");
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(entries(dir.path), 1u);
}

TEST(SafeSave, FailuresCarryTheRuntimeCodes) {
    TempDir dir;
    // Missing folder.
    EXPECT_EQ(codeOf([&] { SafeSave((dir.path / "missing" / "x.LED").string()); }), 3);

    // A disk that fills up half-way: 101, target untouched, nothing left behind.
    const fs::path target = dir.path / "full.LED";
    writeFile(target, "keep me");
    std::size_t budget = 10;
    auto fillingDisk = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        if (budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t n = std::min(size, budget);
        budget -= n;
        return ::write(fd, data, n);
    };
    EXPECT_EQ(codeOf([&] {
                  SafeSave save(target.string(), fillingDisk);
                  save.write(std::string(100, 'x'));
                  save.commit();
              }),
              101);
    EXPECT_EQ(readAll(target), "keep me");
    EXPECT_EQ(entries(dir.path), 1u);

    // A read-only target is refused and kept.
    fs::permissions(target, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(codeOf([&] { SafeSave(target.string()).commit(); }), 5);
    EXPECT_EQ(readAll(target), "keep me");
}
