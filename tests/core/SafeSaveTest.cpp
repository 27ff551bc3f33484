#include "files/SafeSave.h"
#include "FileTestSupport.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {
int codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InOutError& e) {
        return e.code();
    }
    return 0;
}
} // namespace

TEST(SafeSave, ReplacesTheTargetOnlyOnCommit) {
    TempFolder dir;
    const fs::path target = dir.path / "levels.LED";
    writeBytes(target, "old");
    {
        SafeSave save(target.string());
        save.write("new contents");
        save.flush();
        EXPECT_EQ(readBytes(target), "old");
        save.commit();
    }
    EXPECT_EQ(readBytes(target), "new contents");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(SafeSave, AbandonedSaveLeavesTargetAndNoTemporaryFile) {
    TempFolder dir;
    const fs::path target = dir.path / "levels.LED";
    writeBytes(target, "old");
    {
        SafeSave save(target.string());
        save.write("partial");
    }
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(SafeSave, FailuresCarryTheRuntimeCodes) {
    TempFolder dir;
    // Missing folder.
    EXPECT_EQ(codeOf([&] { SafeSave((dir.path / "missing" / "x.LED").string()); }), 3);

    // A disk that fills up half-way: 101, target untouched, nothing left behind.
    const fs::path target = dir.path / "full.LED";
    writeBytes(target, "keep me");
    std::size_t budget = 10;
    EXPECT_EQ(codeOf([&] {
                  SafeSave save(target.string(), fillingDisk(budget));
                  save.write(std::string(100, 'x'));
                  save.commit();
              }),
              101);
    EXPECT_EQ(readBytes(target), "keep me");
    EXPECT_EQ(dir.entries(), 1u);

    // A read-only target is refused and kept.
    fs::permissions(target, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(codeOf([&] { SafeSave(target.string()).commit(); }), 5);
    EXPECT_EQ(readBytes(target), "keep me");
}
