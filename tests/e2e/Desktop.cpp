#include "Desktop.h"

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The environment of this process with the given entries added or replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // The "=" is part of the comparison, so the name DISPLAY matches "DISPLAY=:5" but not
        // "DISPLAY2=x". An entry that matches is dropped here and its replacement is appended
        // after the loop.
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
            return x.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Builds the null-terminated array that the spawn calls expect. The pointers lead into the given
// strings, so the caller must keep that vector alive and unchanged while the result is in use.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Returns the number after the first occurrence of the label: "Width: 640" gives 640, since atoi
// skips blanks and stops at the first character that is no digit. A missing label gives 0, so a
// failed window query turns into a rectangle of zeros.
int parseInt(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return 0;
    return std::atoi(text.c_str() + at + label.size());
}

} // namespace

// Output is appended to the log file, so a second start with the same log keeps the earlier text.
// A failed start is reported as a non-fatal test failure and leaves pid_ at -1, which makes
// running() false.
void Process::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const fs::path& logFile, int extraFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order they were added: standard output must already be the log when
    // standard error is made a duplicate of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The child finds this descriptor under the fixed number 3, which can then be named on its
    // command line; a negative value passes none.
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id equals its pid. stop() relies on
    // this when it signals -pid to reach the child's helpers too, without touching the test
    // itself.
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> args = argv;
    std::vector<std::string> environment = environmentWith(env);
    // The error number is the return value here, not errno. Both pointer arrays are temporaries
    // that live until the call has returned.
    const int error = posix_spawnp(&pid_, args[0].c_str(), &actions, &attributes,
                                   pointers(args).data(), pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(error);
    }
}

// Asks without blocking and also reaps the child once it has ended, so the exit status is recorded
// here and nowhere else.
bool Process::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0)
        return true;
    // Death by a signal is stored the way shells report it: signal 9 gives 128 + 9 = 137.
    if (done == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once reaped, the pid may be given to another process, so it must not be waited for or
    // signalled through pid_ again.
    pid_ = -1;
    return false;
}

// A process that never started or was already reaped counts as ended, so this returns true at
// once.
bool Process::waitForExit(std::chrono::milliseconds timeout) {
    return waitFor([this] { return !running(); }, timeout, 20ms);
}

// Asks politely first, allows one second, then kills and waits up to five more seconds for the
// process to be reaped. A process that is no longer running is left alone.
void Process::stop() {
    if (!running())
        return;
    // waitForExit() resets pid_ to -1 through running(), so the group id is kept for the signals
    // that follow.
    const pid_t group = pid_;
    kill(-group, SIGTERM);
    if (!waitForExit(1s)) {
        kill(-group, SIGKILL);
        waitForExit(5s);
    }
    // Whatever the process left behind in its group goes too.
    kill(-group, SIGKILL);
}

// The condition is tested before the deadline, so it runs at least once even with a zero timeout,
// and once more after the last sleep. A slow condition is not interrupted and can stretch the wait
// beyond the timeout.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds interval) {
    const auto end = Clock::now() + timeout;
    while (true) {
        if (condition())
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(interval);
    }
}

namespace {
// Declared ahead of its definition because startWindowManager() already needs it.
std::vector<unsigned long> windowIds(const std::string& text);
} // namespace

Desktop::Desktop(fs::path scratch) : scratch_(std::move(scratch)) {}

Desktop::~Desktop() {
    // The manager first: it would otherwise report the server going away.
    manager_.stop();
    server_.stop();
}

// Sets display_, which run(), the window manager and the editor depend on. Failures are fatal
// assertions that only leave this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void Desktop::startDisplay(int width, int height) {
    width_ = width;
    // Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server_.start({"Xvfb", "-displayfd", "3", "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                   "-noreset"},
                  {}, scratch_ / "xvfb.log", fds[1]);
    // With the parent's write end closed, read() reports end of file if Xvfb dies early. Otherwise
    // the loop would sit out its full 20 seconds.
    close(fds[1]);
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    const auto end = Clock::now() + 20s;
    // The number can arrive in pieces; the newline marks it as complete. Polling in slices of 100
    // ms lets the deadline be checked in between.
    while (number.find('\n') == std::string::npos && Clock::now() < end) {
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos)
        << "Xvfb did not report a display; see " << (scratch_ / "xvfb.log");
    // Xvfb ends the number with a newline, so "99" and its newline become ":99".
    number.pop_back();
    display_ = ":" + number;
}

void Desktop::startWindowManager(bool onlyTakeTheScreen) {
    manager_.start({"openbox", "--sm-disable"}, {"DISPLAY=" + display_}, scratch_ / "openbox.log");
    // openbox announces itself on the root window once it manages the screen.
    ASSERT_TRUE(waitFor([this] {
        return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).text.find("window id") !=
               std::string::npos;
    })) << "openbox did not start; see "
        << (scratch_ / "openbox.log");
    if (onlyTakeTheScreen)
        return;
    // openbox announces itself before it is ready to frame windows; on a busy machine the
    // rest (its theme, the fonts of its title bars) can take a long while. A small window of
    // another program shows when it frames windows.
    Process probe;
    probe.start({"xmessage", "-name", "e2e-probe", "ready"}, {"DISPLAY=" + display_},
                scratch_ / "probe.log");
    const bool framed = waitFor(
        [this] {
            nudgeWindowManager();
            for (const unsigned long w :
                 windowIds(xdotool({"search", "--onlyvisible", "--classname", "^e2e-probe$"}).text))
                if (frameExtents(w))
                    return true;
            return false;
        },
        60s);
    ASSERT_TRUE(framed) << "openbox frames no window; see " << (scratch_ / "openbox.log");
}

// The X server reports a property write to clients watching the root window, even if the value
// stays 1. A window manager waiting for events thus gets one to process, which is why the polling
// loops call this in each pass.
void Desktop::nudgeWindowManager() const {
    run({"xprop", "-root", "-f", "_E2E_NUDGE", "32c", "-set", "_E2E_NUDGE", "1"});
}

// Runs a command to its end on this display and returns its standard output and exit status;
// standard error is discarded. There is no timeout, so the command must end by itself. Death by a
// signal gives status -1.
Output Desktop::run(const std::vector<std::string>& argv) const {
    Output output;
    int fds[2];
    if (pipe(fds) != 0)
        return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = environmentWith({"DISPLAY=" + display_});
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers(args).data(),
                                   pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    // The read loop ends only when no write end is open any more, so the parent's own copy has to
    // go first.
    close(fds[1]);
    if (error == 0) {
        char buffer[4096];
        ssize_t got;
        // Output is drained before waiting for the exit: a child that writes more than the pipe
        // holds would block and never end.
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
            output.text.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        waitpid(pid, &status, 0);
        output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ADD_FAILURE() << "cannot run " << argv[0] << ": " << std::strerror(error);
    }
    close(fds[0]);
    return output;
}

Output Desktop::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

namespace {
// Expects one decimal id per line. No match gives empty text and so an empty list; a line that is
// not a number makes std::stoul throw.
std::vector<unsigned long> windowIds(const std::string& text) {
    std::vector<unsigned long> ids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            ids.push_back(std::stoul(line));
    return ids;
}
} // namespace

// The class is a regular expression, which is why callers anchor it with ^ and $. Windows that are
// not visible are left out.
std::vector<unsigned long> Desktop::windowsOfClass(const std::string& windowClass) const {
    return windowIds(xdotool({"search", "--onlyvisible", "--class", windowClass}).text);
}

std::vector<unsigned long> Desktop::windowsNamed(const std::string& pattern) const {
    return windowIds(xdotool({"search", "--onlyvisible", "--name", pattern}).text);
}

// Relies on xprop printing "NAME = value". A property that is not set prints differently and gives
// an empty string, so callers cannot tell it from an empty value. Numbers and lists of strings
// come back as printed, for example "1, 1, 20, 5".
std::string Desktop::property(unsigned long window, const std::string& name) const {
    const std::string text = run({"xprop", "-id", std::to_string(window), "-notype", name}).text;
    const std::string prefix = name + " = ";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string value = text.substr(prefix.size());
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    // A single string: without its quotes and xprop's escapes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
        value.find("\", \"") == std::string::npos) {
        std::string plain;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            // Drops the backslash and keeps the character after it, so a\"b becomes a"b. The bound
            // keeps an escape from taking in the closing quote.
            if (value[i] == '\\' && i + 2 < value.size())
                ++i;
            plain += value[i];
        }
        return plain;
    }
    return value;
}

// The property lists left, right, top and bottom in that order. No value means that the window has
// not been framed, which the start-up loops use as their test.
std::optional<Extents> Desktop::frameExtents(unsigned long window) const {
    const std::string value = property(window, "_NET_FRAME_EXTENTS");
    Extents e;
    if (std::sscanf(value.c_str(), "%d, %d, %d, %d", &e.left, &e.right, &e.top, &e.bottom) != 4)
        return std::nullopt;
    return e;
}

Rect Desktop::clientRect(unsigned long window) const {
    const std::string info = run({"xwininfo", "-id", std::to_string(window)}).text;
    return {parseInt(info, "Absolute upper-left X:"), parseInt(info, "Absolute upper-left Y:"),
            parseInt(info, "Width:"), parseInt(info, "Height:")};
}

// Adds the frame to the client area: a client at 100, 100 of 300 x 200 with extents 1, 1, 20, 5
// gives 99, 80 and 302 x 225. An unframed window keeps its client rectangle.
Rect Desktop::outerRect(unsigned long window) const {
    const Rect client = clientRect(window);
    const Extents e = frameExtents(window).value_or(Extents{});
    return {client.x - e.left, client.y - e.top, client.width + e.left + e.right,
            client.height + e.top + e.bottom};
}

// X calls a window viewable only if it and all its ancestors are mapped, so one that exists but is
// hidden gives false.
bool Desktop::isViewable(unsigned long window) const {
    return run({"xwininfo", "-id", std::to_string(window)}).text.find("IsViewable") !=
           std::string::npos;
}

// --sync waits for the pointer to move, so that a following click lands at the new place.
void Desktop::moveTo(Point p) const {
    xdotool({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)});
}

void Desktop::click(Point p, int button) const {
    moveTo(p);
    xdotool({"click", std::to_string(button)});
}

// Separate from release() so that a test can move the pointer with the button held down.
void Desktop::press(int button) const {
    xdotool({"mousedown", std::to_string(button)});
}

void Desktop::release(int button) const {
    xdotool({"mouseup", std::to_string(button)});
}

void Desktop::key(const std::string& keys) const {
    xdotool({"key", keys});
}

// Needs a running window manager, since xdotool asks it to activate the window.
void Desktop::activate(unsigned long window) const {
    xdotool({"windowactivate", "--sync", std::to_string(window)});
}

bool Desktop::screenshot(const fs::path& file) const {
    return run({"import", "-window", "root", file.string()}).status == 0;
}

Editor::Editor(Desktop& desktop, fs::path programFolder)
    : desktop_(desktop), folder_(std::move(programFolder)) {}

Editor::~Editor() {
    process_.stop();
}

// Can be called again in the same folder: existing folders and the copied program are kept, and
// the log grows.
void Editor::start(const std::vector<std::string>& arguments) {
    // The program folder holds a copy, not a link: the editor finds its folders beside the
    // file it runs from. A copy that runs already cannot be written over.
    fs::create_directories(folder_ / "LevelsInProgress");
    fs::create_directories(folder_ / "Levels");
    if (!fs::exists(folder_ / "LevelEditor"))
        fs::copy_file(LEVEL_EDITOR, folder_ / "LevelEditor");
    fs::create_directories(folder_ / "runtime");
    // The XDG rules want the runtime folder to be accessible to its owner alone.
    fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    std::vector<std::string> argv{(folder_ / "LevelEditor").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The xcb platform makes Qt use X11, and thus this display, even if the tests are run from a
    // Wayland session.
    process_.start(argv,
                   {"DISPLAY=" + desktop_.display(), "QT_QPA_PLATFORM=xcb",
                    "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                    // The editor's settings of this run, never the user's own.
                    "XDG_CONFIG_HOME=" + (folder_ / "config").string()},
                   folder_ / "editor.log");
}

namespace {
// A start shares two cores with whatever else runs; a missing window is still found out.
constexpr auto kStartTimeout = 60s;

// Gives "Suite.Name" and is valid only while a test is current, as it is during TearDown().
std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// mkdtemp creates the folder and writes its name over the X characters in place. On failure the
// path is empty, which start() checks for.
fs::path makeScratch() {
    std::string pattern = (fs::temp_directory_path() / "leveleditor-e2e-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? fs::path(made) : fs::path();
}
} // namespace

DesktopTest::DesktopTest() : scratch(makeScratch()), desktop(scratch) {}

DesktopTest::~DesktopTest() {
    editor.reset(); // before the display goes
    if (keepScratch_) {
        std::cerr << "logs kept in " << scratch << '\n';
        return;
    }
    // With an error code remove_all does not throw for file errors, which would end the program
    // from a destructor.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

// Gathers the evidence before the editor is stopped, while its windows are still on the screen.
// The result is also kept for the destructor, which decides on the scratch folder. An empty
// display name means that there is no screen to capture.
void DesktopTest::TearDown() {
    keepScratch_ = HasFailure();
    if (HasFailure() && !desktop.display().empty()) {
        const fs::path shot = fs::current_path() / (testName() + ".png");
        if (desktop.screenshot(shot))
            std::cerr << "screen at failure: " << shot << '\n';
        if (editor) {
            // Asking running() first also reaps an editor that has ended, so its exit status is
            // known in the other branch.
            if (editor->running())
                std::cerr << "the editor is running, process " << editor->pid() << '\n';
            else
                std::cerr << "the editor has ended, exit status " << editor->exitStatus() << '\n';
            std::ifstream log(editor->programFolder() / "editor.log");
            std::cerr << "editor output:\n" << log.rdbuf() << '\n';
        }
    }
    if (editor)
        editor->stop();
}

::testing::AssertionResult DesktopTest::waitForWindowAtRest(unsigned long window) {
    // Starts empty, so the first reading never counts as a match: rest means two equal readings in
    // a row, at least 100 ms apart.
    std::optional<Rect> last;
    const bool still = waitFor(
        [&] {
            desktop.nudgeWindowManager();
            const Rect now = desktop.clientRect(window);
            const bool same = last == now;
            last = now;
            return same;
        },
        20s, 100ms);
    if (still)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window did not come to rest";
}

// Opens the program on a freshly written file, then waits until the canvas has grown and the
// editor's frame begins exactly where the canvas frame ends. The outer rectangles are compared
// because the windows meet at their frames.
void DesktopTest::startWithGrid(int columns, int rows, int levels) {
    const fs::path file = scratch / "files" / "Gross.LED";
    writeWorkFile(file, columns, rows, levels);
    ASSERT_NO_FATAL_FAILURE(start(true, {file.string()}));
    ASSERT_TRUE(waitFor([&] {
        desktop.nudgeWindowManager();
        const Rect canvas = desktop.outerRect(canvasWindow);
        const Rect editorFrame = desktop.outerRect(editorWindow);
        return desktop.clientRect(canvasWindow).width > 466 && editorFrame.y == canvas.bottom();
    })) << "the grid was not laid out";
    ASSERT_TRUE(waitForWindowAtRest(canvasWindow));
}

// Leaves editorWindow and canvasWindow set for the other helpers, or fails fatally. Without a
// window manager, unframed windows are accepted.
void DesktopTest::start(bool withManager, const std::vector<std::string>& arguments,
                        const std::string& programFolderName) {
    ASSERT_FALSE(scratch.empty()) << "no scratch folder";
    ASSERT_NO_FATAL_FAILURE(desktop.startDisplay());
    // The pointer starts in the middle of the screen; out of the way it moves no cursor cell.
    desktop.moveTo({0, 0});
    if (withManager) {
        ASSERT_NO_FATAL_FAILURE(desktop.startWindowManager());
    }
    editor.emplace(desktop, scratch / programFolderName);
    editor->start(arguments);

    // Told apart by how their titles begin; the titles themselves are for the tests to check.
    const bool found = waitFor(
        [&] {
            desktop.nudgeWindowManager();
            // The ids are kept from pass to pass, so the two windows may appear in either order
            // and at different times.
            for (unsigned long w : desktop.windowsOfClass("^LevelEditor$")) {
                const std::string title = desktop.title(w);
                if (title.rfind("Level-Editor for:", 0) == 0)
                    editorWindow = w;
                else if (title.rfind("X: ", 0) == 0)
                    canvasWindow = w;
            }
            // No X window has the id 0, so it can stand for "not found yet".
            return editorWindow != 0 && canvasWindow != 0;
        },
        kStartTimeout);
    ASSERT_TRUE(found) << "the two windows did not appear on " << desktop.display()
                       << "; its windows:\n"
                       << desktop.run({"xwininfo", "-root", "-children"}).text;
    // Without a manager nobody sets frame extents, and this wait could only time out.
    if (withManager) {
        ASSERT_TRUE(waitFor(
            [&] {
                desktop.nudgeWindowManager();
                return desktop.frameExtents(canvasWindow) && desktop.frameExtents(editorWindow);
            },
            kStartTimeout))
            << "the windows were not framed";
    }
}

::testing::AssertionResult DesktopTest::waitForTitle(unsigned long window, const std::string& text,
                                                     std::chrono::milliseconds timeout) {
    // Kept outside the condition so that the failure message can show the last title seen.
    std::string last;
    if (waitFor(
            [&] {
                last = desktop.title(window);
                return last == text;
            },
            timeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "title \"" << last << "\", expected \"" << text << "\"";
}

// Columns and rows count from 0; the grid begins 8 pixels inside the client area and a cell is 15
// pixels wide. Cell 2, 3 gives x + 8 + 30 + 7 = x + 45 and y + 8 + 45 + 7 = y + 60.
Point DesktopTest::cellCentre(int column, int row) const {
    const Rect client = desktop.clientRect(canvasWindow);
    return {client.x + 8 + column * 15 + 7, client.y + 8 + row * 15 + 7};
}

Point DesktopTest::paletteSlot(int row, int slot) const {
    // The panel fills the 161 pixels under the menu bar; the pictures are 15 pixels wide,
    // 24 apart, from 192, 8 (background row) and 192, 34 (foreground row).
    const Rect client = desktop.clientRect(editorWindow);
    // Measured from the bottom edge, so the height of the menu bar does not matter. Slot 2 of row
    // 0 then lies at 192 + 48 + 7 = 247 across and 8 + 7 = 15 down the panel.
    const int panelTop = client.y + client.height - 161;
    return {client.x + 192 + 24 * slot + 7, panelTop + (row == 0 ? 8 : 34) + 7};
}

void DesktopTest::strokeOfThreeDonuts() {
    desktop.click(paletteSlot(1, 0)); // the donut
    desktop.moveTo(cellCentre(2, 3));
    desktop.press(1);
    // xdotool makes the pointer jump, so the middle cell is visited only because it has a stop of
    // its own.
    desktop.moveTo(cellCentre(3, 3));
    desktop.moveTo(cellCentre(4, 3));
    desktop.release(1);
}

// Writes a complete work file without using the program under test. Each level gets the same
// default values, and the optional callback then changes the store as the test needs.
void writeWorkFile(const fs::path& file, int columns, int rows, int levels,
                   const std::function<void(brakkel::LevelStore&)>& fill) {
    brakkel::LevelStore store = brakkel::LevelStore::withGrid(columns, rows, levels);
    const int32_t defaults[brakkel::kValueCount] = {2016, 1008, 12000, 3008, 1524, 712,
                                                    0,    507,  2410,  1000, 1301, 1001};
    // Levels and values count from 1 in the store, while the array counts from 0, hence k - 1.
    for (int level = 1; level <= levels; ++level)
        for (int k = 1; k <= brakkel::kValueCount; ++k)
            store.extraValue(level, k) = defaults[k - 1];
    // Runs after the defaults, so what the callback sets is not overwritten.
    if (fill)
        fill(store);
    brakkel::WorkFileHeader header;
    header.cellWidth = header.cellHeight = 15;
    header.columnCount = columns;
    header.rowCount = rows;
    header.currentLevel = 1;
    header.maxLevels = levels;
    header.transparency = 10;
    header.nameLength = 20;
    header.checkBoxes[2] = header.checkBoxes[5] = true; // show back and front graphics
    fs::create_directories(file.parent_path());
    brakkel::SaveWorkFile(file.string(), header, store, levels, "102");
}

// Waits for the question's window, so the editor must have been started in a state that makes it
// ask.
void DesktopTest::answerRestoreWithYes() {
    std::vector<unsigned long> question;
    ASSERT_TRUE(waitFor(
        [&] {
            question = desktop.windowsNamed("^Restore levelset$");
            return !question.empty();
        },
        30s))
        << "no recovery question";
    // The key press goes to whichever window has the focus, so the question has to be activated
    // first.
    desktop.activate(question.front());
    desktop.key("Return"); // Yes is the default answer
}

} // namespace e2e
