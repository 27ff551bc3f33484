#include "files/SafeSave.h"
#include "FileTestSupport.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {
void saveBytes(const std::string& path, const std::string& bytes, SafeSave::Seam seam = {}) {
    SafeSave save(path, std::move(seam));
    save.write(bytes);
    save.commit();
}

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// A folder that refuses new files, as root never sees one.
SafeSave::Seam refusingNewFiles() {
    return SafeSave::Seam::failing(
        [](SafeSave::Step step) { return step == SafeSave::Step::CreateTemp ? EACCES : 0; });
}
} // namespace

TEST(SafeSave, SavesThroughSymbolicLinksAndKeepsThem) {
    TempFolder dir;
    fs::create_directory(dir.path / "real");
    writeBytes(dir / "real/set.LED", "old");
    fs::create_symlink("real/set.LED", dir.path / "relative.LED");
    fs::create_symlink(dir.path / "relative.LED", dir.path / "chain.LED");

    saveBytes(dir / "chain.LED", "through two links");
    EXPECT_TRUE(fs::is_symlink(dir.path / "chain.LED"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "relative.LED"));
    EXPECT_EQ(readBytes(dir / "real/set.LED"), "through two links");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"chain.LED", "real", "relative.LED"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "real"), fs::directory_iterator()),
              1);

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("real/new.LED", dir.path / "dangling.LED");
    saveBytes(dir / "dangling.LED", "fresh");
    EXPECT_TRUE(fs::is_symlink(dir.path / "dangling.LED"));
    EXPECT_EQ(readBytes(dir / "real/new.LED"), "fresh");
}

TEST(SafeSave, EveryNameUpTo255BytesCanBeSaved) {
    TempFolder dir;
    for (const std::size_t length : {247u, 254u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".LED";
        saveBytes(dir / name, "long " + std::to_string(length));
        saveBytes(dir / name, "again " + std::to_string(length)); // over the existing file
        EXPECT_EQ(readBytes(dir / name), "again " + std::to_string(length));
    }
    EXPECT_EQ(dir.entries(), 3u);
    EXPECT_EQ(codeOf([&] { saveBytes(dir / std::string(256, 'n'), "too long"); }), 3);
    EXPECT_EQ(dir.entries(), 3u);
}

TEST(SafeSave, FolderThatRefusesNewFilesRewritesTheWritableFileInPlace) {
    TempFolder dir;
    const std::string target = dir / "set.LED";
    writeBytes(target, "a much longer earlier content");
    const ino_t inode = inodeOf(target);

    saveBytes(target, "new", refusingNewFiles());
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(inodeOf(target), inode); // the same file, rewritten
    EXPECT_EQ(dir.entries(), 1u);

    // A failure while writing puts the earlier bytes back and reports its message.
    for (const auto failing : {SafeSave::Step::Write, SafeSave::Step::Fsync}) {
        auto seam = SafeSave::Seam::failing([failing](SafeSave::Step step) {
            return step == SafeSave::Step::CreateTemp ? EACCES : step == failing ? ENOSPC : 0;
        });
        EXPECT_EQ(
            messageOf<InOutError>([&] { saveBytes(target, "much longer new content", seam); }),
            "Zu wenig Speicherplatz");
        EXPECT_EQ(readBytes(target), "new");
        EXPECT_EQ(dir.entries(), 1u);
    }

    // Without a file to rewrite the refusal stands.
    EXPECT_EQ(codeOf([&] { saveBytes(dir / "other.LED", "x", refusingNewFiles()); }), 5);
    EXPECT_EQ(dir.entries(), 1u);

    // Once the new bytes are synced, a failing close changes nothing: the save succeeded.
    auto closeFails = SafeSave::Seam::failing([](SafeSave::Step step) {
        return step == SafeSave::Step::CreateTemp ? EACCES
               : step == SafeSave::Step::Close    ? EIO
                                                  : 0;
    });
    EXPECT_NO_THROW(saveBytes(target, "after a failing close", closeFails));
    EXPECT_EQ(readBytes(target), "after a failing close");
}

TEST(SafeSave, ReadOnlyFolderForAnUnprivilegedUser) {
    // Root writes anywhere; the real case needs a user the permission bits stop.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to an unprivileged user";
    TempFolder dir;
    fs::create_directory(dir.path / "locked");
    const std::string target = dir / "locked/set.LED";
    writeBytes(target, "earlier");
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown((dir.path / "locked").c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
    fs::permissions(target, fs::perms(0644), fs::perm_options::replace);
    fs::permissions(dir.path / "locked", fs::perms(0555), fs::perm_options::replace);
    fs::permissions(dir.path, fs::perms(0755), fs::perm_options::replace);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        // The folder really refuses a new file ...
        if (::open((dir / "locked/probe").c_str(), O_WRONLY | O_CREAT, 0644) >= 0 ||
            errno != EACCES)
            ::_exit(4);
        try {
            saveBytes(target, "saved in place");
        } catch (...) {
            ::_exit(5);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readBytes(target), "saved in place");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "locked"), fs::directory_iterator()),
              1);

    // A file it may write but not read (mode 0200) is not rewritten: should the rewrite fail
    // on a full disk, its old bytes could not be put back.
    fs::permissions(target, fs::perms(0200), fs::perm_options::replace);
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        try {
            saveBytes(target, "must not be written");
        } catch (const InOutError& e) {
            ::_exit(e.code() == 5 ? 0 : 6);
        }
        ::_exit(5);
    }
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused with the runtime's code 5";
    EXPECT_EQ(readBytes(target), "saved in place");
}

TEST(SafeSave, RemovesLeftoversOfKilledSavesButNotOfRunningOnes) {
    TempFolder dir;
    const std::string prefix = SafeSave::tempPrefix("set.LED");
    EXPECT_LE(prefix.size() + 6, 30u);
    writeBytes(dir / (prefix + "killed"), "half a file");
    writeBytes(dir / (prefix + "runnin"), "being written");
    writeBytes(dir / (SafeSave::tempPrefix("other.LED") + "killed"), "another file's");
    writeBytes(dir / "notes.txt", "mine");
    // A save of the same file that is still running holds its file locked.
    const int running = ::open((dir / (prefix + "runnin")).c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    saveBytes(dir / "set.LED", "new");
    ::close(running);
    // The leftover of another target (a dated copy whose save was killed) goes as well.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{prefix + "runnin", "notes.txt", "set.LED"}));

    // Without any save, as the editor clears its work folder at start (the running save's
    // file is nobody's now).
    writeBytes(dir / (prefix + "killed"), "half a file");
    SafeSave::removeLeftovers(dir.path.string());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"notes.txt", "set.LED"}));
}

namespace {
// A disk of `capacity` bytes: a write fails with ENOSPC once the files in the folder and the
// write together would exceed it.
SafeSave::WriteFn smallDisk(const fs::path& folder, std::size_t capacity) {
    return [folder, capacity](int fd, const void* data, std::size_t size) -> ssize_t {
        std::size_t used = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                used += entry.file_size();
        if (used + size > capacity) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
}
} // namespace

// A killed save left a temporary file as large as the save itself; the disk has room for the
// old file and one new copy, not for two.
TEST(SafeSave, LeftoverOnAFullDiskIsRemovedBeforeTheSaveNeedsItsSpace) {
    TempFolder dir;
    const std::string content(4000, 'n');
    writeBytes(dir / "set.LED", std::string(4000, 'o'));
    writeBytes(dir / (SafeSave::tempPrefix("set.LED") + "killed"), std::string(4000, 'k'));
    writeBytes(dir / (SafeSave::tempPrefix("LASTWORK-20261213-100000.LED") + "copy01"),
               std::string(3000, 'c'));

    saveBytes(dir / "set.LED", content, smallDisk(dir.path, 9000));
    EXPECT_EQ(readBytes(dir / "set.LED"), content);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"set.LED"});
}

TEST(SafeSave, RunningSaveIsNotTakenForALeftover) {
    TempFolder dir;
    SafeSave first(dir / "set.LED");
    first.write("first");
    saveBytes(dir / "set.LED", "second");
    first.commit();
    EXPECT_EQ(readBytes(dir / "set.LED"), "first");
    EXPECT_EQ(dir.entries(), 1u);
}
