#pragma once

#include "final/CheckPlaces.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What `levelset-tool check` prints, in each of its formats. Kept apart from the command
// itself, which only loads the file and checks its levels.
namespace brakkel::tool {

enum class CheckFormat { Text, Json, Github, Junit };

// "text", "json", "github" or "junit".
std::optional<CheckFormat> checkFormatNamed(std::string_view name);

struct CheckedLevel {
    int level = 0;
    std::string name; // the stored name: Windows-1252 bytes
    LevelCheckPlaces places;
};

struct CheckRun {
    std::string displayName; // the file as the command was given it
    int levels = 0;          // levels 1..levels were checked
    std::vector<CheckedLevel> results;
    bool where = false; // text: the cells under each rule that counts items
};

// How many cells of one rule the text, the annotations and the JUnit failure list; "…"
// stands for the rest. JSON lists them all.
inline constexpr std::size_t kCellsShown = 20;

// The whole output of the check in the format.
std::string checkOutput(const CheckRun& run, CheckFormat format);

// A workflow command's message and property values, escaped as the runner reads them back.
std::string githubData(std::string_view text);
std::string githubProperty(std::string_view text);

} // namespace brakkel::tool
