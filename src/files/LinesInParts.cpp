#include "files/LinesInParts.h"

#include "store/Parallel.h"

#include <cstring>
#include <vector>

namespace brakkel {

namespace {
// Where the line that follows the last line end before `at` starts: after that CR and an
// LF right after it; the text's start when no line ends before `at`.
std::size_t lineStartBefore(std::string_view text, std::size_t at) {
    const auto* cr = static_cast<const char*>(::memrchr(text.data(), '\r', at));
    if (cr == nullptr)
        return 0;
    std::size_t start = static_cast<std::size_t>(cr - text.data()) + 1;
    if (start < text.size() && text[start] == '\n')
        ++start;
    return start;
}
} // namespace

void readLinesInParts(LineReader& in, int64_t lines, int threads,
                      const std::function<void(LineReader&, int64_t, int64_t)>& read) {
    // Parts smaller than a thread's share, so that a thread slowed by other work on its core
    // leaves some of its share to the others.
    constexpr int kPartsPerThread = 4;
    const int parts = threads > 1 ? threads * kPartsPerThread : 1;
    const std::string_view rest = in.rest();
    if (parts <= 1 || lines < parts || rest.size() < static_cast<std::size_t>(parts)) {
        read(in, 0, lines);
        return;
    }
    const auto partCount = static_cast<std::size_t>(parts);
    std::vector<std::size_t> bounds(partCount + 1);
    for (std::size_t k = 0; k <= partCount; ++k)
        bounds[k] = rest.size() / partCount * k;
    bounds[partCount] = rest.size();

    // First each part counts its line ends; then each part knows from the counts before
    // it which line it starts in, and reads its lines of the run, on the same threads.
    std::vector<int64_t> ends(partCount);
    const auto endsBefore = [&](std::size_t k) {
        int64_t sum = 0;
        for (std::size_t i = 0; i < k; ++i)
            sum += ends[i];
        return sum;
    };
    const int64_t linesBefore = in.lineNumber();
    const char* runEnd = nullptr; // after the line end of the run's last line
    const std::vector<std::exception_ptr> failures = runInPartsTwoSteps(
        parts, threads,
        [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            ends[i] = countLineEnds(rest.substr(bounds[i], bounds[i + 1] - bounds[i]));
        },
        [&](int k) {
            if (endsBefore(partCount) < lines) // the text ends inside the run
                return;
            const auto i = static_cast<std::size_t>(k);
            const int64_t first = endsBefore(i);
            const int64_t count = std::min(first + ends[i], lines) - first;
            if (count <= 0)
                return;
            LineReader part(rest.substr(lineStartBefore(rest, bounds[i])), linesBefore + first);
            read(part, first, count);
            if (first + count == lines)
                runEnd = part.rest().data();
        });
    rethrowFirst(failures);
    if (endsBefore(partCount) < lines) {
        read(in, 0, lines);
        return;
    }
    in.continueAfter(LineReader(rest.substr(static_cast<std::size_t>(runEnd - rest.data())),
                                linesBefore + lines));
}

} // namespace brakkel
