/*
 * Builds level stores with a known grid and checks how a level, column and row map onto the one
 * shared cell field, and what a resize clears or keeps. Further tests hold the integer syntax, the
 * German wording of conversion and file errors, and the translation between Windows-1252 and
 * UTF-8. The tests share no state: those that need a store make their own, and compare results
 * with values worked out by hand.
 */
#include "store/Ansi.h"
#include "store/Convert.h"
#include "store/Errors.h"
#include "store/LevelStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace brakkel;

namespace {
LevelStore defaultStore() {
    return LevelStore::withGrid(30, 24, 50);
}
} // namespace

TEST(LevelStore, DefaultDimensionsAndLevelLayout) {
    LevelStore store = defaultStore();
    EXPECT_EQ(store.levelField.columns(), 30);
    // The levels share one field, stacked by rows: 50 levels of 24 rows make 1200.
    EXPECT_EQ(store.levelField.height(), 1200);
    EXPECT_EQ(store.maxLevels(), 50);
    EXPECT_EQ(store.copyBuffer.columns(), 30);
    EXPECT_EQ(store.copyBuffer.height(), 24);
    EXPECT_EQ(store.undoBuffer.height(), 24);

    // Level 50 occupies rows 1176..1199 of the second index.
    EXPECT_EQ(store.levelBase(50), 1176);
    // Levels count from 1 but columns and rows from 0, so the last cell of level 50 is row (50 -
    // 1) * 24 + 23 = 1199 of the field.
    store.cell(50, 29, 23) = 7;
    EXPECT_EQ(store.levelField(29, 1199), 7);
    store.cell(50, 0, 0) = 9;
    EXPECT_EQ(store.levelField(0, 1176), 9);
    // One past the last level and one past the last column must throw, not reach into a
    // neighbouring cell.
    EXPECT_THROW(store.cell(51, 0, 0), std::out_of_range);
    EXPECT_THROW(store.cell(1, 30, 0), std::out_of_range);
}

TEST(LevelStore, CellValueHalves) {
    struct Case {
        int32_t value, kind, background;
    } cases[] = {{1008, 10, 8}, {1000, 10, 0}, {8, 0, 8}, {100, 1, 0}, {304, 3, 4}, {0, 0, 0}};
    // With a unit of 100 the quotient is the foreground and the remainder the background: 1008
    // gives 10 and 8, and 8 alone gives 0 and 8.
    for (const Case& c : cases) {
        EXPECT_EQ(foregroundKind(c.value, 100), c.kind) << c.value;
        EXPECT_EQ(backgroundPart(c.value, 100), c.background) << c.value;
    }
}

TEST(LevelStore, ResizeEmptiesEveryLevelButKeepsNamesAndValues) {
    LevelStore store = defaultStore();
    store.cell(3, 5, 5) = 301;
    store.copyBuffer(1, 1) = 4;
    store.undoBuffer(2, 2) = 5;
    store.levelName(3) = "Third";
    store.extraValue(3, 7) = 42;
    // Level 500 lies beyond the 50 levels of this store; its values can still be set and must
    // outlive the resize.
    store.extraValue(500, 12) = -1;
    store.copiedValues[0] = "2016";

    // The new width is set first, because the resize is given only the number of levels and takes
    // the columns from the store.
    store.columnCount = 31;
    store.resizeLevelArrays(60);

    EXPECT_EQ(store.levelField.columns(), 31);
    EXPECT_EQ(store.levelField.height(), 60 * 24);
    for (int32_t v : store.levelField.raw())
        ASSERT_EQ(v, 0);
    for (int32_t v : store.copyBuffer.raw())
        ASSERT_EQ(v, 0);
    for (int32_t v : store.undoBuffer.raw())
        ASSERT_EQ(v, 0);
    EXPECT_EQ(store.levelName(3), "Third");
    EXPECT_EQ(store.extraValue(3, 7), 42);
    EXPECT_EQ(store.extraValue(500, 12), -1);
    EXPECT_EQ(store.copiedValues[0], "2016");
}

TEST(Convert, IntegerSyntax) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"102", 102},
        {"-5", -5},
        {"+7", 7},
        {"   12", 12},
        {"0612", 612},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1a", std::nullopt},
        {"\t1", std::nullopt},
        {"$10", std::nullopt},
        {"1.0", std::nullopt},
    };
    // An empty optional stands for refused text. Leading spaces, a sign and leading zeros pass; a
    // trailing space, a tab or a value one past the 32-bit range does not.
    for (const Case& c : cases)
        EXPECT_EQ(parseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Convert, ErrorMessages) {
    try {
        strToInt("abc");
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' ist kein gültiger Integerwert");
    }
    try {
        ansiStrToInt("M\xFCller");
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'Müller' ist kein gültiger Integerwert");
    }
    EXPECT_STREQ(InOutError(2).what(), "Datei nicht gefunden");
    EXPECT_STREQ(InOutError(5).what(), "Dateizugriff verweigert");
    EXPECT_STREQ(InOutError(101).what(), "Zu wenig Speicherplatz");
    EXPECT_STREQ(InOutError(32).what(), "E/A-Fehler 32");
}

// System errors reach the runtime's messages by what they mean, never by their number: errno 5
// is EIO, a failing disk, not the runtime's 5 (access refused).
TEST(Errors, SystemErrorsTakeTheRuntimeMessageOfTheSameMeaningElseTheNumberAndTheSystemsText) {
    const struct {
        int err;
        int code;
        std::string message;
    } cases[] = {
        {ENOENT, 2, "Datei nicht gefunden"},
        {ENOTDIR, 3, "Ungültiger Dateiname"},
        {EMFILE, 4, "Zu viele geöffnete Dateien"},
        {EACCES, 5, "Dateizugriff verweigert"},
        {EROFS, 5, "Dateizugriff verweigert"},
        {ENOSPC, 101, "Zu wenig Speicherplatz"},
        {EDQUOT, 101, "Zu wenig Speicherplatz"},
        {EIO, 0, "E/A-Fehler 5 (Input/output error)"},
        {ESRCH, 0, "E/A-Fehler 3 (No such process)"},         // the runtime's 3
        {EINTR, 0, "E/A-Fehler 4 (Interrupted system call)"}, // the runtime's 4
        {EBUSY, 0, "E/A-Fehler 16 (Device or resource busy)"},
        {ELOOP, 0, "E/A-Fehler 40 (Too many levels of symbolic links)"},
    };
    for (const auto& c : cases) {
        const InOutError error = InOutError::fromErrno(c.err);
        EXPECT_EQ(error.code(), c.code) << c.err;
        // The errno stays readable even where code() is 0 for want of a matching runtime message.
        EXPECT_EQ(error.systemError(), c.err);
        EXPECT_EQ(error.what(), c.message) << c.err;
    }
    EXPECT_NE(std::string(InOutError::fromErrno(EIO).what()), "Dateizugriff verweigert");
}

TEST(Ansi, RoundTripsEveryByteAndReplacesWhatItCannotEncode) {
    std::string all;
    // Byte 0 is left out; the rest includes the bytes Windows-1252 leaves unassigned, which must
    // survive the round trip too.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);

    EXPECT_EQ(ansiToUtf8("M\xFCller \x80"), "Müller €");
    EXPECT_EQ(utf8ToAnsi("Müller €"), "M\xFCller \x80");
    // Characters outside the code page become "?", never byte 26.
    EXPECT_EQ(utf8ToAnsi("a\xE2\x86\x92"
                         "b\xF0\x9F\x98\x80"
                         "c"),
              "a?b?c");
    EXPECT_EQ(utf8ToAnsi("x\xFFy"), "x?y");
}

TEST(LevelStore, WithGridGivesAnEmptyLevelsetAtTheEditorsCellSizeAndUnit) {
    const LevelStore store = LevelStore::withGrid(7, 3, 4);
    EXPECT_EQ(store.levelField.columns(), 7);
    EXPECT_EQ(store.levelField.height(), 12);
    EXPECT_EQ(store.copyBuffer.height(), 3);
    EXPECT_EQ(store.cellWidth, 15);
    EXPECT_EQ(store.cellHeight, 15);
    EXPECT_EQ(store.foregroundUnit, 100);
    EXPECT_EQ(store.maxLevels(), 4);
}
