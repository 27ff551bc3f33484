// The line reader against the plain reading rules: the fast integer path of nextInt must
// give what next() followed by the plain conversion gives, line by line, with the same
// line numbers and the same place of failure; and the search for where a line starts
// must find the end of the same line.

#include "FuzzSupport.h"
#include "files/TextLines.h"
#include "store/Ansi.h"
#include "store/Convert.h"

using namespace brakkel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    // Which calls the reader sees: a bit per step, 1 nextInt, 0 next; a few skips.
    const uint32_t pattern = input.u32();
    const uint8_t skipAt = input.byte();
    const std::string_view bytes = input.rest();

    const TextFile file = TextFile::fromBytes(bytes);
    FUZZ_CHECK(file.bytes() == bytes);
    FUZZ_CHECK(file.text() == bytes.substr(0, bytes.find('\x1a')));

    const fuzz::PlainLines plain(bytes);
    LineReader fast(file);
    LineReader slow(file);
    // Every line, then a few past the end, where each line is empty.
    const int64_t steps = plain.count() + 3;
    bool messageChecked = false;
    int failuresLeft = 3;
    for (int64_t step = 0; step < steps; ++step) {
        const int64_t lineNo = fast.lineNumber() + 1;
        FUZZ_CHECK(slow.lineNumber() == fast.lineNumber());
        FUZZ_CHECK(fast.atEnd() == (lineNo > plain.count()));

        if (step == skipAt % 32 && skipAt >= 128) {
            const int64_t count = skipAt % 5;
            fast.skip(count);
            for (int64_t i = 0; i < count; ++i)
                slow.next();
            FUZZ_CHECK(fast.lineNumber() == slow.lineNumber());
            continue;
        }

        const std::string_view expected = plain[lineNo];
        const std::string_view line = slow.next();
        FUZZ_CHECK(line == expected);
        FUZZ_CHECK(slow.lineNumber() == lineNo);
        // A view into the text, never a copy, while there is text.
        if (!line.empty())
            FUZZ_CHECK(line.data() >= file.text().data() &&
                       line.data() + line.size() <= file.text().data() + file.text().size());

        int32_t plainValue = 0;
        const bool isInt = fuzz::plainInt(expected, plainValue);
        const auto parsed = parseInt(expected);
        FUZZ_CHECK(parsed.has_value() == isInt);
        if (isInt)
            FUZZ_CHECK(*parsed == plainValue);

        // A failing nextInt throws and converts the line for its message, which costs more
        // than the rest of a run; a few of them an input are enough.
        if (((pattern >> (step % 32)) & 1u) && (isInt || failuresLeft-- > 0)) {
            try {
                const int32_t value = fast.nextInt();
                FUZZ_CHECK(isInt);
                FUZZ_CHECK(value == plainValue);
            } catch (const LineConvertError& error) {
                FUZZ_CHECK(!isInt);
                FUZZ_CHECK(error.line() == lineNo);
                // The message shows the line's text, taken from Windows-1252 (checked
                // once an input: the conversion is dear).
                if (!messageChecked) {
                    FUZZ_CHECK(error.text() == ansiToUtf8(expected));
                    messageChecked = true;
                }
            }
        } else {
            FUZZ_CHECK(fast.next() == expected);
        }
        FUZZ_CHECK(fast.lineNumber() == lineNo);
    }
    FUZZ_CHECK(fast.atEnd() && slow.atEnd());

    // Where a line starts, as the split of a large read finds it, against counting CR
    // bytes one at a time (for the first lines and every sixteenth after them).
    const std::string_view text = file.text();
    int64_t crs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            continue;
        ++crs;
        if (crs <= 40 || crs % 16 == 0) {
            const std::size_t start = i + 1 + (i + 1 < text.size() && text[i + 1] == '\n');
            FUZZ_CHECK(afterLines(text, crs) == text.data() + start);
        }
    }
    FUZZ_CHECK(afterLines(text, crs + 1) == nullptr);
    return 0;
}
