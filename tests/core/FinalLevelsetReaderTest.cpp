// A shipped final levelset read back: everything it carries comes back as the store held it.
#include "final/FinalLevelsetReader.h"
#include "FileTestSupport.h"
#include "final/FinalLevelset.h"
#include "store/Ansi.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {

// A levelset of three levels on a 7 x 5 grid, with an opponent on a ladder, Nubo, a name
// cut by the name length and one of its full length.
LevelStore sample() {
    LevelStore store = LevelStore::withGrid(7, 5, 3);
    for (int level = 1; level <= 3; ++level) {
        for (int k = 1; k <= kValueCount; ++k)
            store.extraValue(level, k) = 100 * level + k;
        store.cell(level, 0, 4) = 300;
        store.cell(level, 1, 4) = 400;
        store.cell(level, 2, 4) = 500;
        store.cell(level, 3, 4) = 704;  // an opponent on a ladder
        store.cell(level, 6, 0) = 1000; // Nubo
        store.cell(level, 5, 2) = level;
    }
    store.levelName(1) = "Wald";
    store.levelName(2) = utf8ToAnsi("Grüne Höhle am Bach");
    store.levelName(3) = "";
    return store;
}

} // namespace

TEST(FinalLevelsetReader, GivesBackEverythingItCarriesInBothWidths) {
    TempFolder dir;
    const LevelStore original = sample();
    for (const int width : {2, 1}) {
        SCOPED_TRACE(width);
        FinalLevelsetInput input = FinalLevelsetInput::fromStore(original, 3);
        input.unitWidth = width;
        input.nameLength = 12;
        input.versionText = "217";
        const std::string path = dir / (width == 2 ? "Wald.LEV" : "Wald.L08");
        writeFinalLevelset(input, path);

        const ReadBackLevelset back = readFinalLevelset(path);
        EXPECT_EQ(back.unitWidth, width);
        EXPECT_EQ(back.columns, 7);
        EXPECT_EQ(back.rows, 5);
        EXPECT_EQ(back.levelCount, 3);
        EXPECT_EQ(back.nameLength, 12);
        EXPECT_EQ(back.version, 217);
        EXPECT_TRUE(back.checksumMatches);
        EXPECT_EQ(back.store.levelName(1), "Wald");
        // Cut after 12 characters; its last one, a blank, reads as padding.
        EXPECT_EQ(back.store.levelName(2), utf8ToAnsi("Grüne Höhle"));
        EXPECT_EQ(back.store.levelName(3), "");
        for (int level = 1; level <= 3; ++level) {
            for (int k = 1; k <= kValueCount; ++k)
                EXPECT_EQ(back.store.extraValue(level, k),
                          width == 2 ? original.extraValue(level, k)
                                     : original.extraValue(level, k) % 256);
            // One-byte units keep the low byte of the code written (an opponent 1704, Nubo
            // 1800), which is no item code any more.
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 7; ++column) {
                    int32_t written = original.cell(level, column, row);
                    written += written / 100 == 7 ? 1000 : written / 100 == 10 ? 800 : 0;
                    EXPECT_EQ(back.store.cell(level, column, row),
                              width == 2 ? original.cell(level, column, row) : written % 256)
                        << level << " " << column << " " << row;
                }
        }
    }
}

// Written again from what was read, the file is the same byte for byte.
TEST(FinalLevelsetReader, WrittenAgainGivesTheSameFile) {
    TempFolder dir;
    const std::string first = dir / "Berg.LEV";
    writeFinalLevelset(FinalLevelsetInput::fromStore(sample(), 3), first);
    const ReadBackLevelset back = readFinalLevelset(first);
    FinalLevelsetInput again = FinalLevelsetInput::fromStore(back.store, back.levelCount);
    again.nameLength = back.nameLength;
    again.versionText = std::to_string(back.version);
    const std::string second = dir / "other/Berg.LEV";
    fs::create_directory(dir / "other");
    writeFinalLevelset(again, second);
    EXPECT_EQ(readBytes(second), readBytes(first));
}

TEST(FinalLevelsetReader, RenamedDamagedAndForeignFiles) {
    TempFolder dir;
    const std::string path = dir / "Wald.LEV";
    writeFinalLevelset(FinalLevelsetInput::fromStore(sample(), 3), path);
    const std::string bytes = readBytes(path);

    // Renamed: read, but the checksum no longer matches.
    writeBytes(dir / "Berg.LEV", bytes);
    EXPECT_FALSE(readFinalLevelset(dir / "Berg.LEV").checksumMatches);
    // A changed cell: read, the checksum does not match.
    std::string changed = bytes;
    changed[changed.size() - 10] ^= 1;
    writeBytes(dir / "Wald.LEV", changed);
    EXPECT_FALSE(readFinalLevelset(dir / "Wald.LEV").checksumMatches);

    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"empty", ""},
        {"cut short", bytes.substr(0, bytes.size() - 7)},
        {"a byte more", bytes + "x"},
        {"no grid", std::string(6, '\0') + bytes.substr(6)},
        {"a work file", "\r\n\r\n465\r\n400\r\n0\r\n"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        writeBytes(dir / "x.LEV", b.bytes);
        EXPECT_THROW(readFinalLevelset(dir / "x.LEV"), EditorError);
    }
    EXPECT_THROW(readFinalLevelset(dir / "missing.LEV"), InOutError);
}

TEST(FinalLevelsetReader, AnUnpackedHeaderTakesTheFilesGridAndTheEditorsDefaults) {
    ReadBackLevelset back;
    back.columns = 7;
    back.rows = 5;
    back.levelCount = 3;
    back.nameLength = 12;
    const WorkFileHeader header = unpackedWorkFileHeader(back);
    EXPECT_EQ(header.columnCount, 7);
    EXPECT_EQ(header.rowCount, 5);
    EXPECT_EQ(header.currentLevel, 3);
    EXPECT_EQ(header.maxLevels, 3);
    EXPECT_EQ(header.nameLength, 12);
    EXPECT_EQ(header.cellWidth, 15);
    EXPECT_EQ(header.transparency, 10);
    EXPECT_TRUE(header.checkBoxes[20]); // the final levelset ends at the current level
    EXPECT_EQ(header.valueCaptions[1], "4");
    const std::vector<int> defaults = unpackedDefaultLines();
    for (const int carried : {12, 13, 14, 15, 16, 17, 40})
        EXPECT_EQ(std::count(defaults.begin(), defaults.end(), carried), 0) << carried;
    EXPECT_EQ(defaults.size(), 52u - 7u);
}
