#include "files/TextLines.h"
#include "FileTestSupport.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {
// The lines a reader hands out until the text ends, then two more past the end.
std::vector<std::string> linesOf(std::string_view bytes) {
    const TextFile file = TextFile::fromBytes(bytes);
    LineReader in(file);
    std::vector<std::string> lines;
    while (!in.atEnd())
        lines.emplace_back(in.next());
    // The bar parts the lines read before atEnd() turned true from the two reads past the end.
    lines.emplace_back("|");
    lines.emplace_back(in.next());
    lines.emplace_back(in.next());
    return lines;
}

using Lines = std::vector<std::string>;
} // namespace

TEST(LineReader, FollowsTheReadingRules) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b", "|", "", ""}},
        {"a\rb\r", {"a", "b", "|", "", ""}},       // CR alone ends a line
        {"a\r\r\nb", {"a", "", "b", "|", "", ""}}, // the LF belongs to the second CR only
        {"a\nb\r\nc", {"a\nb", "c", "|", "", ""}}, // a lone LF is part of the line
        {"a\nb\nc\n", {"a\nb\nc\n", "|", "", ""}}, // LF-only file: one line
        {"\n\r\n", {"\n", "|", "", ""}},           // LF before CR is text
        {"a\r\n\r\n", {"a", "", "|", "", ""}},     // an empty last line
        {"a\r\n\x1A"
         "b\r\n",
         {"a", "|", "", ""}},                     // byte 26 ends the file
        {"ab\x1A\r\nc\r\n", {"ab", "|", "", ""}}, // also inside a line
        {"\x1A"
         "a\r\n",
         {"|", "", ""}},
        {"", {"|", "", ""}},
        {std::string("a\0b\r\n", 5), {std::string("a\0b", 3), "|", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(linesOf(std::string_view()), (Lines{"|", "", ""})); // no storage behind it
}

TEST(LineReader, ReadsLongLinesWholeAndCountsLines) {
    const std::string longLine(3'000'000, 'x');
    const TextFile file = TextFile::fromBytes("1\r\n" + longLine + "\r\n2");
    LineReader in(file);
    EXPECT_EQ(in.lineNumber(), 0);
    EXPECT_EQ(in.next(), "1");
    EXPECT_EQ(in.next(), longLine);
    EXPECT_EQ(in.lineNumber(), 2);
    EXPECT_EQ(in.next(), "2");
    EXPECT_TRUE(in.atEnd());
    // Three lines are read by now, so the count becomes 3 + 1,000,000,000.
    in.skip(1'000'000'000); // past the end every line is empty: counted, not read
    EXPECT_EQ(in.lineNumber(), 1'000'000'003);
}

// nextInt takes a short cut for plain digits; it must agree with parseInt everywhere.
TEST(LineReader, NextIntAcceptsExactlyTheIntegerSyntax) {
    // Nine digits always fit into 32 bits but ten may not, so the list has values on both sides of
    // that step and of both ends of the range.
    const std::string lines[] = {"0",
                                 "7",
                                 "007",
                                 "123456789",
                                 "999999999",
                                 "1000000000",
                                 "2147483647",
                                 "2147483648",
                                 "-2147483648",
                                 "-2147483649",
                                 "99999999999",
                                 "+7",
                                 "-7",
                                 " 7",
                                 "  -12",
                                 "7 ",
                                 "7a",
                                 "a7",
                                 "",
                                 " ",
                                 "-",
                                 "+",
                                 "1 2",
                                 "12\n",
                                 "\t5",
                                 "0x10",
                                 "1e3",
                                 "0000000000012"};
    for (const std::string& line : lines) {
        for (const char* ending : {"\r\n", "\r", ""}) {
            // Without a line end the line runs to the end of the file.
            const bool ended = *ending != '\0';
            // The 5 shows where reading goes on after the line. Without a line end it is left out,
            // as it would join the number: 7 would become 75.
            const TextFile file = TextFile::fromBytes(line + ending + (ended ? "5\r\n" : ""));
            LineReader in(file);
            const auto expected = parseInt(line);
            if (expected) {
                EXPECT_EQ(in.nextInt(), *expected) << line;
            } else {
                try {
                    in.nextInt();
                    ADD_FAILURE() << "accepted " << testing::PrintToString(line);
                } catch (const LineConvertError& e) {
                    EXPECT_EQ(e.line(), 1);
                    EXPECT_EQ(e.text(), line);
                    EXPECT_EQ(std::string(e.what()),
                              "'" + line + "' ist kein gültiger Integerwert");
                }
            }
            // The line counts as read whether it converted or threw.
            EXPECT_EQ(in.lineNumber(), 1) << line;
            // The line end is consumed either way.
            if (ended) {
                EXPECT_EQ(in.nextInt(), 5) << line;
            } else {
                EXPECT_TRUE(in.atEnd()) << line;
            }
        }
    }
}

namespace {
// What nextInt makes of every line of a text: the values up to the first line that fails,
// then that line's number and text.
struct IntLines {
    std::vector<int32_t> values;
    int64_t failedLine = 0;
    std::string failedText;
    int64_t lineAfter = 0;
};

IntLines oneByOne(std::string_view text, int lines) {
    LineReader in(text);
    IntLines read;
    try {
        for (int i = 0; i < lines; ++i)
            read.values.push_back(in.nextInt());
    } catch (const LineConvertError& e) {
        read.failedLine = e.line();
        read.failedText = e.text();
    }
    read.lineAfter = in.lineNumber();
    return read;
}

IntLines inRows(std::string_view text, int lines, int row) {
    LineReader in(text);
    IntLines read;
    std::vector<int32_t> cells(static_cast<std::size_t>(row));
    try {
        for (int done = 0; done < lines; done += row) {
            const int count = std::min(row, lines - done);
            in.nextInts(cells.data(), 1, count);
            read.values.insert(read.values.end(), cells.begin(), cells.begin() + count);
        }
    } catch (const LineConvertError& e) {
        read.failedLine = e.line();
        read.failedText = e.text();
    }
    read.lineAfter = in.lineNumber();
    return read;
}
} // namespace

// nextInts reads plain cell lines a block of bytes at a time and leaves any other line to
// nextInt: each line of the syntax table, at every place in a block, among short and long
// digit runs, and near the end of the text (with and without a last line end), must read
// as nextInt reads it, and fail at the same line.
TEST(LineReader, NextIntsReadsWhatNextIntReads) {
    const std::string odd[] = {"12345678", "123456789", "99999999999", "0000000000012",
                               "-7",       " 7",        "7 ",          "",
                               "1\n2",     "\n",        "7a",          "\xFC"};
    const std::string plain[] = {"3", "45", "1000", "87654321"};
    for (const std::string& line : odd) {
        for (int before = 0; before < 80; ++before) {
            for (const char* end : {"\r\n", "\r", ""}) {
                std::string text;
                for (int i = 0; i < before; ++i)
                    text += plain[static_cast<std::size_t>(i * 7 % 4)] + "\r\n";
                text += line + end;
                int lines = before + 1;
                if (*end != '\0' && before % 2 == 0) { // more plain lines after it
                    for (int i = 0; i < 30; ++i)
                        text += plain[static_cast<std::size_t>(i % 4)] + "\r\n";
                    lines += 30;
                }
                const IntLines expected = oneByOne(text, lines);
                for (int row : {1, 7, 100}) {
                    const IntLines read = inRows(text, lines, row);
                    const std::string where = testing::PrintToString(line) + " after " +
                                              std::to_string(before) + " lines, rows of " +
                                              std::to_string(row);
                    EXPECT_EQ(read.failedLine, expected.failedLine) << where;
                    EXPECT_EQ(read.failedText, expected.failedText) << where;
                    if (expected.failedLine == 0) {
                        EXPECT_EQ(read.values, expected.values) << where;
                        EXPECT_EQ(read.lineAfter, expected.lineAfter) << where;
                    }
                }
            }
        }
    }
}

TEST(LineReader, ConversionErrorShowsWindows1252LineAsUtf8) {
    const TextFile file = TextFile::fromBytes("1\r\nM\xFCller\r\n");
    LineReader in(file);
    in.nextInt();
    try {
        in.nextInt();
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'Müller' ist kein gültiger Integerwert");
        // The error is caught by its base type; the cast throws, and so fails the test, if it is
        // not the kind that carries a line number. The bad line is the second.
        EXPECT_EQ(dynamic_cast<const LineConvertError&>(e).line(), 2);
    }
}

TEST(TextFile, ReadsTheWholeFileAndMapsOpenErrors) {
    TempFolder folder;
    // bytes() keeps the whole file, while text() stops before byte 26. The literal is split as the
    // a of "after" would count as a hex digit.
    const std::string bytes = "a\r\n\x1A"
                              "after";
    writeBytes(folder / "x.LED", bytes);
    const TextFile file = TextFile::read(folder / "x.LED");
    EXPECT_EQ(file.bytes(), bytes);
    EXPECT_EQ(file.text(), "a\r\n");

    writeBytes(folder / "empty.LED", "");
    EXPECT_EQ(TextFile::read(folder / "empty.LED").bytes(), "");

    struct Case {
        std::string path;
        int code;
        std::string message;
    } cases[] = {
        {folder / "missing.LED", 2, "Datei nicht gefunden"},
        {folder / "nofolder/x.LED", 3, "Ungültiger Dateiname"},
        {folder / "x.LED/inner", 3, "Ungültiger Dateiname"}, // a file in place of a folder
        {folder.path.string(), 5, "Dateizugriff verweigert"},
        {"", 2, "Datei nicht gefunden"},
    };
    for (const Case& c : cases) {
        try {
            TextFile::read(c.path);
            ADD_FAILURE() << c.path;
        } catch (const InOutError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path;
            EXPECT_EQ(std::string(e.what()), c.message) << c.path;
        }
    }
}

TEST(LineWriter, WritesCrLfLinesThroughLargeBlocks) {
    TempFolder folder;
    const std::string huge(5'000'000, 'y'); // larger than the writer's block
    {
        SafeSave save(folder / "out.txt");
        LineWriter out(save);
        out.integer(0);
        out.integer(-2147483647 - 1);
        out.integer(2147483647);
        out.boolean(true);
        out.boolean(false);
        out.text("");
        out.text(std::string_view()); // no storage behind it at all
        out.text(huge);
        out.text("M\xFCller");
        // These short lines come to 2,445,000 bytes: 1000 numbers have 2890 digits and 2000 bytes
        // of line ends, 500 times over.
        for (int i = 0; i < 500'000; ++i)
            out.integer(i % 1000);
        // The writer gathers lines in a block, so it must be finished before the save is
        // committed.
        out.finish();
        save.commit();
    }
    std::string expected =
        crlfLines({"0", "-2147483648", "2147483647", "TRUE", "FALSE", "", "", huge, "M\xFCller"});
    for (int i = 0; i < 500'000; ++i)
        expected += std::to_string(i % 1000) + "\r\n";
    // A plain comparison in EXPECT_TRUE keeps a failure from printing megabytes of text.
    EXPECT_TRUE(readBytes(folder / "out.txt") == expected);
}

TEST(LineReader, AfterLinesFindsWhereALineStarts) {
    // The count-th CR, byte by byte, and an LF right after it.
    auto plainly = [](const std::string& text, int64_t count) -> const char* {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\r' && --count == 0)
                return text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '\n');
        return nullptr;
    };
    // Random texts of CR, LF and other bytes over many 64-byte blocks and 1 KiB strides,
    // some with long lines.
    std::mt19937 random(7);
    const char bytes[] = {'\r', '\n', 'x', '0', '\r', 'y', '\x8D', '\x0C'};
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 3000, 'a');
        const unsigned sparse = round % 3 == 0 ? 40 : 1;
        for (char& ch : text)
            if (random() % sparse == 0)
                ch = bytes[random() % 8];
        for (int64_t count = 1; count < 1600; count += 1 + static_cast<int64_t>(random() % 9))
            EXPECT_EQ(afterLines(text, count), plainly(text, count)) << round << " " << count;
    }
    const std::string endsInCr = std::string(63, 'a') + "\r";
    EXPECT_EQ(afterLines(endsInCr, 1), endsInCr.data() + 64);
    EXPECT_EQ(afterLines(endsInCr, 2), nullptr);
    EXPECT_EQ(afterLines("", 1), nullptr);
}
