#include "files/LastWorkCopies.h"
#include "FileTestSupport.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {

std::tm moment(int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

// A save as the editor's: the given bytes replace the file.
std::function<void(const std::string&)> saving(const std::string& bytes) {
    return [bytes](const std::string& path) {
        SafeSave out(path);
        out.write(bytes);
        out.commit();
    };
}

} // namespace

TEST(LastWorkCopies, NamesCarryDateTimeAndASequenceWithinOneSecond) {
    EXPECT_EQ(lastWorkCopyName(moment(13, 21, 30, 5)), "LASTWORK-20261213-213005.LED");
    EXPECT_EQ(lastWorkCopyName(moment(1, 0, 0, 0), 1), "LASTWORK-20261201-000000.LED");
    EXPECT_EQ(lastWorkCopyName(moment(1, 9, 8, 7), 3), "LASTWORK-20261201-090807-3.LED");
}

TEST(LastWorkCopies, ADifferentFileKeepsTheOldOneAndTheSameOneIsNotCopied) {
    TempFolder dir;
    const std::string lastWork = dir / "LASTWORK.LED";

    // The first quit has nothing to keep.
    saveLastWork(lastWork, moment(13, 9, 0, 0), saving("session 1"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"LASTWORK.LED"});

    saveLastWork(lastWork, moment(13, 10, 0, 0), saving("session 2"));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"LASTWORK-20261213-100000.LED", "LASTWORK.LED"}));
    EXPECT_EQ(readBytes(dir / "LASTWORK-20261213-100000.LED"), "session 1");
    EXPECT_EQ(readBytes(lastWork), "session 2");

    // Quitting again without a change keeps no copy of the same bytes.
    saveLastWork(lastWork, moment(13, 11, 0, 0), saving("session 2"));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"LASTWORK-20261213-100000.LED", "LASTWORK.LED"}));

    // Two quits in one second keep both previous files.
    saveLastWork(lastWork, moment(13, 12, 0, 0), saving("session 3"));
    saveLastWork(lastWork, moment(13, 12, 0, 0), saving("session 4"));
    EXPECT_EQ(readBytes(dir / "LASTWORK-20261213-120000.LED"), "session 2");
    EXPECT_EQ(readBytes(dir / "LASTWORK-20261213-120000-2.LED"), "session 3");
    EXPECT_EQ(readBytes(lastWork), "session 4");

    // A file of another size is another file.
    saveLastWork(lastWork, moment(13, 13, 0, 0), saving("session 5, longer"));
    EXPECT_EQ(readBytes(dir / "LASTWORK-20261213-130000.LED"), "session 4");
    EXPECT_EQ(readBytes(lastWork), "session 5, longer");
}

TEST(LastWorkCopies, OnlyTheNewestTenStayAndOtherFilesAreLeftAlone) {
    TempFolder dir;
    const std::string lastWork = dir / "LASTWORK.LED";
    // Files of the designer's that only look like copies.
    for (const char* name : {"LASTWORK-old.LED", "LASTWORK-20260101-000000.LED.bak", "levels.LED"})
        writeBytes(dir / name, "mine");
    writeBytes(lastWork, "session 0");
    // Across a day boundary and an hour with a one-digit number.
    for (int n = 1; n <= 14; ++n)
        saveLastWork(lastWork, moment(n <= 7 ? 12 : 13, 8 + n, 0, n),
                     saving("session " + std::to_string(n)));

    const std::vector<fs::path> copies = lastWorkCopies(dir.path);
    ASSERT_EQ(copies.size(), 10u);
    // The ten newest hold sessions 4 to 13; session 14 is the last-work file itself.
    for (std::size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(readBytes(copies[i].string()), "session " + std::to_string(i + 4));
    EXPECT_EQ(copies.front().filename(), "LASTWORK-20261212-130005.LED");
    EXPECT_EQ(copies.back().filename(), "LASTWORK-20261213-220014.LED");
    EXPECT_EQ(readBytes(lastWork), "session 14");
    for (const char* name : {"LASTWORK-old.LED", "LASTWORK-20260101-000000.LED.bak", "levels.LED"})
        EXPECT_EQ(readBytes(dir / name), "mine") << name;
    EXPECT_EQ(dir.entries(), 14u);
}

TEST(LastWorkCopies, AFailedSaveLeavesTheOldFileAndNoCopy) {
    TempFolder dir;
    const std::string lastWork = dir / "LASTWORK.LED";
    writeBytes(lastWork, "session 1");
    EXPECT_THROW(saveLastWork(lastWork, moment(13, 9, 0, 0),
                              [](const std::string&) { throw InOutError(101); }),
                 InOutError);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"LASTWORK.LED"});
    EXPECT_EQ(readBytes(lastWork), "session 1");

    // Without the folder there is nothing to keep, and the save's own error is what counts.
    EXPECT_THROW(saveLastWork(dir.path / "missing" / "LASTWORK.LED", moment(13, 9, 0, 0),
                              saving("session 2")),
                 InOutError);
}

namespace {

// A save that stamps the file as written at `second` (seconds after a fixed moment), so that
// the order of the copies does not hang on the clock's resolution.
std::function<void(const std::string&)> savingAt(const std::string& bytes, int second) {
    return [bytes, second](const std::string& path) {
        SafeSave out(path);
        out.write(bytes);
        out.commit();
        const timespec times[2] = {{1'700'000'000 + second, 0}, {1'700'000'000 + second, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The two writers of dated copies, each doing what one session does: a quit that leaves
// `bytes` as the last work, or a load that replaces the levelset `bytes`.
struct DatedWriter {
    const char* what;
    std::string_view prefix;
    std::function<void(const TempFolder&, const std::tm&, const std::string&, int second)> write;
    // The content of the n-th copy after sessions 0, 1, 2 ...: the last-work copies hold
    // the session before the quit that made them.
    int sessionOfCopy(int n) const { return prefix == kLastWorkPrefix ? n - 1 : n; }
};

const DatedWriter kWriters[] = {
    {"last work", kLastWorkPrefix,
     [](const TempFolder& dir, const std::tm& when, const std::string& bytes, int second) {
         saveLastWork(dir / "LASTWORK.LED", when, savingAt(bytes, second));
     }},
    {"replaced work", kReplacedPrefix,
     [](const TempFolder& dir, const std::tm& when, const std::string& bytes, int second) {
         saveReplacedWork(dir.path, when, savingAt(bytes, second));
     }},
};

std::vector<std::string> contents(const std::vector<fs::path>& files) {
    std::vector<std::string> result;
    for (const fs::path& file : files)
        result.push_back(readBytes(file.string()));
    return result;
}

std::vector<std::string> sessions(int first, int last) {
    std::vector<std::string> result;
    for (int n = first; n <= last; ++n)
        result.push_back("session " + std::to_string(n));
    return result;
}

} // namespace

// Fourteen sessions within one second: every name is new (a name freed by pruning is never
// given again), and the ten newest stay.
TEST(DatedCopies, ManyInOneSecondNeverReuseANameAndKeepTheNewestTen) {
    for (const DatedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        TempFolder dir;
        std::vector<std::string> namesSeen;
        for (int n = 0; n <= 14; ++n) {
            writer.write(dir, moment(13, 12, 0, 0), "session " + std::to_string(n), n);
            for (const fs::path& copy : datedCopies(dir.path, writer.prefix))
                if (std::find(namesSeen.begin(), namesSeen.end(), copy.filename()) ==
                    namesSeen.end())
                    namesSeen.push_back(copy.filename());
        }
        const std::vector<fs::path> copies = datedCopies(dir.path, writer.prefix);
        EXPECT_EQ(contents(copies),
                  sessions(writer.sessionOfCopy(14) - 9, writer.sessionOfCopy(14)));
        EXPECT_EQ(namesSeen.size(), writer.prefix == kLastWorkPrefix ? 14u : 15u);
    }
}

// After the clocks went back an hour (a time-zone change), the newest copy has the oldest
// name; it is the oldest by name that goes, not the newest.
TEST(DatedCopies, OrderedByWhenTheyWereWrittenNotByTheirNames) {
    for (const DatedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        TempFolder dir;
        for (int n = 0; n <= 10; ++n)
            writer.write(dir, moment(13, 12, n, 0), "session " + std::to_string(n), n * 60);
        writer.write(dir, moment(13, 11, 30, 0), "session 11", 11 * 60);
        const std::vector<fs::path> copies = datedCopies(dir.path, writer.prefix);
        EXPECT_EQ(contents(copies),
                  sessions(writer.sessionOfCopy(11) - 9, writer.sessionOfCopy(11)));
        EXPECT_EQ(copies.back().filename().string(),
                  std::string(writer.prefix) + "-20261213-113000.LED");
    }
}

TEST(LastWorkCopies, EarlierFileIsKeptByAHardLinkOrACopyWhereThereAreNone) {
    const struct {
        const char* what;
        bool hardLinks;
    } cases[] = {{"hard links", true}, {"no hard links", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string lastWork = dir / "LASTWORK.LED";
        savingAt("session 1", 10)(lastWork);
        const ino_t earlier = inodeOf(lastWork);
        DatedCopySeam seam;
        if (!c.hardLinks)
            seam.link = [](const std::string&, const std::string&) { return EPERM; };

        saveLastWork(lastWork, moment(13, 10, 0, 0), savingAt("session 2", 20), 10, seam);
        const std::string copy = dir / "LASTWORK-20261213-100000.LED";
        EXPECT_EQ(readBytes(copy), "session 1");
        EXPECT_EQ(readBytes(lastWork), "session 2");
        EXPECT_EQ(inodeOf(copy) == earlier, c.hardLinks);
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1'700'000'010) << "the copy keeps its time";
        EXPECT_EQ(dir.names(),
                  (std::vector<std::string>{"LASTWORK-20261213-100000.LED", "LASTWORK.LED"}));
    }
}

// A disk with room for the new last work beside the old, but not for a third file: the link
// takes no space, so both sessions are kept.
TEST(LastWorkCopies, DiskWithRoomForTheSaveButNotForACopyKeepsBoth) {
    TempFolder dir;
    const std::string lastWork = dir / "LASTWORK.LED";
    writeBytes(lastWork, std::string(4000, '1'));
    // The bytes of the files in the folder, each file once however many names it has.
    const SafeSave::WriteFn smallDisk = [&dir](int fd, const void* data,
                                               std::size_t size) -> ssize_t {
        std::set<ino_t> counted;
        std::size_t used = 0;
        for (const auto& entry : fs::directory_iterator(dir.path))
            if (entry.is_regular_file() && counted.insert(inodeOf(entry.path())).second)
                used += entry.file_size();
        if (used + size > 9000) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    saveLastWork(lastWork, moment(13, 10, 0, 0), [&](const std::string& path) {
        SafeSave out(path, smallDisk);
        out.write(std::string(4000, '2'));
        out.commit();
    });
    EXPECT_EQ(readBytes(lastWork), std::string(4000, '2'));
    EXPECT_EQ(readBytes(dir / "LASTWORK-20261213-100000.LED"), std::string(4000, '1'));
}

// Where the earlier file cannot be kept, it is not given up for the new one: nothing is
// saved, and the caller keeps this session's work elsewhere.
TEST(LastWorkCopies, ACopyThatFailsKeepsTheEarlierLastWorkAndSavesNothing) {
    for (const int err : {EIO, ENOSPC}) {
        SCOPED_TRACE(err);
        TempFolder dir;
        const std::string lastWork = dir / "LASTWORK.LED";
        writeBytes(lastWork, "session 1");
        DatedCopySeam seam;
        seam.link = [](const std::string&, const std::string&) { return EOPNOTSUPP; };
        seam.copy = SafeSave::Seam::failing(
            [err](SafeSave::Step step) { return step == SafeSave::Step::Write ? err : 0; });
        EXPECT_EQ(messageOf<InOutError>([&] {
                      saveLastWork(lastWork, moment(13, 10, 0, 0), saving("session 2"), 10, seam);
                  }),
                  InOutError::fromErrno(err).what());
        EXPECT_EQ(readBytes(lastWork), "session 1");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"LASTWORK.LED"});
    }
}

// Two editors leaving at once, each save slow: they take turns, and both sessions' work
// stays (one as the last work, the other as its dated copy).
TEST(LastWorkCopies, EditorsLeavingAtOnceTakeTurnsAndLoseNothing) {
    TempFolder dir;
    const std::string lastWork = dir / "LASTWORK.LED";
    writeBytes(lastWork, "session 0");
    auto slowSave = [](std::string bytes) {
        return [bytes](const std::string& path) {
            SafeSave out(path);
            out.write(bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            out.commit();
        };
    };
    std::thread a([&] { saveLastWork(lastWork, moment(13, 10, 0, 0), slowSave("session A")); });
    std::thread b([&] { saveLastWork(lastWork, moment(13, 10, 0, 0), slowSave("session B")); });
    a.join();
    b.join();
    std::vector<std::string> kept = contents(lastWorkCopies(dir.path));
    kept.push_back(readBytes(lastWork));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"session 0", "session A", "session B"}));
}

TEST(ReplacedWork, AFailedSaveLeavesNoFile) {
    TempFolder dir;
    EXPECT_THROW(saveReplacedWork(dir.path, moment(13, 10, 0, 0),
                                  [](const std::string& path) {
                                      SafeSave out(
                                          path, SafeSave::Seam::failing([](SafeSave::Step step) {
                                              return step == SafeSave::Step::Fsync ? EIO : 0;
                                          }));
                                      out.write("work");
                                      out.commit();
                                  }),
                 InOutError);
    EXPECT_EQ(dir.entries(), 0u);
}
