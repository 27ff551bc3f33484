#pragma once

#include "files/TextLines.h"
#include "store/LevelStore.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brakkel {

// The 52 header lines of a work file (see WorkFile.h for the layout) as the readers see
// them, and the one decision every reader makes from them: the grid the file's levels are
// laid out in. A work file has no marker or count of its own; its layout follows from the
// column count, row count and number of levels on lines 12, 13 and 16.

inline constexpr int kWorkFileHeaderLines = 52;
// A copy the editor keeps (a recovery file, the last work, a replaced levelset) goes on after
// the version line with this line and a few of its own, which loads do not read.
inline constexpr std::string_view kRecoveryMarker = "[recovery]";
// The largest grid the editor's column and row controls allow; levels go up to kLevelLimit.
inline constexpr int kMaxColumns = 100;
inline constexpr int kMaxRows = 100;

// The grid and number of levels a work file is laid out in.
struct WorkFileGrid {
    int columns = 0;
    int rows = 0;
    int maxLevels = 0;
    bool operator==(const WorkFileGrid&) const = default;
};

// A header line as the file holds it.
struct WorkFileHeaderLine {
    int64_t line = 0;             // 1-based
    std::string text;             // the raw bytes (Windows-1252)
    std::optional<int32_t> value; // text as an integer, when it is one
};

struct WorkFileHeaderFields {
    WorkFileHeaderLine cellWidth;    // line 10
    WorkFileHeaderLine cellHeight;   // line 11
    WorkFileHeaderLine columnCount;  // line 12
    WorkFileHeaderLine rowCount;     // line 13
    WorkFileHeaderLine currentLevel; // line 15
    WorkFileHeaderLine maxLevels;    // line 16
    WorkFileHeaderLine nameLength;   // line 40
    // The file's last line (line 0 and empty for an empty file), or the line before the lines
    // a kept copy adds (kRecoveryMarker).
    WorkFileHeaderLine version;
    int64_t lineCount = 0; // lines before the end of the file, or before the copy's lines
};

WorkFileHeaderFields ReadWorkFileHeaderFields(const TextFile& file);

// The same in steps, for a reader that parses the file in the same pass:
// ReadWorkFileHeaderLines reads lines 1–52 from in, which stands at the file's start, and
// returns the last line it handed out; ReadWorkFileLastLine reads on to the end for the
// version line and the line count, given the last line in handed out.
std::string_view ReadWorkFileHeaderLines(LineReader& in, WorkFileHeaderFields& fields);
void ReadWorkFileLastLine(LineReader& in, std::string_view lastLine, WorkFileHeaderFields& fields);

// Why a header line cannot be used as a value within lo..hi, in the words of the messages
// that name the line: the conversion error's text when it holds no integer, "<what> <value>
// is outside <lo>..<hi>" when it holds one out of range; nothing when it can be used. what
// names the value ("column count").
std::optional<std::string> HeaderValueFault(const WorkFileHeaderLine& line, std::string_view what,
                                            int lo, int hi);

// A header line that a reader needs holds no usable value: what() is HeaderValueFault's
// text, line() the line.
class WorkFileHeaderError : public std::runtime_error {
public:
    WorkFileHeaderError(int64_t line, const std::string& fault)
        : std::runtime_error(fault), line_(line) {}
    int64_t line() const { return line_; }

private:
    int64_t line_;
};

// The value of a header line within lo..hi, or WorkFileHeaderError naming the line.
int32_t CheckedHeaderValue(const WorkFileHeaderLine& line, std::string_view what, int lo, int hi);

// Values that take the place of lines 12, 13 and 16, given by whoever reads the file (the
// command-line tool's --columns, --rows and --levels).
struct WorkFileGridOverrides {
    std::optional<int> columns;
    std::optional<int> rows;
    std::optional<int> levels;
};

// What a reader does when lines 12, 13 and 16 record no grid it can use. Each line is
// usable when it holds an integer within the editor's ranges (columns 1..kMaxColumns, rows
// 1..kMaxRows, levels 1..kLevelLimit).
struct WorkFileGridPolicy {
    // The editor's: a header whose three lines are not all usable is read, as a whole, in
    // the editor's current grid, as files always were.
    static WorkFileGridPolicy fallBackTo(WorkFileGrid editorGrid) { return {editorGrid, {}}; }
    // The tool's, which has no grid of its own: a given value takes the place of its line,
    // and the first line at fault that none replaces throws WorkFileHeaderError naming it.
    // A given number of levels is the levels to work on; the file is read with the larger
    // of it and a usable line 16, so that a header that undercounts is still read in full.
    static WorkFileGridPolicy nameFailingLine(WorkFileGridOverrides given = {}) {
        return {std::nullopt, given};
    }

    std::optional<WorkFileGrid> editorGrid; // set: fall back to it
    WorkFileGridOverrides given;            // only with nameFailingLine
};

// The grid a work file is read in.
struct ChosenWorkFileGrid {
    WorkFileGrid grid;     // maxLevels: the levels read from the file
    bool recorded = false; // all three values came from the header
    int levelsChosen = 0;  // the levels to work on: the given number, else grid.maxLevels
};

// The one decision of the header's grid, under either policy.
ChosenWorkFileGrid ChooseWorkFileGrid(const WorkFileHeaderFields& header,
                                      const WorkFileGridPolicy& policy);

// The grid that lines 12, 13 and 16 record, when all three are usable; nothing when any of
// them is not.
std::optional<WorkFileGrid> RecordedGrid(const WorkFileHeaderFields& header);

} // namespace brakkel
