#pragma once

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tooltest {

namespace fs = std::filesystem;

// What a run of the tool did.
struct ToolRun {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the built levelset-tool with args, as a separate process whose environment lacks
// QT_QPA_PLATFORM, as on a machine without a display. Its output goes through files in
// scratch.
ToolRun runTool(const std::vector<std::string>& args, const fs::path& scratch);
// The same for another program (a copy of the tool), in the folder cwd when one is given.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& scratch, const fs::path& cwd = {});

std::string readBytes(const fs::path& path);
void writeBytes(const fs::path& path, const std::string& bytes);
// Replaces line number (1-based) of a CR LF text file.
void replaceLine(const fs::path& path, int line, const std::string& text);
// The lines of a text, split at LF.
std::vector<std::string> linesOf(const std::string& text);

// Cell values of the level items.
inline constexpr int32_t kDonut = 300, kGoal = 400, kPhoenix = 500, kQuestion = 600,
                         kOpponent = 700, kNubo = 1000;

// A small levelset of 8 x 6 cells of 20 x 16 pixels, written as a work file the way the
// editor writes one.
class ToolTest : public ::testing::Test {
protected:
    static constexpr int kColumns = 8, kRows = 6, kLevels = 3;
    static constexpr int kCellWidth = 20, kCellHeight = 16;

    void SetUp() override;
    void TearDown() override;

    // Every rule met: a donut, a goal, a phoenix, an opponent and one Nubo on a platform,
    // some platforms and a ladder.
    void makeValid(int level);
    // Saves the store as dir/name with the header's current level and the version line.
    fs::path saveWork(const std::string& name = "levels.LED", int currentLevel = 2,
                      const std::string& version = "117");
    ToolRun run(const std::vector<std::string>& args) { return runTool(args, scratch); }
    // The tool run in the folder cwd, as git runs its merge driver at the top of the work tree.
    ToolRun runIn(const fs::path& cwd, const std::vector<std::string>& args) {
        return runProgram(LEVELSET_TOOL, args, scratch, cwd);
    }
    fs::path folder(const std::string& name); // a fresh folder in dir

    fs::path dir;     // the test's temporary folder
    fs::path scratch; // where the tool's output is caught
    std::unique_ptr<brakkel::LevelStore> store;
    brakkel::WorkFileHeader header;
};

} // namespace tooltest
