// How soon a painted cell reaches the screen, and what the editor costs while it rests.
//
// Runs the built editor on a private X server (Xvfb, 1280 x 1024) under openbox, with a
// work file of the given grid, holds the left button down on the canvas and moves the
// pointer from cell to cell with real X pointer motion, one move every 100 ms. After each
// move it reads the cell back from the screen until its pixels change: the time from the
// move to that change is the stroke delay of that cell. Then the pointer rests over the
// canvas with the editor active, and the editor's CPU time over ten seconds is its idle
// cost. Prints the median and the 90th percentile of the delays and the idle CPU share.
//
//     stroke_delay COLUMNS ROWS [MOVES]
#include "ScreenProbe.h"
#include "tests/e2e/Desktop.h"

#include "files/WorkFile.h"
#include "store/LevelStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace e2e;
using probe::grab;
using probe::percentile;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLevels = 50;
constexpr int kCell = 15;

fs::path benchWorkFile(const fs::path& folder, int columns, int rows) {
    const fs::path file = folder / "Bench.LED";
    writeWorkFile(file, columns, rows, kLevels);
    return file;
}

// User and system time of a process in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COLUMNS ROWS [MOVES]\n", argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[1]);
    const int rows = std::atoi(argv[2]);
    const int moves = argc > 3 ? std::atoi(argv[3]) : 100;

    std::string pattern = (fs::temp_directory_path() / "stroke-delay-XXXXXX").string();
    const fs::path scratch = mkdtemp(pattern.data());
    {
        Desktop desktop(scratch);
        desktop.startDisplay(1280, 1024);
        desktop.startWindowManager();
        Editor editor(desktop, scratch / "program");
        editor.start({benchWorkFile(scratch / "files", columns, rows).string()});

        const unsigned long canvas = probe::settledCanvas(desktop);
        if (canvas == 0) {
            std::fprintf(stderr, "the canvas window did not appear\n");
            return 1;
        }
        const Rect client = desktop.clientRect(canvas);
        // Cells wholly inside the visible part (the bars, if any, take up to 20 pixels).
        const int shownColumns = std::min(columns, (client.width - 16 - 20) / kCell);
        const int shownRows = std::min(rows, (client.height - 25 - 20) / kCell);
        auto cellRect = [&](int c, int r) {
            return Rect{client.x + 8 + c * kCell, client.y + 8 + r * kCell, kCell, kCell};
        };

        xcb_connection_t* x = xcb_connect(desktop.display().c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

        // A stroke along every other row, left to right, one cell a move.
        const int perRow = shownColumns - 2;
        auto cellOfMove = [&](int i) {
            return std::pair{1 + i % perRow,
                             1 + 2 * ((i / perRow) % std::max(1, (shownRows - 2) / 2))};
        };
        auto [c0, r0] = cellOfMove(0);
        probe::warp(x, root, cellRect(c0, r0).x + 7, cellRect(c0, r0).y + 7);
        std::this_thread::sleep_for(300ms);
        desktop.press(1);
        std::vector<double> delays;
        int missed = 0;
        for (int i = 1; i <= moves; ++i) {
            auto [c, r] = cellOfMove(i);
            if (c == 1) { // a new row: go there without painting the way
                desktop.release(1);
                probe::warp(x, root, cellRect(c, r).x + 7, cellRect(c, r).y + 7);
                std::this_thread::sleep_for(200ms);
                desktop.press(1);
                std::this_thread::sleep_for(200ms);
                continue;
            }
            const Rect cell = cellRect(c, r);
            const std::vector<uint8_t> before =
                grab(x, root, cell.x, cell.y, cell.width, cell.height);
            std::this_thread::sleep_for(100ms);
            const auto start = Clock::now();
            probe::warp(x, root, cell.x + 7, cell.y + 7);
            bool changed = false;
            while (Clock::now() - start < 1s) {
                if (grab(x, root, cell.x, cell.y, cell.width, cell.height) != before) {
                    changed = true;
                    break;
                }
                std::this_thread::sleep_for(100us);
            }
            if (changed)
                delays.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            else
                ++missed;
        }
        desktop.release(1);

        // At rest over the canvas, the editor active.
        probe::warp(x, root, cellRect(2, 2).x + 3, cellRect(2, 2).y + 3);
        std::this_thread::sleep_for(2s);
        const long ticksBefore = cpuTicks(editor.pid());
        const auto idleStart = Clock::now();
        std::this_thread::sleep_for(10s);
        const long ticksAfter = cpuTicks(editor.pid());
        const double seconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
        const double idle = 100.0 * static_cast<double>(ticksAfter - ticksBefore) /
                            static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
        xcb_disconnect(x);

        if (delays.empty()) {
            std::fprintf(stderr, "no cell reached the screen\n");
            return 1;
        }
        std::printf("%d x %d cells (%d x %d shown): stroke delay median %.1f ms, 90th percentile "
                    "%.1f ms over %zu moves (%d not seen within 1 s); idle CPU %.2f%% of a core\n",
                    columns, rows, shownColumns, shownRows, percentile(delays, 0.5),
                    percentile(delays, 0.9), delays.size(), missed, idle);
        editor.stop();
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
