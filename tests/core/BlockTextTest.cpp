/*
 * Pins down the text form in which a block of cells goes to the clipboard, in both directions. The
 * first test fixes the exact text and the variations the reader accepts, the second the size
 * bound, and the third the wording of each refusal. The messages are compared whole, so a change
 * of wording in the reader has to be made here as well.
 */
#include "editing/BlockText.h"
#include "store/Errors.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brakkel;

TEST(BlockText, WritesTheDocumentedFormatAndReadsItBack) {
    // Three columns by two rows with the cells stored row by row, so the first text row is 1 0 4.
    // The value 65535 is the highest the reader accepts.
    const CellBlock block{3, 2, {1, 0, 4, 300, 65535, 1008}};
    const std::string text = WriteBlockText(block);
    EXPECT_EQ(text, "Brakkel cell block 1\n3 2\n1 0 4\n300 65535 1008\n");
    EXPECT_EQ(ReadBlockText(text), block);
    // CR LF line ends, several blanks, no last line end and blank lines after it are read too.
    EXPECT_EQ(ReadBlockText("Brakkel cell block 1\r\n3  2\r\n1 0\t4\r\n 300 65535 1008\r\n\r\n"),
              block);
    EXPECT_EQ(ReadBlockText("Brakkel cell block 1\n1 1\n65535"), (CellBlock{1, 1, {65535}}));
    // Any value is written as it stands; reading it back is what refuses it.
    EXPECT_EQ(WriteBlockText(CellBlock{2, 1, {std::numeric_limits<int32_t>::min(), -7}}),
              "Brakkel cell block 1\n2 1\n-2147483648 -7\n");
}

// The largest block there is, written with CR LF line ends, is exactly as long as the bound;
// a byte more is refused by its size before any of it is read.
TEST(BlockText, TextLongerThanTheLargestBlockIsRefusedByItsSize) {
    // Every cell has five digits, the longest a legal value can be, and both dimensions are at
    // their limit of 100.
    CellBlock largest{100, 100, std::vector<int32_t>(100 * 100, 65535)};
    std::string text = WriteBlockText(largest);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The sum is 22 bytes for the first line, 9 for "100 100", and 601 for each of the 100 rows
    // (500 digits, 99 blanks, CR LF): 22 + 9 + 60100 = 60131.
    ASSERT_EQ(crlf.size(), kBlockTextMaxBytes);
    EXPECT_EQ(ReadBlockText(crlf), largest);

    // One blank line at the end would be accepted in a shorter text, so only the size can be the
    // reason for refusing this one. The second text, 10 MiB of line feeds, has no valid first
    // line, yet the size is what must be reported.
    const std::string tooLong = crlf + "\n";
    const std::string lineFeeds(10 * 1024 * 1024, '\n');
    for (const std::string* t : {&tooLong, &lineFeeds}) {
        try {
            ReadBlockText(*t);
            ADD_FAILURE() << "accepted " << t->size() << " bytes";
        } catch (const EditorError& error) {
            EXPECT_EQ(error.what(), "The clipboard holds " + std::to_string(t->size()) +
                                        " bytes; a block of cells takes at most 60131");
        }
    }
}

TEST(BlockText, DamagedTextIsRejectedNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "The clipboard holds no block of cells"},
        {"hello world", "The clipboard holds no block of cells"},
        {"Brakkel cell block\n1 1\n0\n", "The clipboard holds no block of cells"},
        {"Brakkel cell blocks 1\n1 1\n0\n", "The clipboard holds no block of cells"},
        {"Brakkel cell block 2\n1 1\n0\n",
         "The block of cells on the clipboard has version 2; this editor reads version 1"},
        {"Brakkel cell block 1\n", "Line 2 of the block of cells on the clipboard must give its "
                                   "columns and rows, 1 to 100 each"},
        {"Brakkel cell block 1\n0 1\n\n", "Line 2 of the block of cells on the clipboard must "
                                          "give its columns and rows, 1 to 100 each"},
        {"Brakkel cell block 1\n101 1\n0\n", "Line 2 of the block of cells on the clipboard "
                                             "must give its columns and rows, 1 to 100 each"},
        {"Brakkel cell block 1\n2 1 1\n0 0\n", "Line 2 of the block of cells on the clipboard "
                                               "must give its columns and rows, 1 to 100 each"},
        {"Brakkel cell block 1\n2 2\n1 2\n3\n",
         "Line 4 of the block of cells on the clipboard must hold 2 whole numbers"},
        {"Brakkel cell block 1\n2 2\n1 2 3\n3 4\n",
         "Line 3 of the block of cells on the clipboard must hold 2 whole numbers"},
        {"Brakkel cell block 1\n2 1\n1 x\n",
         "Line 3 of the block of cells on the clipboard must hold 2 whole numbers"},
        {"Brakkel cell block 1\n2 1\n1 +2\n",
         "Line 3 of the block of cells on the clipboard must hold 2 whole numbers"},
        {"Brakkel cell block 1\n1 1\n2147483648\n",
         "Line 3 of the block of cells on the clipboard must hold 1 whole number"},
        {"Brakkel cell block 1\n1 3\n1\n2\n",
         "The block of cells on the clipboard ends after line 4; its 3 rows need 5 lines"},
        {"Brakkel cell block 1\n1 1\n1\n2\n",
         "Line 4 of the block of cells on the clipboard lies beyond its 1 row"},
        // Values no final levelset holds: the first one is named by line and column.
        {"Brakkel cell block 1\n3 2\n1 0 4\n300 2147483647 65536\n",
         "Line 4, column 2 of the block of cells on the clipboard holds 2147483647, which no "
         "final levelset can hold: its cells go from 0 to 65535"},
        {"Brakkel cell block 1\n2 1\n65536 0\n",
         "Line 3, column 1 of the block of cells on the clipboard holds 65536, which no final "
         "levelset can hold: its cells go from 0 to 65535"},
        {"Brakkel cell block 1\n3 1\n0  1\t-1\n",
         "Line 3, column 3 of the block of cells on the clipboard holds -1, which no final "
         "levelset can hold: its cells go from 0 to 65535"},
    };
    for (const Case& c : cases) {
        try {
            ReadBlockText(c.text);
            // ADD_FAILURE records the failure and goes on, so one wrongly accepted text does not
            // hide the results of the cases after it.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EditorError& error) {
            // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
            // addresses.
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}
