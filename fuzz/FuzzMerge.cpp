// The three-way merge from the text of three work files, on a work file and two edited
// copies of it: whenever it merges, the whole reading (three stores, mergeLevelsets, then
// SaveWorkFile with ours' header lines and version line) reads all three and gives the
// same conflicts and the same bytes.
//
// Input: two control bytes, the numbers of edits on ours' and theirs' side (0..7 each),
// then per edit four bytes of line number and one byte of what it writes; the rest is base.

#include "FuzzSupport.h"
#include "compare/WorkFileMerge.h"
#include "files/WorkFile.h"

#include <array>

using namespace brakkel;

namespace {

// What an edit writes in place of a line's text; the last one replaces the line end.
constexpr std::array<std::string_view, 15> kTexts = {
    "0", "7",    "304",  "+5",         " 5",          "05",         "-0",  "-12",
    "",  "Name", "A\nB", "2147483647", "-2147483648", "2147483648", "\x1a"};

// Line n (1-based, counted over the reader's text) rewritten: its text replaced, or its CR
// LF line end made a bare CR.
std::string edited(std::string text, const fuzz::PlainLines& lines, uint32_t n, uint8_t what) {
    if (lines.count() == 0)
        return text;
    const std::string_view line = lines[1 + static_cast<int64_t>(n % lines.count())];
    const auto start = static_cast<std::size_t>(line.data() - lines[1].data());
    if (what % (kTexts.size() + 1) == kTexts.size()) {
        const std::size_t end = start + line.size();
        if (text.compare(end, 2, "\r\n") == 0)
            text.erase(end + 1, 1);
        return text;
    }
    return text.replace(start, line.size(), kTexts[what % (kTexts.size() + 1)]);
}

struct Whole {
    LevelStore store;
    std::vector<std::string> header;
    std::string version;
};

bool readWhole(const std::string& bytes, Whole& whole) {
    const TextFile file = TextFile::fromBytes(bytes);
    LineReader head(file);
    for (int i = 0; i < kWorkFileHeaderLines; ++i)
        whole.header.emplace_back(head.next());
    whole.version = ReadWorkFileHeaderFields(file).version.text;
    try {
        ParsedWorkFile parsed = ParseWorkFileAsRecorded(file, {1, 1, 1});
        if (!parsed.gridRecorded)
            return false;
        ApplyWorkFile(whole.store, std::move(parsed.content));
    } catch (const LineConvertError&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const int oursEdits = input.byte() % 8;
    const int theirsEdits = input.byte() % 8;
    std::array<std::pair<uint32_t, uint8_t>, 14> edits{};
    for (int i = 0; i < oursEdits + theirsEdits; ++i) {
        edits[static_cast<std::size_t>(i)].first = input.u32();
        edits[static_cast<std::size_t>(i)].second = input.byte();
    }
    const std::string base(input.rest());
    const fuzz::PlainLines lines(base);
    // Kept small: a run of a large grid says nothing more.
    if (lines.count() > 2000)
        return 0;
    std::string ours = base, theirs = base;
    for (int i = 0; i < oursEdits + theirsEdits; ++i) {
        std::string& side = i < oursEdits ? ours : theirs;
        side = edited(side, fuzz::PlainLines(side), edits[static_cast<std::size_t>(i)].first,
                      edits[static_cast<std::size_t>(i)].second);
    }

    const auto text = [](const std::string& bytes) { return TextFile::fromBytes(bytes); };
    const TextFile b = text(base), o = text(ours), t = text(theirs);
    const std::optional<WorkFileTextMerge> merged =
        mergeWorkFileTexts(b.text(), o.text(), t.text());
    if (!merged)
        return 0;

    Whole wb, wo, wt;
    FUZZ_CHECK(readWhole(base, wb) && readWhole(ours, wo) && readWhole(theirs, wt));
    std::vector<Conflict> conflicts;
    try {
        conflicts = mergeLevelsets(wb.store, wo.store, wt.store);
    } catch (const MergeRefused&) {
        FUZZ_CHECK(!"the whole reading refuses what the text merged");
    }
    FUZZ_CHECK(conflicts.size() == merged->conflicts.size());
    for (std::size_t i = 0; i < conflicts.size(); ++i)
        FUZZ_CHECK(conflictLine(conflicts[i]) == conflictLine(merged->conflicts[i]));

    std::string saved;
    const SafeSave::WriteFn capture = [&saved](int, const void* bytes, std::size_t count) {
        saved.append(static_cast<const char*>(bytes), count);
        return static_cast<ssize_t>(count);
    };
    SaveWorkFile(fuzz::scratchFolder() + "/merged.LED", wo.header, wo.store, wo.store.maxLevels(),
                 wo.version, capture);
    FUZZ_CHECK(merged->bytes(o.text(), t.text()) == saved);
    return 0;
}
