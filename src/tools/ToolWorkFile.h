#pragma once

#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brakkel::tool {

// Ends the program with its message on standard error and exit status 2: a usage error, or
// a file that cannot be read or written. The message already names the file (and the line).
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The conversion error's message with the line it quotes escaped (store/Escape.h): a
// damaged line may hold anything.
std::string shownConvertError(const ConvertError& error);

// Values given on the command line in place of the work file's header lines.
struct GeometryOverrides {
    std::optional<int> columns; // line 12
    std::optional<int> rows;    // line 13
    std::optional<int> levels;  // line 16; also the levels a command works on
};

// A work file read with the geometry its own header records, as the editor reads it. Where
// the editor falls back to its current settings for a header that records no grid, a tool
// has no settings of its own: it says which line is wrong instead.
struct LoadedWorkFile {
    std::string displayName; // the path as given, UTF-8, for messages
    WorkFileHeaderFields header;
    // Lines 1..52 as they stand (Windows-1252, no line ends; empty past the file's end), for
    // writing the file again with its own header.
    std::vector<std::string> headerLines;
    std::unique_ptr<LevelStore> store; // levels 1..levelsRead, unit 100 as the editor has it
    int levelsRead = 0;
    // The levels a command works on by default: --levels, or every level read.
    int levelsChosen = 0;

    // "name:line: " for messages about a line of this file.
    std::string at(int64_t line) const;
    // A header value that must be an integer within lo..hi; ToolError naming the line
    // otherwise. what names the value in the message ("column count").
    int headerValue(const WorkFileHeaderLine& line, const char* what, int lo, int hi,
                    const char* overrideOption = nullptr) const;
    // The file's last line, the version of the final levelset, in UTF-8; ToolError naming
    // the line when it holds no integer.
    std::string versionText() const;
};

// A work file being read as loadWorkFile reads it: the file in memory, its header taken
// and the geometry to read its levels with checked; the levels are left to the caller, who
// reads them from the lines after the header, into a store or straight into something else.
class WorkFileReading {
public:
    // Reads the file and its header with the overrides; a failure is a ToolError naming
    // displayName and, for a line of the file, the line number.
    WorkFileReading(const std::string& path, const std::string& displayName,
                    const GeometryOverrides& overrides);
    // The reader points into the file this one holds.
    WorkFileReading(const WorkFileReading&) = delete;
    WorkFileReading& operator=(const WorkFileReading&) = delete;

    // Everything but the store.
    LoadedWorkFile loaded;
    int columns = 0;
    int rows = 0;

    // read(lines) with the lines after the header, levelsRead levels of columns x rows;
    // a LineConvertError becomes a ToolError naming the file and the line.
    template <typename Read> decltype(auto) readLevels(const Read& read) {
        try {
            return read(lines_);
        } catch (const LineConvertError& error) {
            throw ToolError(loaded.at(error.line()) + shownConvertError(error));
        }
    }
    // After the levels, with the line that followed them: reads on to the last line, the
    // version the header's fields keep.
    void readLastLine(std::string_view lineAfterLevels);

private:
    TextFile file_;
    LineReader lines_;
};

// Reads the work file at path (bytes for the file system) with the header's geometry and
// the overrides. Every failure is a ToolError naming displayName and, for a line of the
// file, the line number.
LoadedWorkFile loadWorkFile(const std::string& path, const std::string& displayName,
                            const GeometryOverrides& overrides);

// Reads the single level file (.SLV) at path into a store of one level on the grid the
// file records, at the editor's default cell size (the file records none). Every failure is
// a ToolError naming displayName and the line.
std::unique_ptr<LevelStore> loadSingleLevelFile(const std::string& path,
                                                const std::string& displayName);

} // namespace brakkel::tool
