#pragma once

#include "compare/ThreeWayMerge.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// The three-way merge of three work files straight from their text, without reading them
// into stores. It gives what reading the three whole, mergeLevelsets and SaveWorkFile with
// ours' header lines, level count and version line give: the same conflicts and the same
// bytes. Most of a merged levelset is the same in all three files and already written as
// the editor writes it; those lines are checked and then taken from ours as they stand.
// A stretch that only one side changed is taken from that side as it stands. Only the
// lines that both sides changed, or that are written otherwise, are read as values and
// written anew.
struct WorkFileTextMerge {
    // A run of the merged file: bytes of ours' text, of theirs' text, or of `made`.
    struct Piece {
        enum class From { Ours, Theirs, Made };
        From from = From::Ours;
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    std::vector<Piece> pieces; // the whole merged file, in order
    std::string made;          // the lines written anew
    std::vector<Conflict> conflicts;
    std::vector<std::string> notes; // levels added or deleted at the end, as mergeLevelsets

    // The bytes of one piece, given ours' and theirs' text.
    std::string_view piece(const Piece& piece, std::string_view ours,
                           std::string_view theirs) const;
    // The merged file's bytes (for tests and small files).
    std::string bytes(std::string_view ours, std::string_view theirs) const;
};

// base, ours and theirs are what a reader sees of each file (TextFile::text()). Besides
// three files of one level count, it merges levels added at the end on one side and levels
// deleted at the end on one side (or alike on both), as mergeLevelsets does; the header is
// then ours' with the level count of the result (see mergedHeaderLines). Gives nothing
// when the three are not well-formed work files of one grid: a header that records no
// grid, grids that differ, a line that holds no integer where one belongs, a file that
// ends within its levels or with nothing after them; nor for other changes of the level
// count, nor where levels may have moved. The whole reading then merges them or reports
// what is wrong, as it always did.
//
// With a sink, the merged file is handed to it in order while the merge goes on, in parts
// of at least partBytes (the last may be smaller), each a WorkFileTextMerge of pieces and
// made lines of its own, without conflicts or notes; what the merge returns then holds no
// pieces. A merge that gives nothing may have handed parts over already: they are to be
// dropped.
using MergedPartSink = std::function<void(WorkFileTextMerge&& part)>;
inline constexpr std::size_t kMergedPartBytes = 4 << 20;
std::optional<WorkFileTextMerge> mergeWorkFileTexts(std::string_view base, std::string_view ours,
                                                    std::string_view theirs,
                                                    const MergedPartSink& sink = {},
                                                    std::size_t partBytes = kMergedPartBytes);

// Ours' 52 header lines made the merged file's, where the merge changed the level count
// from oursLevels to mergedLevels: line 16 records the new count, and the current level
// (line 15) is no higher than it.
void mergedHeaderLines(std::span<std::string> headerLines, int oursLevels, int mergedLevels);

} // namespace brakkel
