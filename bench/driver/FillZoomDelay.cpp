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
// of the editor (an earlier one, to compare) instead of this build's.
//
//     fill_zoom_delay [--editor PATH] [COLUMNS ROWS [ROUNDS]]
#include "ScreenProbe.h"
#include "tests/e2e/Desktop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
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
// kQuiet; negative when nothing changed within kGiveUp.
double lastChange(xcb_connection_t* x, xcb_window_t root, std::vector<Probe>& probes,
                  Clock::time_point start) {
    std::optional<Clock::time_point> last;
    for (;;) {
        const bool changed = readProbes(x, root, probes);
        const auto now = Clock::now();
        if (changed)
            last = now;
        if (last && now - *last >= kQuiet)
            return std::chrono::duration<double, std::milli>(*last - start).count();
        if (!last && now - start >= kGiveUp)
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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<fs::path> otherEditor;
    if (args.size() >= 2 && args[0] == "--editor") {
        otherEditor = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const int columns = args.size() >= 2 ? std::atoi(args[0].c_str()) : 100;
    const int rows = args.size() >= 2 ? std::atoi(args[1].c_str()) : 100;
    const int rounds = args.size() >= 3 ? std::atoi(args[2].c_str()) : 10;
    if (columns < 1 || rows < 1 || rounds < 1 ||
        (otherEditor && !fs::is_regular_file(*otherEditor))) {
        std::fprintf(stderr, "usage: %s [--editor PATH] [COLUMNS ROWS [ROUNDS]]\n", argv[0]);
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "fill-zoom-delay-XXXXXX").string();
    const fs::path scratch = mkdtemp(pattern.data());
    int status = 0;
    {
        Desktop desktop(scratch);
        desktop.startDisplay(1280, 1024);
        desktop.startWindowManager();
        if (otherEditor) { // the program folder's copy is taken as it is
            fs::create_directories(scratch / "program");
            fs::copy_file(*otherEditor, scratch / "program" / "LevelEditor");
        }
        Editor editor(desktop, scratch / "program");
        const fs::path file = scratch / "files" / "Bench.LED";
        writeWorkFile(file, columns, rows, kLevels);
        editor.start({file.string()});

        const unsigned long canvas = probe::settledCanvas(desktop);
        if (canvas == 0) {
            std::fprintf(stderr, "the canvas window did not appear\n");
            return 1;
        }
        const Rect client = desktop.clientRect(canvas);
        // The visible part of the surface, short of the bars (up to 20 pixels) and the strip.
        const int shownWidth = std::min(columns * kCell, client.width - 16 - 20);
        const int shownHeight = std::min(rows * kCell, client.height - 25 - 20);
        std::vector<Probe> probes;
        for (int j = 0; j < kProbesDown; ++j)
            for (int i = 0; i < kProbesAcross; ++i)
                probes.push_back(
                    {Rect{client.x + 8 + (shownWidth - kProbeSize) * i / (kProbesAcross - 1),
                          client.y + 8 + (shownHeight - kProbeSize) * j / (kProbesDown - 1),
                          kProbeSize, kProbeSize},
                     {}});

        xcb_connection_t* x = xcb_connect(desktop.display().c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        const xcb_keycode_t control = keycodeOf(x, kControlL);
        const xcb_keycode_t equal = keycodeOf(x, kEqual);
        const xcb_keycode_t minus = keycodeOf(x, kMinus);
        const xcb_keycode_t letterZ = keycodeOf(x, kLetterZ);
        if (!control || !equal || !minus || !letterZ) {
            std::fprintf(stderr, "the keyboard lacks Ctrl, =, - or Z\n");
            return 1;
        }

        // "Fill area" with the item chosen at the start, the pointer over the middle of the view.
        desktop.activate(canvas);
        desktop.key("ctrl+5");
        probe::warp(x, root, client.x + 8 + shownWidth / 2 + 3, client.y + 8 + shownHeight / 2 + 3);
        settle(x, root, probes);

        std::vector<double> fills;
        int fillsMissed = 0;
        for (int i = 0; i < rounds; ++i) {
            // Held as a hand holds a click: the press shows the cells the fill will change,
            // the release fills them.
            button(x, XCB_BUTTON_PRESS);
            std::this_thread::sleep_for(kClickHold);
            readProbes(x, root, probes);
            const auto start = Clock::now();
            button(x, XCB_BUTTON_RELEASE);
            const double ms = lastChange(x, root, probes, start);
            if (ms >= 0)
                fills.push_back(ms);
            else
                ++fillsMissed;
            controlKey(x, control, letterZ); // empty again
            settle(x, root, probes);
        }
        button(x, XCB_BUTTON_PRESS); // filled for the zoom
        button(x, XCB_BUTTON_RELEASE);
        settle(x, root, probes);

        // 100 -> 200 -> 300 -> 400 -> 300 -> 200 -> 100 each round.
        std::map<std::string, std::vector<double>> byStep;
        std::vector<double> zooms;
        int zoomsMissed = 0;
        const std::pair<int, int> steps[] = {{100, 200}, {200, 300}, {300, 400},
                                             {400, 300}, {300, 200}, {200, 100}};
        for (int i = 0; i < rounds; ++i)
            for (const auto& [from, to] : steps) {
                readProbes(x, root, probes);
                const auto start = Clock::now();
                controlKey(x, control, to > from ? equal : minus);
                const double ms = lastChange(x, root, probes, start);
                if (ms >= 0) {
                    zooms.push_back(ms);
                    byStep[std::to_string(from) + "->" + std::to_string(to) + "%"].push_back(ms);
                } else {
                    ++zoomsMissed;
                }
            }
        xcb_disconnect(x);

        std::printf("%d x %d cells, %d x %d pixels shown\n", columns, rows, shownWidth,
                    shownHeight);
        report("fill of the whole level at 100%, release of the click to the last screen change",
               fills, fillsMissed);
        report("zoom step, key to the last screen change", zooms, zoomsMissed);
        for (const auto& [step, delays] : byStep)
            std::printf("  %s: median %.1f ms\n", step.c_str(), probe::percentile(delays, 0.5));
        if (fills.empty() || zooms.empty())
            status = 1;
        editor.stop();
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return status;
}
