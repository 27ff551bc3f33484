#include "files/WorkFileHeader.h"

#include "store/Escape.h"

#include "store/Errors.h"

#include <algorithm>

namespace brakkel {

namespace {
struct WantedLine {
    int line;
    WorkFileHeaderLine WorkFileHeaderFields::*field;
};
constexpr WantedLine kWantedLines[] = {
    {10, &WorkFileHeaderFields::cellWidth},    {11, &WorkFileHeaderFields::cellHeight},
    {12, &WorkFileHeaderFields::columnCount},  {13, &WorkFileHeaderFields::rowCount},
    {15, &WorkFileHeaderFields::currentLevel}, {16, &WorkFileHeaderFields::maxLevels},
    {40, &WorkFileHeaderFields::nameLength},
};

void fill(WorkFileHeaderLine& field, int64_t line, std::string_view text) {
    field.line = line;
    field.text = text;
    field.value = parseInt(text);
}
} // namespace

std::string_view ReadWorkFileHeaderLines(LineReader& in, WorkFileHeaderFields& fields) {
    // Lines past the end read as empty, as they do for the editor.
    for (const WantedLine& w : kWantedLines)
        fill(fields.*w.field, w.line, {});
    std::string_view text;
    while (!in.atEnd() && in.lineNumber() < kWorkFileHeaderLines) {
        text = in.next();
        for (const WantedLine& w : kWantedLines)
            if (w.line == in.lineNumber())
                fill(fields.*w.field, w.line, text);
    }
    return text;
}

void ReadWorkFileLastLine(LineReader& in, std::string_view lastLine, WorkFileHeaderFields& fields) {
    // The lines a kept copy adds after the version line are no part of the levelset.
    const auto readOn = [&](LineReader& lines) {
        while (!lines.atEnd()) {
            const std::string_view line = lines.next();
            if (line == kRecoveryMarker)
                return lines.lineNumber() - 1;
            lastLine = line;
        }
        return lines.lineNumber();
    };
    if (in.passedEnd()) {
        // The reader counted lines the file does not hold (a file cut short): count again.
        LineReader again(in.text());
        lastLine = {};
        fields.lineCount = readOn(again);
    } else {
        fields.lineCount = readOn(in);
    }
    fill(fields.version, fields.lineCount, lastLine);
}

WorkFileHeaderFields ReadWorkFileHeaderFields(const TextFile& file) {
    WorkFileHeaderFields fields;
    LineReader in(file);
    std::string_view last = ReadWorkFileHeaderLines(in, fields);
    // The levels of a grid the header records are passed unread, as a load passes them: a
    // level named like a kept copy's first line is a name.
    if (const std::optional<WorkFileGrid> grid = RecordedGrid(fields);
        grid && in.lineNumber() == kWorkFileHeaderLines && !in.passedEnd()) {
        in.skip(int64_t{kValueCount + 1} * grid->maxLevels +
                int64_t{grid->maxLevels} * grid->rows * grid->columns);
        last = in.next();
    }
    ReadWorkFileLastLine(in, last, fields);
    return fields;
}

std::optional<std::string> HeaderValueFault(const WorkFileHeaderLine& line, std::string_view what,
                                            int lo, int hi) {
    if (!line.value)
        // The line quoted escaped (store/Escape.h): it may hold anything.
        return ConvertError(escapeAnsiText(line.text)).what();
    if (*line.value < lo || *line.value > hi)
        return std::string(what) + " " + std::to_string(*line.value) + " is outside " +
               std::to_string(lo) + ".." + std::to_string(hi);
    return std::nullopt;
}

int32_t CheckedHeaderValue(const WorkFileHeaderLine& line, std::string_view what, int lo, int hi) {
    if (std::optional<std::string> fault = HeaderValueFault(line, what, lo, hi))
        throw WorkFileHeaderError(line.line, *fault);
    return *line.value;
}

namespace {
// The three lines that lay the file out, with the values the editor's grid can have.
struct GridLine {
    WorkFileHeaderLine WorkFileHeaderFields::*field;
    const char* what;
    int hi;
    std::optional<int> WorkFileGridOverrides::*given;
};
constexpr GridLine kColumns{&WorkFileHeaderFields::columnCount, "column count", kMaxColumns,
                            &WorkFileGridOverrides::columns};
constexpr GridLine kRows{&WorkFileHeaderFields::rowCount, "row count", kMaxRows,
                         &WorkFileGridOverrides::rows};
constexpr GridLine kLevels{&WorkFileHeaderFields::maxLevels, "number of levels", kLevelLimit,
                           &WorkFileGridOverrides::levels};

std::optional<int32_t> usable(const WorkFileHeaderFields& header, const GridLine& grid) {
    const WorkFileHeaderLine& line = header.*grid.field;
    if (HeaderValueFault(line, grid.what, 1, grid.hi))
        return std::nullopt;
    return line.value;
}

// The given value, else the line's; WorkFileHeaderError when the line is at fault.
int givenOrChecked(const WorkFileHeaderFields& header, const WorkFileGridOverrides& given,
                   const GridLine& grid) {
    if (const std::optional<int>& value = given.*grid.given)
        return *value;
    return CheckedHeaderValue(header.*grid.field, grid.what, 1, grid.hi);
}
} // namespace

ChosenWorkFileGrid ChooseWorkFileGrid(const WorkFileHeaderFields& header,
                                      const WorkFileGridPolicy& policy) {
    const std::optional<int32_t> columns = usable(header, kColumns);
    const std::optional<int32_t> rows = usable(header, kRows);
    const std::optional<int32_t> levels = usable(header, kLevels);
    ChosenWorkFileGrid chosen;
    if (policy.editorGrid) {
        chosen.recorded = columns && rows && levels;
        chosen.grid = chosen.recorded ? WorkFileGrid{*columns, *rows, *levels} : *policy.editorGrid;
        chosen.levelsChosen = chosen.grid.maxLevels;
        return chosen;
    }

    const WorkFileGridOverrides& given = policy.given;
    // Line by line in the file's order, so that the first line at fault is the one named.
    chosen.grid.columns = givenOrChecked(header, given, kColumns);
    chosen.grid.rows = givenOrChecked(header, given, kRows);
    if (given.levels) {
        chosen.levelsChosen = *given.levels;
        chosen.grid.maxLevels = levels ? std::max(*levels, *given.levels) : *given.levels;
    } else {
        chosen.grid.maxLevels = givenOrChecked(header, given, kLevels);
        chosen.levelsChosen = chosen.grid.maxLevels;
    }
    chosen.recorded = !given.columns && !given.rows && !given.levels;
    return chosen;
}

std::optional<WorkFileGrid> RecordedGrid(const WorkFileHeaderFields& header) {
    const ChosenWorkFileGrid chosen =
        ChooseWorkFileGrid(header, WorkFileGridPolicy::fallBackTo({}));
    if (!chosen.recorded)
        return std::nullopt;
    return chosen.grid;
}

} // namespace brakkel
