#pragma once

#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brakkel {

// A work file loaded by a program that has no grid of its own to fall back to (the
// command-line tool): read with the grid its header records, under the header reader's
// nameFailingLine policy, or with values given in place of lines 12, 13 and 16. Every
// failure names the file as given and, for a line of it, the line.

// A file that cannot be loaded: "name: message", or "name:line: message" for a line of it.
class FileLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The conversion error's message with the line it quotes escaped (store/Escape.h): a
// damaged line may hold anything.
std::string shownConvertError(const ConvertError& error);

// A work file read with the geometry its own header records.
struct LoadedWorkFile {
    std::string displayName; // the path as given, UTF-8, for messages
    WorkFileHeaderFields header;
    // Lines 1..52 as they stand (Windows-1252, no line ends; empty past the file's end), for
    // writing the file again with its own header.
    std::vector<std::string> headerLines;
    std::unique_ptr<LevelStore> store; // levels 1..levelsRead, unit 100 as the editor has it
    int levelsRead = 0;
    // The levels a command works on by default: the number given, or every level read.
    int levelsChosen = 0;

    // "name:line: " for messages about a line of this file.
    std::string at(int64_t line) const;
    // A header value that must be an integer within lo..hi; FileLoadError naming the line
    // otherwise. what names the value in the message ("column count"); overrideOption, when
    // given, names the option that can take the line's place.
    int headerValue(const WorkFileHeaderLine& line, const char* what, int lo, int hi,
                    const char* overrideOption = nullptr) const;
    // The file's last line, the version of the final levelset, in UTF-8; FileLoadError naming
    // the line when it holds no integer.
    std::string versionText() const;
};

// A work file being read as loadWorkFile reads it: the file in memory, its header taken
// and the geometry to read its levels with checked; the levels are left to the caller, who
// reads them from the lines after the header, into a store or straight into something else.
class WorkFileReading {
public:
    // Reads the file and its header with the values given; a failure is a FileLoadError
    // naming displayName and, for a line of the file, the line number. A header line at
    // fault that a given value could replace names the tool's option for it ("--columns").
    // With throughLevel, only the header and the lines of levels 1..throughLevel (every
    // level's values and names, the cells of those levels) are read. how as TextFile::read
    // takes it, for a reading of the whole file.
    WorkFileReading(const std::string& path, const std::string& displayName,
                    const WorkFileGridOverrides& overrides, int throughLevel = 0,
                    FileReading how = FileReading::Copied);
    // The reader points into the file this one holds.
    WorkFileReading(const WorkFileReading&) = delete;
    WorkFileReading& operator=(const WorkFileReading&) = delete;

    // Everything but the store.
    LoadedWorkFile loaded;
    int columns = 0;
    int rows = 0;

    // read(lines) with the lines after the header, levelsRead levels of columns x rows;
    // a LineConvertError becomes a FileLoadError naming the file and the line.
    template <typename Read> decltype(auto) readLevels(const Read& read) {
        try {
            return read(lines_);
        } catch (const LineConvertError& error) {
            throw FileLoadError(loaded.at(error.line()) + shownConvertError(error));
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
// the values given. Every failure is a FileLoadError naming displayName and, for a line of
// the file, the line number.
// With throughLevel, only the levels up to it are read (see WorkFileReading), for a
// reader of one level of a large file: the store holds the cells of levels
// 1..min(throughLevel, levelsRead), and neither the rest of the file nor its version line
// is read or checked.
// cellsRead, when given, hears of the cells as they are read (see ParseWorkFileInto); not
// with throughLevel.
LoadedWorkFile loadWorkFile(const std::string& path, const std::string& displayName,
                            const WorkFileGridOverrides& overrides, int throughLevel = 0,
                            FileReading how = FileReading::Copied,
                            const CellLinesRead& cellsRead = {});

} // namespace brakkel
