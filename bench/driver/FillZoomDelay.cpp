// How soon a fill of a whole level and a zoom step are on the screen.
//
// Runs the built editor on a private X server (Xvfb, 1280 x 1024) under openbox with an empty
// work file of the given grid (100 x 100 by default: the canvas window then takes the largest
// size the screen leaves it), chooses "Fill area" and clicks into the empty level with real X
// input (the X test extension, so that no helper program's start lies in the time), holding
// the button 100 ms as a hand does: the press shows the cells the fill will change, the
// release fills them. From the release it reads a dozen small probes spread over the visible
// canvas back from the screen until they have been still for 300 ms: the time to the last
// change any probe saw is the fill's delay. Undo empties the level again for the next fill. Then,
// the level filled, it steps the zoom with Ctrl+= and Ctrl+- (100 to 400% and back, the window
// keeping its size) and times each step from the key press the same way. Prints the median, the
// 90th percentile and the largest of each, and each zoom step's median. --editor runs another build
// of the editor (an earlier one, to compare) instead of this build's. --shots writes pictures of
// the screen (ready, filled, emptied again, filled for the zoom, zoomed once) into a folder.
//
// --peer runs a general tile map editor (tiled 1.8) the same way instead, on the same X server
// set-up: an empty orthogonal map of the grid, its view sized as this editor's view of a 100 x
// 100 level (so that both draw as many pixels), at 100%, the first tile and Bucket Fill chosen.
// It fills at the press of the button (its hover already shows what the fill will change), so
// its fill is timed from the press, the button still held 100 ms; its zoom keys (Ctrl+= and
// Ctrl+-) step 100, 150, 200, 300, 400% and back.
//
//     fill_zoom_delay [--editor PATH | --peer PATH_TO_TILED] [--shots FOLDER]
//                     [COLUMNS ROWS [ROUNDS]]
#include "PeerTileEditor.h"
#include "ScreenProbe.h"
#include "tests/e2e/Desktop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLevels = 50;
constexpr int kCell = 15;
constexpr auto kQuiet = 300ms; // no probe changed for so long: the screen is done
constexpr auto kGiveUp = 3s;   // no probe changed at all
constexpr int kProbeSize = 16; // pixels each way
// From the press to the release of a click; longer than the frame interval, so that the frame
// of the release is not held back by the one of the press.
constexpr auto kClickHold = 100ms;
constexpr int kProbesAcross = 4;
constexpr int kProbesDown = 3;

// X key symbols of the keys sent.
constexpr uint32_t kControlL = 0xffe3;
constexpr uint32_t kEqual = 0x3d;
constexpr uint32_t kMinus = 0x2d;
constexpr uint32_t kLetterZ = 0x7a;

xcb_keycode_t keycodeOf(xcb_connection_t* x, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    if (!reply)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int i = 0; i < count && !found; ++i)
        if (syms[i * perCode] == keysym)
            found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
    std::free(reply);
    return found;
}

void fake(xcb_connection_t* x, uint8_t type, uint8_t detail) {
    xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Ctrl and one key, pressed and released; the press of the key is what is timed.
void controlKey(xcb_connection_t* x, xcb_keycode_t control, xcb_keycode_t key) {
    fake(x, XCB_KEY_PRESS, control);
    fake(x, XCB_KEY_PRESS, key);
    fake(x, XCB_KEY_RELEASE, key);
    fake(x, XCB_KEY_RELEASE, control);
    xcb_flush(x);
}

void button(xcb_connection_t* x, uint8_t type) {
    fake(x, type, 1);
    xcb_flush(x);
}

struct Probe {
    Rect rect;
    std::vector<uint8_t> pixels;
};

// Reads every probe in one round trip; returns whether any of them changed since last time.
bool readProbes(xcb_connection_t* x, xcb_window_t root, std::vector<Probe>& probes) {
    std::vector<xcb_get_image_cookie_t> cookies;
    for (const Probe& p : probes)
        cookies.push_back(
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(p.rect.x),
                          static_cast<int16_t>(p.rect.y), static_cast<uint16_t>(p.rect.width),
                          static_cast<uint16_t>(p.rect.height), ~0u));
    bool changed = false;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(x, cookies[i], nullptr);
        if (!reply)
            continue;
        const uint8_t* data = xcb_get_image_data(reply);
        std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(reply));
        std::free(reply);
        if (pixels != probes[i].pixels) {
            probes[i].pixels = std::move(pixels);
            changed = true;
        }
    }
    return changed;
}

// Milliseconds from start to the last change the probes saw once they have been still for
// kQuiet; negative when nothing changed within kGiveUp. A button held from start is released
// after kClickHold, while the probes are read.
double lastChange(xcb_connection_t* x, xcb_window_t root, std::vector<Probe>& probes,
                  Clock::time_point start, bool releaseButton = false) {
    std::optional<Clock::time_point> last;
    for (;;) {
        const bool changed = readProbes(x, root, probes);
        const auto now = Clock::now();
        if (changed)
            last = now;
        if (releaseButton && now - start >= kClickHold) {
            button(x, XCB_BUTTON_RELEASE);
            releaseButton = false;
        }
        if (!releaseButton && last && now - *last >= kQuiet)
            return std::chrono::duration<double, std::milli>(*last - start).count();
        if (!releaseButton && !last && now - start >= kGiveUp)
            return -1;
        std::this_thread::sleep_for(100us);
    }
}

// Waits until the screen is still (after input whose effect is not timed).
void settle(xcb_connection_t* x, xcb_window_t root, std::vector<Probe>& probes) {
    lastChange(x, root, probes, Clock::now());
}

void report(const char* what, const std::vector<double>& delays, int missed) {
    if (delays.empty()) {
        std::printf("%s: nothing seen on the screen (%d tries)\n", what, missed);
        return;
    }
    std::printf("%s: median %.1f ms, 90th percentile %.1f ms, largest %.1f ms over %zu (%d not "
                "seen)\n",
                what, probe::percentile(delays, 0.5), probe::percentile(delays, 0.9),
                probe::percentile(delays, 1.0), delays.size(), missed);
}

// What the measurement needs of the program it runs.
struct Subject {
    Rect view;                 // the visible level (or map) on the screen
    Point fillAt;              // where the fill clicks
    bool fillsOnPress = false; // the press fills, not the release
    // The press fills what the pointer's hover previewed, and only a move of the pointer onto
    // another cell makes the preview again after an undo: a move of a cell before each fill,
    // not timed.
    bool fillsWhatHoverShows = false;
    std::vector<int> zoomSteps; // the zooms the keys step through, from 100% up
    // Asked after the first fill: what is wrong with the screen, empty when nothing is.
    std::function<std::string()> checkFilled;
};

// The probes spread over the view, kProbesAcross x kProbesDown.
std::vector<Probe> probesOver(const Rect& view) {
    std::vector<Probe> probes;
    for (int j = 0; j < kProbesDown; ++j)
        for (int i = 0; i < kProbesAcross; ++i)
            probes.push_back({Rect{view.x + (view.width - kProbeSize) * i / (kProbesAcross - 1),
                                   view.y + (view.height - kProbeSize) * j / (kProbesDown - 1),
                                   kProbeSize, kProbeSize},
                              {}});
    return probes;
}

// Times the fills and then the zoom steps of the program, which is ready: fill tool and item
// chosen, at 100%. Prints what it saw; returns the exit status (1 when a fill or a step did
// not show, or the fill did not show as it should). Screenshots go to shots when it is set.
int measure(Desktop& desktop, const Subject& subject, int rounds,
            const std::optional<fs::path>& shots) {
    xcb_connection_t* x = xcb_connect(desktop.display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_keycode_t control = keycodeOf(x, kControlL);
    const xcb_keycode_t equal = keycodeOf(x, kEqual);
    const xcb_keycode_t minus = keycodeOf(x, kMinus);
    const xcb_keycode_t letterZ = keycodeOf(x, kLetterZ);
    if (!control || !equal || !minus || !letterZ) {
        std::fprintf(stderr, "the keyboard lacks Ctrl, =, - or Z\n");
        xcb_disconnect(x);
        return 1;
    }
    const auto shoot = [&](const char* name) {
        if (shots)
            desktop.screenshot(*shots / name);
    };
    std::vector<Probe> probes = probesOver(subject.view);
    probe::warp(x, root, subject.fillAt.x, subject.fillAt.y);
    settle(x, root, probes);
    shoot("1-ready.png");

    // Between the cell of the fill point and the next, so that each fill has a move before it.
    bool besideFillPoint = false;
    const auto hover = [&] {
        if (!subject.fillsWhatHoverShows)
            return;
        besideFillPoint = !besideFillPoint;
        probe::warp(x, root, subject.fillAt.x + (besideFillPoint ? kCell : 0), subject.fillAt.y);
        settle(x, root, probes);
    };

    std::vector<double> fills;
    int fillsMissed = 0;
    std::string wrongFill;
    for (int i = 0; i < rounds; ++i) {
        hover();
        // Held as a hand holds a click. In this editor the press shows the cells the fill will
        // change and the release fills them; where the press fills, it is timed, and the
        // release follows while the probes are read.
        if (!subject.fillsOnPress) {
            button(x, XCB_BUTTON_PRESS);
            std::this_thread::sleep_for(kClickHold);
        }
        readProbes(x, root, probes);
        const auto start = Clock::now();
        button(x, subject.fillsOnPress ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE);
        const double ms = lastChange(x, root, probes, start, subject.fillsOnPress);
        if (ms >= 0)
            fills.push_back(ms);
        else
            ++fillsMissed;
        if (i == 0) {
            shoot("2-filled.png");
            if (subject.checkFilled)
                wrongFill = subject.checkFilled();
        }
        controlKey(x, control, letterZ); // empty again
        settle(x, root, probes);
        if (i == 0)
            shoot("3-undone.png");
    }
    hover();
    button(x, XCB_BUTTON_PRESS); // filled for the zoom
    button(x, XCB_BUTTON_RELEASE);
    settle(x, root, probes);
    shoot("4-filled-for-the-zoom.png");

    // Up through the zooms and back down again, each round.
    std::vector<std::pair<int, int>> steps;
    for (std::size_t i = 1; i < subject.zoomSteps.size(); ++i)
        steps.emplace_back(subject.zoomSteps[i - 1], subject.zoomSteps[i]);
    for (std::size_t i = subject.zoomSteps.size() - 1; i > 0; --i)
        steps.emplace_back(subject.zoomSteps[i], subject.zoomSteps[i - 1]);
    std::map<std::pair<int, int>, std::vector<double>> byStep;
    std::vector<double> zooms;
    int zoomsMissed = 0;
    for (int i = 0; i < rounds; ++i)
        for (const auto& [from, to] : steps) {
            readProbes(x, root, probes);
            const auto start = Clock::now();
            controlKey(x, control, to > from ? equal : minus);
            const double ms = lastChange(x, root, probes, start);
            if (ms >= 0) {
                zooms.push_back(ms);
                byStep[{from, to}].push_back(ms);
            } else {
                ++zoomsMissed;
            }
            if (i == 0 && from == 100)
                shoot("5-zoomed.png");
        }
    xcb_disconnect(x);

    report(subject.fillsOnPress
               ? "fill of the whole view at 100%, press of the click to the last screen change"
               : "fill of the whole level at 100%, release of the click to the last screen change",
           fills, fillsMissed);
    report("zoom step, key to the last screen change", zooms, zoomsMissed);
    for (const auto& [step, delays] : byStep)
        std::printf("  %d->%d%%: median %.1f ms\n", step.first, step.second,
                    probe::percentile(delays, 0.5));
    if (!wrongFill.empty())
        std::fprintf(stderr, "the fill did not show as it should: %s\n", wrongFill.c_str());
    if (fillsMissed > 0 || zoomsMissed > 0)
        std::fprintf(stderr, "%d fills and %d zoom steps changed nothing on the screen\n",
                     fillsMissed, zoomsMissed);
    return wrongFill.empty() && fillsMissed == 0 && zoomsMissed == 0 ? 0 : 1;
}

// This editor on an empty work file of the grid, "Fill area" with the item chosen at the start.
std::optional<Subject> readyThisEditor(Desktop& desktop, Editor& editor, const fs::path& scratch,
                                       int columns, int rows) {
    const fs::path file = scratch / "files" / "Bench.LED";
    writeWorkFile(file, columns, rows, kLevels);
    editor.start({file.string()});
    const unsigned long canvas = probe::settledCanvas(desktop);
    if (canvas == 0) {
        std::fprintf(stderr, "the canvas window did not appear\n");
        return std::nullopt;
    }
    const Rect client = desktop.clientRect(canvas);
    // The visible part of the surface, short of the bars (up to 20 pixels) and the strip.
    const Rect view{client.x + 8, client.y + 8, std::min(columns * kCell, client.width - 16 - 20),
                    std::min(rows * kCell, client.height - 25 - 20)};
    desktop.activate(canvas);
    desktop.key("ctrl+5");
    return Subject{.view = view,
                   .fillAt = {view.x + view.width / 2 + 3, view.y + view.height / 2 + 3},
                   .zoomSteps = {100, 200, 300, 400},
                   .checkFilled = {}};
}

// The peer on an empty map of the grid, its view as large as this editor's of a 100 x 100
// level on this screen, Bucket Fill with the first tile chosen.
std::optional<Subject> readyPeer(Desktop& desktop, peer::TileEditor& tiled, int columns, int rows) {
    constexpr int kViewWidth = 1242;
    constexpr int kViewHeight = 753;
    Rect view;
    try {
        view = tiled.start(columns, rows, kViewWidth, kViewHeight);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
    const std::string display = desktop.display();
    // The whole view shows the fill's tile: no empty map left anywhere in it.
    const auto checkFilled = [display, view]() -> std::string {
        xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        const long empty = peer::pixelsOfColour(x, root, view, peer::kEmpty);
        const long filled = peer::pixelsOfColour(x, root, view, peer::kFillTile);
        xcb_disconnect(x);
        if (empty == 0 && filled > static_cast<long>(view.width) * view.height / 2)
            return {};
        return std::to_string(empty) + " pixels of the view empty, " + std::to_string(filled) +
               " of the tile";
    };
    return Subject{.view = view,
                   .fillAt = {view.x + view.width / 2, view.y + view.height / 2},
                   .fillsOnPress = true,
                   .fillsWhatHoverShows = true,
                   .zoomSteps = {100, 150, 200, 300, 400},
                   .checkFilled = checkFilled};
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<fs::path> otherEditor;
    std::optional<fs::path> peerProgram;
    std::optional<fs::path> shots;
    while (args.size() >= 2 && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--editor")
            otherEditor = args[1];
        else if (args[0] == "--peer")
            peerProgram = args[1];
        else if (args[0] == "--shots")
            shots = args[1];
        else
            break;
        args.erase(args.begin(), args.begin() + 2);
    }
    const int columns = args.size() >= 2 ? std::atoi(args[0].c_str()) : 100;
    const int rows = args.size() >= 2 ? std::atoi(args[1].c_str()) : 100;
    const int rounds = args.size() >= 3 ? std::atoi(args[2].c_str()) : 10;
    if (columns < 1 || rows < 1 || rounds < 1 || (otherEditor && peerProgram) ||
        (otherEditor && !fs::is_regular_file(*otherEditor)) ||
        (shots && !fs::is_directory(*shots)) || (!args.empty() && args[0].rfind("--", 0) == 0)) {
        std::fprintf(stderr,
                     "usage: %s [--editor PATH | --peer PATH_TO_TILED] [--shots FOLDER] "
                     "[COLUMNS ROWS [ROUNDS]]\n",
                     argv[0]);
        return 2;
    }
    if (peerProgram && !fs::is_regular_file(*peerProgram)) {
        std::fprintf(stderr,
                     "%s is not there; the peer tile editor comes with Debian's package: "
                     "apt-get install -y tiled\n",
                     peerProgram->c_str());
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "fill-zoom-delay-XXXXXX").string();
    const fs::path scratch = mkdtemp(pattern.data());
    int status = 1;
    {
        Desktop desktop(scratch);
        desktop.startDisplay(1280, 1024);
        desktop.startWindowManager();
        if (otherEditor) { // the program folder's copy is taken as it is
            fs::create_directories(scratch / "program");
            fs::copy_file(*otherEditor, scratch / "program" / "LevelEditor");
        }
        Editor editor(desktop, scratch / "program");
        peer::TileEditor tiled(desktop, peerProgram.value_or(fs::path()), scratch / "peer");
        const std::optional<Subject> subject =
            peerProgram ? readyPeer(desktop, tiled, columns, rows)
                        : readyThisEditor(desktop, editor, scratch, columns, rows);
        if (subject) {
            std::printf("%d x %d cells, %d x %d pixels shown\n", columns, rows, subject->view.width,
                        subject->view.height);
            status = measure(desktop, *subject, rounds, shots);
        }
        editor.stop();
        tiled.stop();
    }
    if (status != 0) { // the logs tell why
        std::fprintf(stderr, "logs kept in %s\n", scratch.c_str());
        return status;
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return status;
}
