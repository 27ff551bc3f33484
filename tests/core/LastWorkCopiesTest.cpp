#include "files/LastWorkCopies.h"
#include "FileTestSupport.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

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
