// The three-way merge from the text of three work files, on a work file and two edited
// copies of it: whenever it merges, the whole reading (three stores, mergeLevelsets, then
// SaveWorkFile with ours' header lines and version line) reads all three and gives the
// same conflicts and the same bytes.
//
// Input: two control bytes, one per side: in its low three bits the number of that side's
// edits (0..7), in the next two whether the side first adds a level at the end (a copy of
// the last one; 1) or deletes its last level (2); then per edit four bytes of line number
// and one byte of what it writes; the rest is base.

#include "FuzzSupport.h"
#include "compare/WorkFileMerge.h"
#include "files/WorkFile.h"
#include "files/WorkFileHeader.h"

#include <array>
#include <optional>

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

// The text with its last level copied to the end (change 1) or taken out (change 2), and
// line 16 counting the levels anew; as it stands when its header records no grid or its
// levels do not all end before its last line.
std::string resized(const std::string& text, int change) {
    if (change != 1 && change != 2)
        return text;
    const std::optional<WorkFileGrid> grid =
        RecordedGrid(ReadWorkFileHeaderFields(TextFile::fromBytes(text)));
    if (!grid || (change == 1 && grid->maxLevels >= kLevelLimit) ||
        (change == 2 && grid->maxLevels < 2))
        return text;
    const int64_t levels = grid->maxLevels, cells = int64_t{grid->rows} * grid->columns;
    const fuzz::PlainLines lines(text);
    const int64_t valuesEnd = kWorkFileHeaderLines + kValueCount * levels;
    const int64_t namesEnd = valuesEnd + levels;
    const int64_t cellsEnd = namesEnd + levels * cells;
    if (lines.count() <= cellsEnd)
        return text;
    const auto start = [&](int64_t n) {
        return static_cast<std::size_t>(lines[n].data() - text.data());
    };
    // The last level's lines first..last: copied after last, or taken out.
    std::string out = text;
    const auto alter = [&](int64_t first, int64_t last) {
        if (change == 2) {
            out.erase(start(first), start(last + 1) - start(first));
            return;
        }
        std::string copy;
        for (int64_t n = first; n <= last; ++n)
            copy += std::string(lines[n]) + "\r\n";
        out.insert(start(last + 1), copy);
    };
    alter(cellsEnd - cells + 1, cellsEnd);
    alter(namesEnd, namesEnd);
    alter(valuesEnd - kValueCount + 1, valuesEnd);
    out.replace(start(16), lines[16].size(), std::to_string(change == 1 ? levels + 1 : levels - 1));
    return out;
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
    const uint8_t oursControl = input.byte(), theirsControl = input.byte();
    const int oursEdits = oursControl % 8, theirsEdits = theirsControl % 8;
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
    std::string ours = resized(base, (oursControl >> 3) % 4);
    std::string theirs = resized(base, (theirsControl >> 3) % 4);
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
    std::vector<std::string> notes;
    const int oursLevels = wo.store.maxLevels();
    try {
        conflicts = mergeLevelsets(wb.store, wo.store, wt.store, &notes);
    } catch (const MergeRefused&) {
        FUZZ_CHECK(!"the whole reading refuses what the text merged");
    }
    FUZZ_CHECK(conflicts.size() == merged->conflicts.size());
    for (std::size_t i = 0; i < conflicts.size(); ++i)
        FUZZ_CHECK(conflictLine(conflicts[i]) == conflictLine(merged->conflicts[i]));
    FUZZ_CHECK(notes == merged->notes);
    mergedHeaderLines(wo.header, oursLevels, wo.store.maxLevels());

    std::string saved;
    const SafeSave::WriteFn capture = [&saved](int, const void* bytes, std::size_t count) {
        saved.append(static_cast<const char*>(bytes), count);
        return static_cast<ssize_t>(count);
    };
    SaveWorkFile(fuzz::scratchFolder() + "/merged.LED", wo.header, wo.store, wo.store.maxLevels(),
                 wo.version, capture);
    FUZZ_CHECK(merged->bytes(o.text(), t.text()) == saved);

    // Handed over in parts while it goes on, the merge gives the same bytes and conflicts.
    std::string inParts;
    const std::optional<WorkFileTextMerge> streamed = mergeWorkFileTexts(
        b.text(), o.text(), t.text(),
        [&](WorkFileTextMerge&& part) { inParts += part.bytes(o.text(), t.text()); },
        1 + (oursControl ^ theirsControl) % 97);
    FUZZ_CHECK(streamed && streamed->pieces.empty() && inParts == saved &&
               streamed->conflicts.size() == merged->conflicts.size());
    return 0;
}
