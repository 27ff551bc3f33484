#pragma once

// End-to-end tests: the built LevelEditor on a private X server (Xvfb) with a real window
// manager (openbox), driven by real X input (xdotool) and read back through what the window
// manager sees (xprop, xwininfo).
//
// Adding a test: derive nothing, just write
//
//     TEST_F(DesktopTest, SomethingADesignerDoes) {
//         start();                                // display, manager, editor, windows framed
//         desktop.click(canvas().cellCentre(3, 4));
//         ASSERT_TRUE(waitForTitle(canvasWindow, "X: 3  Y: 4 ..."));
//     }
//
// Every test gets its own display (the server picks a free number), its own program folder
// (with LevelsInProgress and Levels beside a copy of the editor) and its own processes,
// which the fixture ends also when the test fails; a failing test leaves a screenshot
// named after it in the build folder. Waits poll with a timeout, never sleep a fixed time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace brakkel {
class LevelStore;
}

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Point {
    int x = 0;
    int y = 0;
};

// A rectangle on the screen.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int bottom() const { return y + height; } // the first row below
    int right() const { return x + width; }
    bool operator==(const Rect&) const = default;
};

// The edges a window manager's frame adds to a client window (_NET_FRAME_EXTENTS).
struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Writes a levelset as the editor saves it: `levels` levels of columns x rows cells of 15 x 15
// pixels, each with the values a start gives a level (which the settings controls can show),
// back and front graphics shown, on level 1. `fill` may put cells and names in first.
void writeWorkFile(const fs::path& file, int columns, int rows, int levels,
                   const std::function<void(brakkel::LevelStore&)>& fill = {});

// A started child process, in its own process group so that ending it ends its children.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { stop(); }

    // Starts argv[0] (searched in PATH) with the extra environment entries "NAME=value";
    // standard output and error go to logFile. extraFd, when set, is passed on as fd 3.
    void start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& logFile, int extraFd = -1);
    bool running();
    // Waits for the process to end by itself; false if it is still running at the timeout.
    bool waitForExit(std::chrono::milliseconds timeout);
    int exitStatus() const { return status_; }
    // SIGTERM to the group, then SIGKILL if it does not end within a second.
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Output and exit status of a helper program run to its end.
struct Output {
    int status = -1;
    std::string text;
};

// Polls condition until it holds or timeout passes; true if it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s,
             std::chrono::milliseconds interval = 50ms);

// One private X display with (optionally) the window manager, and the helpers that look at
// it and act on it.
class Desktop {
public:
    explicit Desktop(fs::path scratch);
    ~Desktop();

    // Starts Xvfb with a screen of width x height; fails the test when it does not come up.
    void startDisplay(int width = 1280, int height = 1024);
    // Starts openbox and waits until it manages the screen. Unless told to take the windows
    // already there as they are, it also waits until it frames a new window (of a small
    // program of its own, which it gives the focus to and then loses).
    void startWindowManager(bool onlyTakeTheScreen = false);
    const std::string& display() const { return display_; }
    int screenWidth() const { return width_; }

    // openbox has been seen idle for a minute with a new window left unframed, now and then,
    // on a busy machine. A property change on the root window is an event it must read; the
    // waits for the manager make one at every poll, so that a manager asleep on a request it
    // has already read wakes up.
    void nudgeWindowManager() const;

    // Runs a program against this display and returns its output.
    Output run(const std::vector<std::string>& argv) const;
    Output xdotool(const std::vector<std::string>& args) const;

    // Visible windows whose WM_CLASS matches the class, or whose title matches the regular
    // expression (xdotool search syntax).
    std::vector<unsigned long> windowsOfClass(const std::string& windowClass) const;
    std::vector<unsigned long> windowsNamed(const std::string& pattern) const;
    // A property as xprop prints its value ("LevelEditor", "LevelEditor" for WM_CLASS); the
    // text of a single string value without its quotes. Empty when the window lacks it.
    std::string property(unsigned long window, const std::string& name) const;
    std::string title(unsigned long window) const { return property(window, "_NET_WM_NAME"); }
    std::optional<Extents> frameExtents(unsigned long window) const;
    Rect clientRect(unsigned long window) const; // absolute position of the client area
    Rect outerRect(unsigned long window) const;  // the client with the manager's frame
    bool isViewable(unsigned long window) const;

    // Real input, through the X test extension.
    void moveTo(Point p) const;
    void click(Point p, int button = 1) const;
    void press(int button) const;
    void release(int button) const;
    void key(const std::string& keys) const; // xdotool key syntax: "ctrl+z", "alt+F4"
    void activate(unsigned long window) const;

    // A picture of the whole screen as PNG.
    bool screenshot(const fs::path& file) const;

private:
    fs::path scratch_;
    std::string display_;
    int width_ = 0;
    Process server_;
    Process manager_;
};

// The built editor in a program folder of its own.
class Editor {
public:
    Editor(Desktop& desktop, fs::path programFolder);
    ~Editor();

    // Starts the editor with the given arguments (files to open). Editors started on one
    // program folder run the same copy.
    void start(const std::vector<std::string>& arguments = {});
    bool waitForExit(std::chrono::milliseconds timeout) { return process_.waitForExit(timeout); }
    bool running() { return process_.running(); }
    void stop() { process_.stop(); }
    pid_t pid() const { return process_.pid(); } // for signals; the editor leads its group
    int exitStatus() const { return process_.exitStatus(); }
    const fs::path& programFolder() const { return folder_; }
    fs::path lastWorkFile() const { return folder_ / "LevelsInProgress" / "LASTWORK.LED"; }

private:
    Desktop& desktop_;
    fs::path folder_;
    Process process_;
};

// The usual start: display, manager, editor, and both windows found and framed.
class DesktopTest : public ::testing::Test {
protected:
    DesktopTest();
    ~DesktopTest() override;
    void TearDown() override;

    // Starts everything; withManager false leaves the display without a window manager.
    // The editor runs from scratch / programFolderName (a name of any bytes) and opens the
    // files given.
    void start(bool withManager = true, const std::vector<std::string>& arguments = {},
               const std::string& programFolderName = "program");

    // Starts with an empty levelset of the grid written as Gross.LED, larger than the screen
    // when the grid is, and waits until the canvas window has taken the grid's size with the
    // editor window below it.
    void startWithGrid(int columns, int rows, int levels);

    // Waits until the window manager has stopped moving and sizing the window: its place on
    // the screen the same at two polls 100 ms apart.
    ::testing::AssertionResult waitForWindowAtRest(unsigned long window);

    // Waits until the window's title is exactly text; on timeout the test sees the last one.
    ::testing::AssertionResult waitForTitle(unsigned long window, const std::string& text,
                                            std::chrono::milliseconds timeout = 20s);

    // The screen point of the middle of a cell of the canvas (cells of 15 x 15 pixels, the
    // surface 8 pixels inside the client area).
    Point cellCentre(int column, int row) const;
    // The screen point of the middle of a palette picture: row 0 background, 1 foreground,
    // slot 0..
    Point paletteSlot(int row, int slot) const;
    // Picks the donut and paints a stroke over cells 2..4 of row 3 with real button events;
    // the canvas title then ends on the cell (4, 3).
    void strokeOfThreeDonuts();
    // Waits for the question to restore a recovery file and answers it with Yes.
    void answerRestoreWithYes();

    fs::path scratch;
    Desktop desktop;
    std::optional<Editor> editor;
    unsigned long canvasWindow = 0;
    unsigned long editorWindow = 0;

private:
    bool keepScratch_ = false; // a failed test leaves its logs
};

} // namespace e2e
