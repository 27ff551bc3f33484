#include "final/FinalLevelset.h"
#include "FileTestSupport.h"
#include "files/WorkFile.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {
unsigned unit16(const std::string& bytes, std::size_t offset) {
    return static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8;
}

uint32_t lastFour(const std::string& bytes) {
    const std::size_t at = bytes.size() - 4;
    return static_cast<uint32_t>(unit16(bytes, at)) | static_cast<uint32_t>(unit16(bytes, at + 2))
                                                          << 16;
}

// The editor's default grid with levels 1..levels valid.
LevelStore storeWithValidLevels(int levels, int maxLevels = 50) {
    LevelStore store = LevelStore::withGrid(30, 24, maxLevels);
    for (int level = 1; level <= maxLevels; ++level) {
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = k;
        store.extraValue(level, 10) = 1000;
    }
    for (int level = 1; level <= levels; ++level) {
        store.cell(level, 0, 23) = 300;
        store.cell(level, 1, 23) = 400;
        store.cell(level, 2, 23) = 500;
        store.cell(level, 3, 23) = 700;
        store.cell(level, 4, 23) = 1000;
        store.levelName(level) = "Level " + std::to_string(level);
    }
    return store;
}

// A work file of tests/fixtures loaded as the editor loads it, with the levels to write (its
// current level) and its version line.
struct LoadedFixture {
    LevelStore store;
    int levelCount = 0;
    std::string versionText;
};
LoadedFixture loadFixture(const std::string& name) {
    ParsedWorkFile parsed =
        ParseWorkFileAsRecorded(TextFile::fromBytes(fixture(name)), WorkFileGrid{1, 1, 1});
    EXPECT_TRUE(parsed.gridRecorded) << name;
    LoadedFixture loaded;
    loaded.levelCount = parsed.header.currentLevel.value.value_or(0);
    loaded.versionText = parsed.content.versionText;
    ApplyWorkFile(loaded.store, std::move(parsed.content));
    return loaded;
}
} // namespace

// The keys are part of the file format, computed independently of this code.
TEST(FinalLevelset, FileKeyGoldenValues) {
    struct Case {
        const char* path;
        int32_t key;
    } cases[] = {
        {"New_Levelset.LEV", 1507291778},
        {"/home/designer/Levels/New_Levelset.LEV", 1507291778},
        {"a.lev", 1507300846},
        {"A.LEV", 1507300846},
        {"/tmp/x/A.lev", 1507300846},
        {"b.lev", 1507300845},
        {"C:\\Spiele\\Levels\\Welt1.lev", 1507298769},
        {"/home/x/\xC3\x84pfel.lev", 1507298581}, // Ä is code 196 in the file's character set
        {"/home/x/\xC4pfel.lev", 1507298581},     // the same name in Latin-1 bytes
        {"", kFileKeyBase},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKey(c.path), c.key) << c.path;
    // Only a..z are upper-cased: ä (228) stays, so it differs from Ä (196).
    EXPECT_NE(FileKey("\xC3\xA4pfel.lev"), FileKey("\xC3\x84pfel.lev"));
}

TEST(FinalLevelset, DefaultExtension) {
    struct Case {
        const char* typed;
        int width;
        const char* result;
    } cases[] = {
        {"/l/New_Levelset", 2, "/l/New_Levelset.LEV"},
        {"/l/New_Levelset", 1, "/l/New_Levelset.L08"},
        {"/l/set.lev", 2, "/l/set.lev"},
        {"/l/set.bak", 2, "/l/set.bak"},
        {"/l.d/set", 2, "/l.d/set.LEV"},
        {"C:\\l.d\\set", 1, "C:\\l.d\\set.L08"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExtension(c.typed, c.width), c.result) << c.typed;
}

TEST(FinalLevelset, OneValidLevelAtTheDefaults) {
    TempFolder dir;
    LevelStore store = storeWithValidLevels(1);
    const std::string path = withDefaultExtension((dir.path / "New_Levelset").string(), 2);
    TQXRTNoAccess checksum;
    const FinalLevelsetMessage message =
        saveFinalLevelset(FinalLevelsetInput::fromStore(store, 1), path, checksum);
    EXPECT_EQ(message, (FinalLevelsetMessage{"Levelset was created.\r\nDo **NOT** reaname!",
                                             "Info!", FinalLevelsetMessage::Icon::Information}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"New_Levelset.LEV"});

    // The layout is pinned by the golden files below; here the checksum of a whole file at the
    // editor's defaults.
    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 1516u);
    // The checksum is the sum of everything before it under the key of the file's name.
    writeBytes(dir.path / "body.bin", bytes.substr(0, 1512));
    TQXRTNoAccess independent;
    independent.FileName = (dir.path / "body.bin").string();
    independent.Key = FileKey("New_Levelset.LEV");
    independent.CheckFile();
    EXPECT_EQ(lastFour(bytes), independent.CalcCheck);
    EXPECT_EQ(lastFour(bytes), 5496092u); // computed apart from this code; the format's pin
    EXPECT_EQ(checksum.CalcCheck, independent.CalcCheck);
    EXPECT_EQ(checksum.FileName, path);
    EXPECT_EQ(verifyFinalLevelset(path), 1);
}

// Golden files in tests/fixtures: a small work file and the exact final levelsets made from
// it, named after what they show. Their bytes were checked against a decoding of the layout
// made apart from this code (all but the checksum, which the checksum component's own golden
// vectors pin). one-valid-level: one level of 6 x 4 cells with its name, its values and a
// few cells, in the four variants of unit width and level info. cut-names-remapped-cells:
// four levels whose names are longer than the name length, short, empty and outside ASCII
// (Windows-1252), values beyond 16 bits and negative, the cells the game stores under other
// values (700..799 and 1000..1099) among ones it does not, and a version beyond 16 bits.
TEST(FinalLevelset, WritesTheGoldenFiles) {
    TempFolder dir;
    struct Case {
        const char* workFile;
        const char* golden; // also the name written, which keys the checksum
        int unitWidth;
        bool withLevelInfo;
        int nameLength;
    } cases[] = {
        {"one-valid-level.LED", "one-valid-level.LEV", 2, true, 20},
        {"one-valid-level.LED", "one-valid-level.L08", 1, true, 20},
        {"one-valid-level.LED", "one-valid-level-no-info.LEV", 2, false, 20},
        {"one-valid-level.LED", "one-valid-level-no-info.L08", 1, false, 20},
        {"cut-names-remapped-cells.LED", "cut-names-remapped-cells.LEV", 2, true, 20},
        {"cut-names-remapped-cells.LED", "cut-names-remapped-cells.L08", 1, true, 20},
        {"cut-names-remapped-cells.LED", "cut-names-remapped-cells-to-two.LEV", 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const LoadedFixture loaded = loadFixture(c.workFile);
        const LevelStore before = loaded.store;
        FinalLevelsetInput input = FinalLevelsetInput::fromStore(loaded.store, loaded.levelCount);
        input.unitWidth = c.unitWidth;
        input.withLevelInfo = c.withLevelInfo;
        input.nameLength = c.nameLength;
        input.versionText = loaded.versionText;
        const std::string path = dir / c.golden;
        writeFinalLevelset(input, path);

        const std::string golden = fixture(c.golden);
        EXPECT_TRUE(readBytes(path) == golden) << "differs from tests/fixtures/" << c.golden;
        EXPECT_EQ(finalLevelsetBody(input), golden.substr(0, golden.size() - 4));
        EXPECT_EQ(verifyFinalLevelset(path), 1);
        // The game stores some cells under other values; the store keeps its own.
        EXPECT_EQ(loaded.store.levelField, before.levelField);
    }

    // A negative version is written in the unit's bits.
    const LoadedFixture loaded = loadFixture("one-valid-level.LED");
    FinalLevelsetInput negative = FinalLevelsetInput::fromStore(loaded.store, 1);
    negative.versionText = " -1";
    const std::string body = finalLevelsetBody(negative);
    EXPECT_EQ(body.substr(body.size() - 2), "\xFF\xFF");
}

TEST(FinalLevelset, LimitsCheckedBeforeTheFileIsChosen) {
    const FinalLevelsetMessage tooMany8Bit{"Levelanzahl oder\rKästchenanzahl\r> 255! (8BIT)",
                                           "Warnung", FinalLevelsetMessage::Icon::Error};
    const FinalLevelsetMessage tooLarge16Bit{
        "Levelset kann nicht als   \r8 Bit-Array gespeichert\rwerden, da das max.\rbenutzte "
        "Feld > 65535\rbeträgt!",
        "Warnung", FinalLevelsetMessage::Icon::Error};

    struct Case {
        const char* what;
        int columns, maxLevels, n, width;
        bool info;
        int32_t cellInLastLevel;
        std::optional<FinalLevelsetMessage> message;
    } cases[] = {
        {"defaults", 30, 50, 1, 2, true, 0, std::nullopt},
        {"65535 in a level not written", 30, 50, 1, 2, true, 65535, std::nullopt},
        {"65536 in a level not written", 30, 50, 1, 2, true, 65536, tooLarge16Bit},
        {"65536 without level info", 30, 50, 1, 2, false, 65536, tooLarge16Bit},
        {"one byte ignores large cells", 30, 50, 1, 1, true, 65536, std::nullopt},
        {"255 columns in one byte", 255, 3, 1, 1, true, 0, std::nullopt},
        {"256 columns in one byte", 256, 3, 1, 1, true, 0, tooMany8Bit},
        {"256 columns, one byte, no info", 256, 3, 1, 1, false, 0, std::nullopt},
        {"256 columns in two bytes", 256, 3, 1, 2, true, 0, std::nullopt},
        {"256 levels in one byte", 30, 256, 256, 1, true, 0, tooMany8Bit},
        {"255 levels in one byte", 30, 256, 255, 1, true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        LevelStore store;
        store.columnCount = c.columns;
        store.rowCount = 24;
        store.resizeLevelArrays(c.maxLevels);
        store.cell(c.maxLevels, c.columns - 1, 23) = c.cellInLastLevel;
        FinalLevelsetInput input = FinalLevelsetInput::fromStore(store, c.n);
        input.unitWidth = c.width;
        input.withLevelInfo = c.info;
        EXPECT_EQ(finalLevelsetLimitMessage(input), c.message) << c.what;
    }
}

TEST(FinalLevelset, FailingLevelsAreListedAndNothingIsWritten) {
    TempFolder dir;
    LevelStore store = storeWithValidLevels(5);
    store.cell(3, 4, 23) = 0;   // no hero
    store.cell(5, 1, 23) = 300; // no goal
    EXPECT_EQ(failingLevels(store, 5), (std::vector<int>{3, 5}));
    EXPECT_EQ(failingLevels(store, 4), (std::vector<int>{3}));

    const std::string path = (dir.path / "set.LEV").string();
    TQXRTNoAccess checksum;
    const FinalLevelsetMessage message =
        saveFinalLevelset(FinalLevelsetInput::fromStore(store, 5), path, checksum);
    EXPECT_EQ(message.text,
              "The following levels aren`t corrcet: \r\n\r\n3, 5\r\n\r\nCan`t save levelset!");
    EXPECT_EQ(message.caption, "Error");
    EXPECT_EQ(message.icon, FinalLevelsetMessage::Icon::Error);
    EXPECT_TRUE(dir.names().empty());

    EXPECT_EQ(failingLevelsMessage({12}).text,
              "The following levels aren`t corrcet: \r\n\r\n12\r\n\r\nCan`t save levelset!");
}

TEST(FinalLevelset, LevelsLeftOutAfterTheLastWrittenOne) {
    LevelStore store = storeWithValidLevels(1, 60);
    store.cell(2, 7, 7) = 1;       // a background item
    store.cell(4, 0, 0) = 500;     // a foreground item only
    store.levelName(5) = "Later";  // a name only
    store.extraValue(6, 1) = 9999; // values alone do not count
    store.cell(60, 29, 23) = 1;    // the very last cell of the field
    EXPECT_EQ(levelsLeftOut(store, 1, 60), (std::vector<int>{2, 4, 5, 60}));
    EXPECT_EQ(levelsLeftOut(store, 4, 60), (std::vector<int>{5, 60}));
    EXPECT_EQ(levelsLeftOut(store, 4, 59), (std::vector<int>{5}));
    EXPECT_TRUE(levelsLeftOut(store, 60, 60).empty());
    EXPECT_TRUE(levelsLeftOut(storeWithValidLevels(3), 3, 50).empty());
}

TEST(FinalLevelset, LevelsLeftOutText) {
    const struct {
        std::vector<int> levels;
        int current;
        std::string text;
    } cases[] = {
        {{2, 3, 4},
         1,
         "Levels 2, 3 and 4 hold items but come after the current level 1, so the final "
         "levelset holds levels 1 to 1 only."},
        {{7},
         5,
         "Level 7 holds items but comes after the current level 5, so the final levelset "
         "holds levels 1 to 5 only."},
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         1,
         "Levels 2, 3, 4, 5, 6, 7, 8, 9, 10 and 11 hold items but come after the current "
         "level 1, so the final levelset holds levels 1 to 1 only."},
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 40},
         1,
         "Levels 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, \u2026 hold items but come after the current "
         "level 1, so the final levelset holds levels 1 to 1 only."},
    };
    // Every level of this store holds items and a name.
    const LevelStore full = storeWithValidLevels(60, 60);
    for (const auto& c : cases)
        EXPECT_EQ(levelsLeftOutText(full, c.levels, c.current), c.text);

    // A level with a name and no item makes the fact "items or a name", for one level and for
    // a list of which only one is so.
    LevelStore store = storeWithValidLevels(1, 60);
    store.cell(2, 7, 7) = 1;
    store.levelName(5) = "Later";
    store.cell(6, 0, 0) = 500;
    store.levelName(6) = "Both";
    const struct {
        std::vector<int> levels;
        std::string text;
    } mixed[] = {
        {{5},
         "Level 5 holds items or a name but comes after the current level 1, so the final "
         "levelset holds levels 1 to 1 only."},
        {{2, 5, 6},
         "Levels 2, 5 and 6 hold items or a name but come after the current level 1, so the "
         "final levelset holds levels 1 to 1 only."},
        {{2, 6},
         "Levels 2 and 6 hold items but come after the current level 1, so the final levelset "
         "holds levels 1 to 1 only."},
    };
    for (const auto& c : mixed)
        EXPECT_EQ(levelsLeftOutText(store, c.levels, 1), c.text);
}

TEST(FinalLevelset, ChecksumFollowsTheNameNotTheFolderOrCase) {
    TempFolder dir;
    fs::create_directory(dir.path / "other");
    const LevelStore store = storeWithValidLevels(3);
    const FinalLevelsetInput input = FinalLevelsetInput::fromStore(store, 3);
    for (const char* name : {"a.lev", "A.LEV", "other/a.lev", "b.lev"})
        writeFinalLevelset(input, (dir.path / name).string());

    const std::string a = readBytes(dir.path / "a.lev");
    ASSERT_EQ(a.size(), 1504u * 3 + 12);
    EXPECT_EQ(readBytes(dir.path / "A.LEV"), a);
    EXPECT_EQ(readBytes(dir.path / "other/a.lev"), a);
    const std::string b = readBytes(dir.path / "b.lev");
    ASSERT_EQ(b.size(), a.size());
    EXPECT_EQ(b.substr(0, b.size() - 4), a.substr(0, a.size() - 4));
    EXPECT_NE(b.substr(b.size() - 4), a.substr(a.size() - 4));

    // Writing the same levelset again gives the same bytes.
    writeFinalLevelset(input, (dir.path / "a.lev").string());
    EXPECT_EQ(readBytes(dir.path / "a.lev"), a);

    // The game's check: a copy under another name is refused, one in another folder or with
    // other letter case is not.
    EXPECT_EQ(verifyFinalLevelset((dir.path / "a.lev").string()), 1);
    fs::copy_file(dir.path / "a.lev", dir.path / "c.lev");
    EXPECT_EQ(verifyFinalLevelset((dir.path / "c.lev").string()), 99);
    fs::copy_file(dir.path / "a.lev", dir.path / "other/A.lev");
    EXPECT_EQ(verifyFinalLevelset((dir.path / "other/A.lev").string()), 1);
    EXPECT_EQ(verifyFinalLevelset((dir.path / "missing.lev").string()), 97);
}

TEST(FinalLevelset, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    const LevelStore store = storeWithValidLevels(2);
    const fs::path target = dir.path / "set.LEV";
    writeBytes(target, "the good levelset");

    // A full disk part-way through.
    const SafeSave::WriteFn diskFull = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    TQXRTNoAccess checksum;
    checksum.CalcCheck = 4711u;
    EXPECT_THROW(writeFinalLevelset(FinalLevelsetInput::fromStore(store, 2), target.string(),
                                    checksum, diskFull),
                 InOutError);
    EXPECT_EQ(readBytes(target), "the good levelset");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"set.LEV"});

    // A version that is no integer.
    FinalLevelsetInput badVersion = FinalLevelsetInput::fromStore(store, 2);
    badVersion.versionText = "1.02";
    EXPECT_THROW(writeFinalLevelset(badVersion, target.string()), ConvertError);
    EXPECT_EQ(saveFinalLevelset(badVersion, target.string(), checksum),
              (FinalLevelsetMessage{"Error while\r\nwriting levelset!", "Error!",
                                    FinalLevelsetMessage::Icon::Error}));
    EXPECT_EQ(readBytes(target), "the good levelset");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"set.LEV"});
    EXPECT_EQ(checksum.CalcCheck, 4711u);

    // A folder that does not exist.
    const std::string nowhere = (dir.path / "missing" / "set.LEV").string();
    EXPECT_EQ(saveFinalLevelset(FinalLevelsetInput::fromStore(store, 2), nowhere, checksum).text,
              "Error while\r\nwriting levelset!");
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"set.LEV"});

    // The same levelset written properly replaces the old file.
    EXPECT_EQ(saveFinalLevelset(FinalLevelsetInput::fromStore(store, 2), target.string(), checksum)
                  .caption,
              "Info!");
    EXPECT_EQ(readBytes(target).size(), 1504u * 2 + 12);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"set.LEV"});
}

TEST(FinalLevelset, InputMustMatchTheStore) {
    const LevelStore store = storeWithValidLevels(1);
    FinalLevelsetInput input = FinalLevelsetInput::fromStore(store, 51);
    EXPECT_THROW(finalLevelsetBody(input), std::invalid_argument);
    input = FinalLevelsetInput::fromStore(store, 1);
    input.columns = 31;
    EXPECT_THROW(finalLevelsetBody(input), std::invalid_argument);
    input = FinalLevelsetInput::fromStore(store, 1);
    input.unitWidth = 4;
    EXPECT_THROW(finalLevelsetLimitMessage(input), std::invalid_argument);
}

// The cells row by row as the game reads them, one cell at a time: what the writers, which
// turn the column-wise field over in tiles and write large sets from several threads, must
// give for any grid, whole tiles or not.
TEST(FinalLevelset, CellsOfAnyGridInRowOrder) {
    struct Case {
        int columns;
        int rows;
        int levels;
        int unitWidth;
    };
    const Case cases[] = {{1, 1, 3, 2},
                          {8, 8, 2, 2},
                          {13, 11, 3, 2},
                          {7, 17, 2, 2},
                          {30, 24, 5, 2},
                          {13, 11, 3, 1},
                          {100, 100, 60, 2}, // 600,000 cells: written in parts at
                                             // once
                          {37, 29, 300, 2},
                          {100, 100, 40, 1}};
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + " x " +
                     std::to_string(c.levels) + ", " + std::to_string(c.unitWidth * 8) + "-bit");
        LevelStore store = LevelStore::withGrid(c.columns, c.rows, c.levels);
        // Every value a cell takes apart, the kinds the game renumbers at their bounds, and
        // values that leave 16 bits or are negative.
        const int32_t values[] = {0,    1,    699, 700, 755,  799,   800, 999,  1000,
                                  1099, 1100, 255, 256, 4242, 65535, -1,  -700, 1799};
        uint32_t next = 1;
        for (int level = 1; level <= c.levels; ++level)
            for (int column = 0; column < c.columns; ++column)
                for (int row = 0; row < c.rows; ++row) {
                    next = next * 1664525u + 1013904223u;
                    store.cell(level, column, row) = values[(next >> 8) % std::size(values)];
                }
        FinalLevelsetInput input = FinalLevelsetInput::fromStore(store, c.levels);
        input.unitWidth = c.unitWidth;
        input.withLevelInfo = false;
        input.versionText = "102";

        std::string expected;
        const auto put = [&](int32_t value) {
            expected += static_cast<char>(value & 0xFF);
            if (c.unitWidth == 2)
                expected += static_cast<char>((value >> 8) & 0xFF);
        };
        for (int level = 1; level <= c.levels; ++level)
            for (int row = 0; row < c.rows; ++row)
                for (int column = 0; column < c.columns; ++column) {
                    const int32_t value = store.cell(level, column, row);
                    put(value >= 700 && value <= 799     ? value + 1000
                        : value >= 1000 && value <= 1099 ? value + 800
                                                         : value);
                }
        put(102);

        EXPECT_EQ(finalLevelsetBody(input), expected);
        const std::string path = (dir.path / "cells.LEV").string();
        writeFinalLevelset(input, path);
        const std::string written = readBytes(path);
        EXPECT_EQ(written.substr(0, written.size() - 4), expected);
        EXPECT_EQ(verifyFinalLevelset(path), TQXRTNoAccess::kStatusMatch);
    }
}

// The checks the tool's build makes on the way, on a set large enough that the threads that
// write the levels look at them: the same refusals as the checks asked beforehand, in the
// same order, and nothing written with one.
TEST(FinalLevelset, CheckedOnTheWayRefusesAsTheChecksBefore) {
    const auto validStore = [] {
        LevelStore store = LevelStore::withGrid(100, 100, 40); // 300,000 cells in 30 levels
        for (int level = 1; level <= 40; ++level) {
            store.extraValue(level, 10) = 1000;
            store.cell(level, 0, 99) = 300;
            store.cell(level, 1, 99) = 400;
            store.cell(level, 2, 99) = 500;
            store.cell(level, 3, 99) = 700;
            store.cell(level, 50, 50) = 1000;
        }
        return store;
    };
    struct Case {
        const char* what;
        std::function<void(LevelStore&)> edit;
        const char* folder; // where the target goes
        bool refused;
    };
    const Case cases[] = {
        {"all pass", [](LevelStore&) {}, "", false},
        {"two levels fail",
         [](LevelStore& s) {
             s.cell(7, 50, 50) = 0;
             s.cell(23, 0, 99) = 0;
         },
         "", true},
        {"a cell beyond 16 bits", [](LevelStore& s) { s.cell(12, 99, 0) = 70000; }, "", true},
        {"beyond 16 bits after the last level written",
         [](LevelStore& s) { s.cell(35, 4, 4) = 70000; }, "", true},
        {"the limit before the rules",
         [](LevelStore& s) {
             s.cell(3, 50, 50) = 0;
             s.cell(29, 7, 7) = 65536;
         },
         "", true},
        {"the rules before a folder that is missing", [](LevelStore& s) { s.cell(30, 1, 99) = 0; },
         "missing/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        writeBytes(dir.path / "set.LEV", "the levelset of before");
        LevelStore store = validStore();
        c.edit(store);
        const FinalLevelsetInput input = FinalLevelsetInput::fromStore(store, 30);

        std::optional<FinalLevelsetMessage> expected = finalLevelsetLimitMessage(input);
        if (!expected && !failingLevels(store, 30).empty())
            expected = failingLevelsMessage(failingLevels(store, 30));
        ASSERT_EQ(expected.has_value(), c.refused);
        const std::string target = (dir.path / c.folder).string() + "set.LEV";
        const std::optional<FinalLevelsetMessage> refusal =
            writeCheckedFinalLevelset(input, target, SafeSave::Links::Refuse);
        EXPECT_EQ(refusal, expected);
        if (expected) {
            EXPECT_EQ(readBytes(dir.path / "set.LEV"), "the levelset of before");
            EXPECT_EQ(dir.names(), std::vector<std::string>{"set.LEV"});
        } else {
            EXPECT_EQ(readBytes(target).substr(0, finalLevelsetBody(input).size()),
                      finalLevelsetBody(input));
            EXPECT_EQ(verifyFinalLevelset(target), TQXRTNoAccess::kStatusMatch);
        }
    }
}
