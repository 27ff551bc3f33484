// The copies of the work the editor keeps describe themselves: why they were kept, the work
// file, the level the designer was on and when the work was last changed; they are named by
// that time and listed newest work first.
#include "FileTestSupport.h"
#include "files/LastWorkCopies.h"
#include "files/RecoveryFile.h"
#include "files/WorkFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {

// 2026-12-14 19:46:27 UTC.
constexpr std::time_t kWorkTime = 1797277587;

std::tm localMoment(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string localStamp(std::time_t t) {
    const std::tm local = localMoment(t);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

WorkSnapshot snapshot(KeptReason reason, std::optional<std::time_t> changed, int level,
                      std::string workFileName, int seed = 1) {
    WorkSnapshot work{
        WorkFileHeader{}, patternedStore(6, 4, 3, seed), 3, "102", std::move(workFileName), reason,
        changed};
    work.header.columnCount = 6;
    work.header.rowCount = 4;
    work.header.maxLevels = 3;
    work.header.currentLevel = level;
    return work;
}

void setWritten(const std::string& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

TEST(KeptCopies, WorkTimesReadBackAndOthersAreRefused) {
    EXPECT_EQ(workTimeText(kWorkTime), "2026-12-14T19:46:27Z");
    EXPECT_EQ(workTimeOfText("2026-12-14T19:46:27Z"), kWorkTime);
    for (const char* bad : {"", "2026-12-14 19:46:27Z", "2026-13-14T19:46:27Z",
                            "2026-12-14T19:46:27", "2026-12-14T1x:46:27Z", "garbage"})
        EXPECT_FALSE(workTimeOfText(bad)) << bad;
}

// Each kind of copy reads back what it was written with; a load of it sees the levelset
// alone, and the version is the line before the copy's lines.
TEST(KeptCopies, TheRecoveryLinesReadBackForEachKind) {
    TempFolder dir;
    const struct {
        KeptReason reason;
        const char* word;
        std::optional<std::time_t> changed;
        std::string workFile;
    } cases[] = {
        {KeptReason::Running, "recovery", kWorkTime, "/home/d/Wald welt.LED"},
        {KeptReason::Quit, "quit", std::nullopt, ""},
        {KeptReason::Replaced, "replaced", kWorkTime + 61, "/home/d/100%\r\nkept: quit.LED"},
        {KeptReason::Declined, "declined", kWorkTime - 3600, "[recovery]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string path = dir / "copy.LED";
        const WorkSnapshot work = snapshot(c.reason, c.changed, 3, c.workFile);
        SaveWorkSnapshot(path, work);

        const RecoveredPlace place = recoveredPlace(path);
        EXPECT_TRUE(place.recorded);
        EXPECT_EQ(place.reason, c.reason);
        EXPECT_EQ(place.workFileName, c.workFile);
        EXPECT_EQ(place.level, 3);
        EXPECT_EQ(place.lastChanged, c.changed);
        const std::string bytes = readBytes(path);
        EXPECT_NE(bytes.find(std::string("\r\nkept: ") + c.word + "\r\n"), std::string::npos);

        const TextFile file = TextFile::read(path);
        const WorkFileHeaderFields fields = ReadWorkFileHeaderFields(file);
        EXPECT_EQ(fields.version.text, "102");
        EXPECT_EQ(fields.version.line, workFileLineCount(6, 4, 3));
        const ParsedWorkFile parsed = ParseWorkFileAsRecorded(file, {30, 24, 1});
        EXPECT_TRUE(parsed.gridRecorded);
        EXPECT_EQ(parsed.content.versionText, "102");
        EXPECT_TRUE(parsed.content.levelField == work.store.levelField);
    }
}

// Recovery files of older editors hold only the marker, the name and the level; a plain work
// file holds none, also when its last lines look like kept lines.
TEST(KeptCopies, OlderRecoveryFilesAndPlainFilesReadAsBefore) {
    const std::string work = "52 header lines and levels\r\n102\r\n";
    const RecoveredPlace old = recoveredPlaceOf(work + "[recovery]\r\n/a/b.LED\r\n4\r\n");
    EXPECT_TRUE(old.recorded);
    EXPECT_EQ(old.workFileName, "/a/b.LED");
    EXPECT_EQ(old.level, 4);
    EXPECT_EQ(old.reason, KeptReason::Unknown);
    EXPECT_FALSE(old.lastChanged);

    // A name that reads like a kept line is still the name.
    const RecoveredPlace named = recoveredPlaceOf(work + "[recovery]\r\nkept: quit\r\n2\r\n");
    EXPECT_EQ(named.workFileName, "kept: quit");
    EXPECT_EQ(named.level, 2);
    EXPECT_EQ(named.reason, KeptReason::Unknown);

    for (const std::string& plain :
         {work, work + "kept: quit\r\n", work + "1\r\nkept: quit\r\nchanged: x\r\n", std::string()})
        EXPECT_FALSE(recoveredPlaceOf(plain).recorded) << plain;
    std::size_t markerAt = 0;
    recoveredPlaceOf(work + "[recovery]\r\n\r\n1\r\nkept: quit\r\n", &markerAt);
    EXPECT_EQ(markerAt, work.size());
}

// Names tell when the work was last changed, not when it was put aside, and two copies of
// the same moment never share a name.
TEST(KeptCopies, NamedByWorkTimeWithoutReusingANameInOneSecond) {
    TempFolder dir;
    const std::tm quitTime = localMoment(kWorkTime + 86400);

    // The earlier last-work file records its work time: its copy is named by it.
    const std::string lastWork = dir / "LASTWORK.LED";
    SaveWorkSnapshot(lastWork, snapshot(KeptReason::Quit, kWorkTime, 2, "", 1));
    const auto saveNew = [](int seed) {
        return [seed](const std::string& path) {
            SaveWorkSnapshot(path, snapshot(KeptReason::Quit, kWorkTime, 2, "", seed));
        };
    };
    saveLastWork(lastWork, quitTime, saveNew(2));
    // The one now in place was last changed at the same second as the one before.
    saveLastWork(lastWork, quitTime, saveNew(3));
    const std::string stamp = localStamp(kWorkTime);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"LASTWORK-" + stamp + "-2.LED",
                                        "LASTWORK-" + stamp + ".LED", "LASTWORK.LED"}));

    // A file that records no work time is named by the moment it is set aside.
    SaveWorkFile(lastWork, WorkFileHeader{}, patternedStore(6, 4, 3, 9), 3, "102");
    saveLastWork(lastWork, quitTime, saveNew(4));
    EXPECT_TRUE(fs::exists(dir.path / ("LASTWORK-" + localStamp(kWorkTime + 86400) + ".LED")));

    // Replaced work of one second, twice: two names.
    const auto replaced = [&](int seed) {
        return saveReplacedWork(dir.path, localMoment(kWorkTime), [seed](const std::string& p) {
            SaveWorkSnapshot(p, snapshot(KeptReason::Replaced, kWorkTime, 3, "", seed));
        });
    };
    EXPECT_EQ(replaced(5).filename(), "REPLACED-" + stamp + ".LED");
    EXPECT_EQ(replaced(6).filename(), "REPLACED-" + stamp + "-2.LED");
}

// A declined recovery file becomes a RECOVER-… copy named by its work time, saying it was
// declined, with the levelset's bytes as they were; one without a work time is named by the
// time it was last written.
TEST(KeptCopies, ADeclinedRecoveryIsKeptAsDeclinedUnderItsWorkTime) {
    TempFolder dir;
    const std::string running = dir / "RECOVER.LED";
    SaveWorkSnapshot(running, snapshot(KeptReason::Running, kWorkTime, 2, "/w/Wald.LED"));
    const std::string before = readBytes(running);

    const fs::path kept = saveDeclinedRecovery(running, dir.path);
    EXPECT_EQ(kept.filename(), "RECOVER-" + localStamp(kWorkTime) + ".LED");
    const RecoveredPlace place = recoveredPlace(kept);
    EXPECT_EQ(place.reason, KeptReason::Declined);
    EXPECT_EQ(place.workFileName, "/w/Wald.LED");
    EXPECT_EQ(place.level, 2);
    EXPECT_EQ(place.lastChanged, kWorkTime);
    const std::string after = readBytes(kept);
    const std::size_t marker = before.rfind("[recovery]");
    EXPECT_EQ(after.substr(0, marker), before.substr(0, marker));
    EXPECT_TRUE(fs::exists(running)); // the caller removes it

    // The same again: another name.
    EXPECT_EQ(saveDeclinedRecovery(running, dir.path).filename(),
              "RECOVER-" + localStamp(kWorkTime) + "-2.LED");

    // An older editor's file: the lines are completed, the name is its last write.
    SaveWorkFile(running, WorkFileHeader{}, patternedStore(6, 4, 3, 1), 3,
                 "102\r\n[recovery]\r\n\r\n1");
    setWritten(running, kWorkTime - 7200);
    const fs::path older = saveDeclinedRecovery(running, dir.path);
    EXPECT_EQ(older.filename(), "RECOVER-" + localStamp(kWorkTime - 7200) + ".LED");
    EXPECT_EQ(recoveredPlace(older).reason, KeptReason::Declined);
    EXPECT_EQ(recoveredPlace(older).lastChanged, kWorkTime - 7200);

    EXPECT_THROW(saveDeclinedRecovery(dir / "missing.LED", dir.path), InOutError);
}

// The list holds every kind, newest work first, each with its reason; files of older
// editors get their kind's reason and the time they were written; links are left out.
TEST(KeptCopies, ListedNewestWorkFirstWithTheirReasons) {
    TempFolder dir;
    SaveWorkSnapshot(dir / "LASTWORK.LED", snapshot(KeptReason::Quit, kWorkTime, 1, "/w/a.LED"));
    SaveWorkSnapshot(dir / "REPLACED-20261214-100000.LED",
                     snapshot(KeptReason::Replaced, kWorkTime + 60, 3, "/w/b.LED"));
    SaveWorkSnapshot(dir / "RECOVER-20261214-090000.LED",
                     snapshot(KeptReason::Declined, kWorkTime - 60, 2, ""));
    // An older editor's dated copy: no lines of its own.
    SaveWorkFile(dir / "LASTWORK-20261201-120000.LED", WorkFileHeader{}, patternedStore(6, 4, 3, 1),
                 3, "102");
    setWritten(dir / "LASTWORK-20261201-120000.LED", kWorkTime - 86400);
    // Not copies.
    fs::create_symlink(dir / "LASTWORK.LED", dir / "REPLACED-20261214-110000.LED");
    writeBytes(dir / "REPLACED-x.LED", "x");
    writeBytes(dir / "Wald.LED", "x");

    const std::vector<KeptCopy> copies = keptCopies(dir.path);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].path.filename(), "REPLACED-20261214-100000.LED");
    EXPECT_EQ(copies[0].kind, KeptCopyKind::Replaced);
    EXPECT_EQ(copies[0].record.reason, KeptReason::Replaced);
    EXPECT_EQ(copies[0].record.workFileName, "/w/b.LED");
    EXPECT_EQ(copies[0].record.level, 3);
    EXPECT_EQ(copies[1].path.filename(), "LASTWORK.LED");
    EXPECT_EQ(copies[1].kind, KeptCopyKind::LastWork);
    EXPECT_EQ(copies[1].record.reason, KeptReason::Quit);
    EXPECT_EQ(copies[2].path.filename(), "RECOVER-20261214-090000.LED");
    EXPECT_EQ(copies[2].record.reason, KeptReason::Declined);
    EXPECT_EQ(copies[3].path.filename(), "LASTWORK-20261201-120000.LED");
    EXPECT_EQ(copies[3].kind, KeptCopyKind::DatedLastWork);
    EXPECT_EQ(copies[3].record.reason, KeptReason::Quit);
    EXPECT_FALSE(copies[3].workTimeRecorded);
    EXPECT_EQ(copies[3].workTime, kWorkTime - 86400);
}
