// --version answered before the program is set up: a build pipeline asks it of every tool
// it meets, and the answer is one fixed line. It runs ahead of every static constructor
// (the C++ runtime's streams and locales, the command table), which cost more than the
// question itself. Everything else is main's (LevelsetTool.cpp).
#include "tools/ToolCommand.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

// The C library hands the program's arguments to its constructors as it does to main. The
// priority puts this one before those of the program, which run at the default one; the
// runtime's own are built into its library, which comes later in that order too.
__attribute__((constructor(101))) void answerVersionFirst(int argc, char** argv, char**) {
    if (argc != 2 || argv == nullptr || argv[1] == nullptr ||
        std::strcmp(argv[1], "--version") != 0)
        return;
    static constexpr char kLine[] = "levelset-tool " BRAKKEL_VERSION "\n";
    static_assert(std::string_view(kLine).starts_with(brakkel::tool::kProgram));
    const char* at = kLine;
    std::size_t left = sizeof kLine - 1;
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // as a stream that cannot be written: the line is lost, the status stays 0
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    ::_exit(brakkel::tool::kExitOk);
}

} // namespace
