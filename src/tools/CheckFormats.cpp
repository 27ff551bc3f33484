/*
 * Turns the results of a level check into plain text, JSON, workflow annotations or JUnit XML.
 * checkOutput picks the renderer, which walks the levels in their given order and returns one
 * finished string; printing is left to the caller. The renderers keep no state and share small
 * helpers for the failing levels, the closing line and the shortened cell lists. JSON, annotations
 * and XML each have their own escaping, applied to a value as it is put in, so a value must be
 * escaped once and for the right format.
 */
#include "tools/CheckFormats.h"

#include "store/Escape.h"

#include <cstdio>

namespace brakkel::tool {

namespace {

// Spelled as UTF-8 bytes, so the output does not depend on the encoding the compiler assumes for
// the source.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // "…"

std::string levelNameText(const CheckedLevel& level) {
    // The stored bytes are not UTF-8, and jsonString passes bytes from 0x80 up unchanged, so the
    // name has to be converted before it gets there.
    return escapeAnsiText(level.name);
}

// A stable name of each rule for programs that read the JSON.
std::string_view ruleId(LevelRule rule) {
    // There is no default branch, so a compiler that warns about unhandled enumerators points out
    // a new rule without an id. Such a value would come out as "unknown".
    switch (rule) {
    case LevelRule::NoDonut:
        return "no-donut";
    case LevelRule::NoGoal:
        return "no-goal";
    case LevelRule::TooManyGoals:
        return "too-many-goals";
    case LevelRule::NoPhoenix:
        return "no-phoenix";
    case LevelRule::TooManyPhoenixes:
        return "too-many-phoenixes";
    case LevelRule::NoOpponent:
        return "no-opponent";
    case LevelRule::TooManyOpponents:
        return "too-many-opponents";
    case LevelRule::FewerPlacesThanRandomDonuts:
        return "fewer-places-than-random-donuts";
    case LevelRule::NotOneNubo:
        return "not-one-nubo";
    }
    return "unknown";
}

// Gives level numbers, not indices into the results, in the order of the results. The closing
// line, the JSON list and the JUnit failure count all rest on it, so they agree on what fails.
std::vector<int> failingLevels(const CheckRun& run) {
    std::vector<int> failing;
    for (const CheckedLevel& level : run.results)
        if (!level.places.passes())
            failing.push_back(level.level);
    return failing;
}

// The last line of the text: the levels that fail, or that all are ok.
std::string closingLine(const CheckRun& run, const std::string& file) {
    const std::vector<int> failing = failingLevels(run);
    std::string line = file + ": ";
    if (failing.empty())
        return line + "levels 1.." + std::to_string(run.levels) + " are ok\n";
    // With levels 3 and 7 failing out of 12 this gives "2 of levels 1..12 fail: 3, 7".
    line +=
        std::to_string(failing.size()) + " of levels 1.." + std::to_string(run.levels) + " fail: ";
    for (std::size_t i = 0; i < failing.size(); ++i)
        line += (i ? ", " : "") + std::to_string(failing[i]);
    return line + '\n';
}

// The rule's cells, at most kCellsShown of them, one "column C, row R" each, then "…".
std::vector<std::string> shownCells(const FailedRule& failed) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < failed.cells.size() && i < kCellsShown; ++i)
        cells.push_back(cellPlaceText(failed.cells[i]));
    // Exactly 20 cells are listed without the mark; 21 cells give 20 places and the mark, so the
    // result has at most kCellsShown + 1 entries.
    if (failed.cells.size() > kCellsShown)
        cells.emplace_back(kEllipsis);
    return cells;
}

// The editor's report of a failing level with LF line ends, each rule's cells under it
// when asked for.
std::string reportText(const LevelCheckPlaces& places, bool where) {
    std::string text = "The following errors occured:\n";
    for (const FailedRule& failed : places.failed) {
        text += levelRuleLine(failed.rule);
        text += '\n';
        // A rule without cells adds no lines here, even when cells are asked for.
        if (where)
            for (const std::string& cell : shownCells(failed))
                text += "   " + cell + '\n';
    }
    return text;
}

std::string textOutput(const CheckRun& run) {
    std::string out;
    for (const CheckedLevel& level : run.results) {
        if (level.places.passes())
            continue;
        // The report already ends its last line, so the extra line end leaves a blank line between
        // levels.
        out += "Level " + std::to_string(level.level) + ":\n" +
               reportText(level.places, run.where) + '\n';
    }
    return out + closingLine(run, run.displayName);
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        // char may be signed: without the cast, the bytes of a multi-byte character would be
        // negative, pass the test for below 0x20 and be escaped one by one.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string jsonOutput(const CheckRun& run) {
    std::string out = "{\"file\": " + jsonString(run.displayName) +
                      ", \"levels\": " + std::to_string(run.levels) + ", \"failing\": [";
    const std::vector<int> failing = failingLevels(run);
    for (std::size_t i = 0; i < failing.size(); ++i)
        out += (i ? ", " : "") + std::to_string(failing[i]);
    out += "], \"results\": [";
    for (std::size_t i = 0; i < run.results.size(); ++i) {
        const CheckedLevel& level = run.results[i];
        // The comma goes before each entry but the first, as JSON allows none after the last.
        out += i ? ",\n" : "\n";
        out += "  {\"level\": " + std::to_string(level.level) +
               ", \"name\": " + jsonString(levelNameText(level)) +
               ", \"ok\": " + (level.places.passes() ? "true" : "false") + ", \"failed\": [";
        for (std::size_t r = 0; r < level.places.failed.size(); ++r) {
            const FailedRule& failed = level.places.failed[r];
            out += r ? ",\n" : "\n";
            out += "    {\"id\": " + jsonString(ruleId(failed.rule)) +
                   ", \"rule\": " + jsonString(levelRuleText(failed.rule)) + ", \"cells\": [";
            for (std::size_t c = 0; c < failed.cells.size(); ++c)
                out += (c ? ", " : "") + std::string("{\"column\": ") +
                       std::to_string(failed.cells[c].column) +
                       ", \"row\": " + std::to_string(failed.cells[c].row) + "}";
            out += "]}";
        }
        // A level without failed rules closes its empty list on the same line; otherwise the
        // brackets go on a line of their own.
        out += level.places.failed.empty() ? "]}" : "\n  ]}";
    }
    out += run.results.empty() ? "]}\n" : "\n]}\n";
    return out;
}

std::string githubOutput(const CheckRun& run) {
    std::string out;
    // Escaped once for all annotations; it must not go through githubProperty again, which would
    // turn its % signs into %25.
    const std::string file = githubProperty(run.displayName);
    for (const CheckedLevel& level : run.results) {
        for (const FailedRule& failed : level.places.failed) {
            std::string message(levelRuleText(failed.rule));
            const std::vector<std::string> cells = shownCells(failed);
            // Cells are parted by semicolons because a place has a comma of its own, "column C,
            // row R". They are listed whether or not run.where is set.
            for (std::size_t i = 0; i < cells.size(); ++i)
                message += (i ? "; " : " Cells: ") + cells[i];
            // A property ends at a comma or at the double colon, so file and title need the
            // stricter escaping; the message comes last and needs only githubData.
            out += "::error file=" + file +
                   ",title=" + githubProperty("level " + std::to_string(level.level)) +
                   "::" + githubData(message) + '\n';
        }
    }
    return out + closingLine(run, run.displayName);
}

std::string xmlText(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        // One pass over the input, so the & of an inserted entity is not escaped again. With both
        // quotes covered, the result fits attributes as well as element text.
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string junitOutput(const CheckRun& run) {
    const std::string file = xmlText(run.displayName);
    // There is a single suite, so the same counts serve the outer and the inner element.
    const std::string counts = " tests=\"" + std::to_string(run.results.size()) + "\" failures=\"" +
                               std::to_string(failingLevels(run).size()) + "\"";
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<testsuites name=\"levelset-tool check\"" +
                      counts + ">\n  <testsuite name=\"" + file + "\"" + counts + ">\n";
    for (const CheckedLevel& level : run.results) {
        out += "    <testcase classname=\"" + file + "\" name=\"level " +
               std::to_string(level.level) + "\"";
        if (level.places.passes()) {
            out += "/>\n";
            continue;
        }
        std::string message;
        for (const FailedRule& failed : level.places.failed)
            message += (message.empty() ? "" : " ") + std::string(levelRuleText(failed.rule));
        // The attribute holds the rules in one line, the element text the full report. The cells
        // are always asked for here, independent of run.where.
        out += ">\n      <failure type=\"level rules\" message=\"" + xmlText(message) + "\">" +
               xmlText(reportText(level.places, true)) + "</failure>\n    </testcase>\n";
    }
    return out + "  </testsuite>\n</testsuites>\n";
}

} // namespace

std::optional<CheckFormat> checkFormatNamed(std::string_view name) {
    // The match is exact, capitals included: "JSON" names no format.
    if (name == "text")
        return CheckFormat::Text;
    if (name == "json")
        return CheckFormat::Json;
    if (name == "github")
        return CheckFormat::Github;
    if (name == "junit")
        return CheckFormat::Junit;
    return std::nullopt;
}

std::string githubData(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The percent sign has to be escaped too, or a literal "%0A" in the text would be read
        // back as a line end. "50%" becomes "50%25".
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string githubProperty(std::string_view text) {
    std::string out;
    // githubData runs first: in the other order the % of "%3A" would be escaped again, to "%253A".
    // "a:b,c" becomes "a%3Ab%2Cc".
    for (const char c : githubData(text)) {
        if (c == ':')
            out += "%3A";
        else if (c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

std::string checkOutput(const CheckRun& run, CheckFormat format) {
    switch (format) {
    case CheckFormat::Text:
        return textOutput(run);
    case CheckFormat::Json:
        return jsonOutput(run);
    case CheckFormat::Github:
        return githubOutput(run);
    case CheckFormat::Junit:
        return junitOutput(run);
    }
    // Reached only by a value outside the enumerators, which is printed as text.
    return textOutput(run);
}

} // namespace brakkel::tool
