#include "compare/WorkFileText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

using namespace brakkel::worktext;

namespace {

// A line as the editor writes an integer: the shortest decimal, then CR LF.
bool writtenAsTheEditorWrites(std::string_view line) {
    if (line.size() < 3 || !line.ends_with("\r\n"))
        return false;
    const std::string_view digits = line.substr(0, line.size() - 2);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() &&
           std::to_string(value) == digits && digits.size() <= (value < 0 ? 10u : 9u);
}

// The lines of text read one at a time, as the definition says.
WrittenLines oneLineAtATime(std::string_view text, int64_t maxLines) {
    WrittenLines written;
    while (written.lines < maxLines) {
        const std::size_t lf = text.find('\n', written.bytes);
        if (lf == std::string_view::npos ||
            !writtenAsTheEditorWrites(text.substr(written.bytes, lf + 1 - written.bytes)))
            break;
        written.bytes = lf + 1;
        ++written.lines;
    }
    return written;
}

} // namespace

// Lines that stop the run, at every place of a 64-byte block and at the end of the text,
// among plain cell lines of every length: where the run stops and how many lines it
// counted is what reading them one at a time gives.
TEST(WorkFileText, WrittenIntegersStopAtTheFirstLineWrittenOtherwiseWherever) {
    const std::vector<std::string> stoppers = {"0",
                                               "5",
                                               "-7",
                                               "-123456789",
                                               "999999999",
                                               "100000000", // written so: no stop
                                               "1234567890",
                                               "-1234567890",
                                               "-0",
                                               "05",
                                               "00",
                                               "007",
                                               "", // written otherwise
                                               "+5",
                                               " 5",
                                               "5 ",
                                               "1\n",
                                               "\r",
                                               "-",
                                               "--5",
                                               "5-",
                                               "12a4",
                                               "\x80"
                                               "1",
                                               "1\r\r"};
    const std::vector<std::string> plain = {"0", "7", "12", "301", "1001", "20015", "123456789"};
    std::mt19937 random(7);
    for (const std::string& stopper : stoppers) {
        for (int before = 0; before < 90; ++before) {
            std::string text;
            for (int i = 0; i < before; ++i)
                text += plain[random() % plain.size()] + "\r\n";
            // Lines cut at the end of the text are not counted.
            for (const bool cut : {false, true}) {
                std::string whole = text + stopper + (cut ? "" : "\r\n");
                for (int i = 0; !cut && i < 40; ++i)
                    whole += plain[random() % plain.size()] + "\r\n";
                for (const int64_t maxLines : {int64_t{1} << 40, int64_t{before}, int64_t{3}}) {
                    const WrittenLines fast =
                        asWrittenIntegers(whole.data(), whole.size(), maxLines);
                    const WrittenLines expected = oneLineAtATime(whole, maxLines);
                    ASSERT_EQ(fast.bytes, expected.bytes)
                        << "line '" << stopper << "' after " << before << " lines, cut " << cut
                        << ", at most " << maxLines;
                    ASSERT_EQ(fast.lines, expected.lines);
                }
            }
        }
    }
}

// A long run of plain lines is read to its end, also when only part of the text is given.
TEST(WorkFileText, WrittenIntegersReadALongRunToItsEnd) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += std::to_string(i * 7919 % 100003) + "\r\n";
    const WrittenLines all = asWrittenIntegers(text.data(), text.size(), INT64_MAX);
    EXPECT_EQ(all.bytes, text.size());
    EXPECT_EQ(all.lines, 10000);
    for (const std::size_t size : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                   std::size_t{65}, text.size() / 2, text.size() - 1}) {
        const WrittenLines part = asWrittenIntegers(text.data(), size, INT64_MAX);
        const WrittenLines expected =
            oneLineAtATime(std::string_view(text).substr(0, size), INT64_MAX);
        EXPECT_EQ(part.bytes, expected.bytes) << size;
        EXPECT_EQ(part.lines, expected.lines) << size;
    }
}
