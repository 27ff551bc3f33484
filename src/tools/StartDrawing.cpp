// The plain tool's side of drawing: it has no drawing code and hands render over to the
// program that has.
#include "tools/Drawing.h"
#include "tools/ToolWorkFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace brakkel::tool {

bool drawingLinked() {
    return false;
}

Drawing drawLevel(const LevelStore&, const DrawOptions&) {
    throw std::logic_error("this program has no drawing code");
}

Drawing drawDiff(const LevelStore&, const LevelStore&, const LevelsetDiff&, int&) {
    throw std::logic_error("this program has no drawing code");
}

struct Drawer::Parts {};
Drawer::Drawer() {
    throw std::logic_error("this program has no drawing code");
}
Drawer::~Drawer() = default;
Drawing Drawer::level(const LevelStore&, const DrawOptions&) const {
    throw std::logic_error("this program has no drawing code");
}
Drawing Drawer::diff(const LevelStore&, const LevelStore&, const LevelsetDiff&, int&,
                     const std::vector<int>&) const {
    throw std::logic_error("this program has no drawing code");
}

namespace {
// The folder of the running program, from the kernel's link to it: argv[0] may be a bare
// name found through PATH or a relative path.
std::string ownFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

namespace {
// Beside the tool in a build folder or a copy run from one folder; in libexec/ when
// installed, where programs that are no command of their own belong.
std::string besideThisOne() {
    return ownFolder() + kDrawingProgram;
}
std::string installed() {
    return ownFolder() + BRAKKEL_LIBEXEC_FROM_BIN + "/" + kDrawingProgram;
}
} // namespace

std::string drawingProgramPath() {
    const std::string beside = besideThisOne();
    return ::access(beside.c_str(), X_OK) == 0 ? beside : installed();
}

std::string cannotStartDrawing(int error) {
    return std::string("levelset-tool: cannot start ") + besideThisOne() + " or " + installed() +
           ": " + std::strerror(error);
}

void startDrawingProgram(char** argv) {
    const std::string program = drawingProgramPath();
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    throw ToolError(cannotStartDrawing(errno));
}

} // namespace brakkel::tool
