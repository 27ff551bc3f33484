/*
 * Starts a program as a child process, hands back its exit status and output, and sets up the
 * temporary levelset that the tests feed to it. SetUp makes the folder, the store and the header,
 * and the other fixture methods rely on all three. A test then fills levels with makeValid, writes
 * them to disk with saveWork and passes the resulting path to a run. The child's output lands in
 * files in the scratch folder, which are read back once it has ended.
 */
#include "ToolFixture.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tooltest {

using namespace brakkel;

ToolRun runTool(const std::vector<std::string>& args, const fs::path& scratch) {
    return runProgram(LEVELSET_TOOL, args, scratch);
}

ToolRun runProgram(const std::string& tool, const std::vector<std::string>& args,
                   const fs::path& scratch, const fs::path& cwd) {
    std::vector<std::string> arguments{tool};
    arguments.insert(arguments.end(), args.begin(), args.end());
    // The pointers lead into the strings of arguments, so that vector must stay unchanged until
    // the spawn is done. The list ends with a null pointer, as does envp below.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The 16 characters compared include the equals sign, so a variable whose name merely begins
    // with QT_QPA_PLATFORM is still passed on.
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);

    const std::string outPath = (scratch / "stdout").string();
    const std::string errPath = (scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order they were added. Both output files are open before the folder
    // changes, so a relative scratch path still counts from the caller's folder.
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + tool);
    // Waiting comes before reading: only after the child has ended are its output files complete.
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);

    ToolRun result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readBytes(outPath);
    result.err = readBytes(errPath);
    return result;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void replaceLine(const fs::path& path, int line, const std::string& text) {
    const std::string bytes = readBytes(path);
    std::size_t start = 0;
    for (int n = 1; n < line; ++n)
        start = bytes.find("\r\n", start) + 2;
    const std::size_t end = bytes.find("\r\n", start);
    writeBytes(path, bytes.substr(0, start) + text + bytes.substr(end));
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// mkdtemp writes the unique name into pattern itself, so dir is taken from it only afterwards.
void ToolTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "levelset-tool-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder");
    dir = pattern;
    scratch = dir / ".scratch";
    fs::create_directory(scratch);

    store = std::make_unique<LevelStore>();
    store->columnCount = kColumns;
    store->rowCount = kRows;
    store->cellWidth = kCellWidth;
    store->cellHeight = kCellHeight;
    store->foregroundUnit = 100;
    store->resizeLevelArrays(kLevels);
    // Level 2, value 7 becomes 207, so a mixed-up level or index shows in a comparison.
    for (int level = 1; level <= kLevels; ++level)
        for (int k = 1; k <= kValueCount; ++k)
            store->extraValue(level, k) = level * 100 + k;
    // Value 10 carries 1000 plus the number of random donuts: none here.
    for (int level = 1; level <= kLevels; ++level)
        store->extraValue(level, 10) = 1000;

    header.cellWidth = kCellWidth;
    header.cellHeight = kCellHeight;
    header.columnCount = kColumns;
    header.rowCount = kRows;
    header.maxLevels = kLevels;
    header.transparency = 10;
    header.nameLength = 20;
}

void ToolTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// An item's cell value is its base plus the ground it stands on: 700 + 2 is an opponent on a solid
// platform. Levels count from 1, columns and rows from 0.
void ToolTest::makeValid(int level) {
    LevelStore& s = *store;
    s.cell(level, 0, 0) = kDonut;
    s.cell(level, 1, 0) = kGoal;
    s.cell(level, 2, 0) = kPhoenix;
    s.cell(level, 3, 0) = kOpponent + 2; // on a solid platform
    s.cell(level, 4, 4) = kNubo + 1;     // on a weak platform
    s.cell(level, 5, 1) = kQuestion;
    for (int column = 0; column < kColumns; ++column)
        s.cell(level, column, kRows - 1) = 2;
    s.cell(level, 6, 3) = 4; // a ladder
}

fs::path ToolTest::saveWork(const std::string& name, int currentLevel, const std::string& version) {
    header.currentLevel = currentLevel;
    const fs::path path = dir / name;
    SaveWorkFile(path.string(), header, *store, kLevels, version);
    return path;
}

fs::path ToolTest::folder(const std::string& name) {
    const fs::path path = dir / name;
    fs::create_directories(path);
    return path;
}

} // namespace tooltest
