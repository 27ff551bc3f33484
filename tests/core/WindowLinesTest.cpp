#include "compare/WindowLines.h"

#include <gtest/gtest.h>

using namespace brakkel;

namespace {

// Nine header lines and a level's worth of other lines; the window lines are 3 to 9.
std::string header(const std::string& windows, const std::string& end = "\r\n") {
    // The argument windows must bring seven lines with their own ends; end is applied to the other
    // lines only.
    return "back.stp" + end + end + windows + "15" + end + "15" + end + "8" + end;
}

} // namespace

TEST(WindowLines, NormalizeSetsLines3To9AndKeepsEveryOtherByte) {
    const std::string normal = "466\r\n385\r\n5\r\n0\r\n390\r\n0\r\n161\r\n";
    // Lines end at CR, with a following LF taken along. A further LF belongs to the next line's
    // content and is replaced with it.
    const struct {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"as the editor writes it", header("465\r\n400\r\n0\r\n-8\r\n420\r\n10\r\n200\r\n"),
         header(normal)},
        {"already normal", header(normal), header(normal)},
        {"bare CR line ends stay bare", header("1\r2\r3\r4\r5\r6\r7\r", "\r"),
         header("466\r385\r5\r0\r390\r0\r161\r", "\r")},
        {"a line that is no number, a line feed inside a line",
         header("x\r\n\n2\r\n\r\n4\r\n5\r\n6\r\n7\r\n"), header(normal)},
        {"a file that ends within line 9 stays as it is",
         "a\r\nb\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", "a\r\nb\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"},
        {"a byte 26 before line 9 ends the text: as it is",
         "a\r\nb\r\n1\r\n\x1a"
         "2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
         "a\r\nb\r\n1\r\n\x1a"
         "2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"},
        {"bytes after a byte 26 later on are kept",
         header("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n") + "\x1ajunk\r\n",
         header(normal) + "\x1ajunk\r\n"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(normalizeWindowLines(c.in), c.out);
    }
}

TEST(WindowLines, TellsFilesThatDifferOnlyInTheWindowLines) {
    const std::string a = header("465\r\n400\r\n0\r\n-8\r\n420\r\n10\r\n200\r\n") + "1\r\n";
    const std::string moved = header("465\r\n400\r\n40\r\n-8\r\n460\r\n10\r\n200\r\n") + "1\r\n";
    EXPECT_TRUE(onlyWindowLinesDiffer(a, moved));
    EXPECT_FALSE(onlyWindowLinesDiffer(a, a)) << "no difference at all";
    EXPECT_FALSE(onlyWindowLinesDiffer(a, header("465\r\n400\r\n40\r\n-8\r\n460\r\n10\r\n200\r\n") +
                                              "2\r\n"));
    EXPECT_FALSE(onlyWindowLinesDiffer(a, "back.stp\r\n"));

    EXPECT_EQ(windowLinesText(a), "canvas 465 x 400 at -8, 0; editor at 10, 420, 200 high");
    // A line that is no number shows as a question mark, so its control bytes do not reach the
    // text.
    EXPECT_EQ(windowLinesText(header("\x1b[2J\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n")),
              "canvas ? x 1 at 3, 2; editor at 5, 4, 6 high");
    EXPECT_EQ(windowLinesText("back.stp\r\n"), std::nullopt);
}
