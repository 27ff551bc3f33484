#pragma once

// What the real-X benches share: the editor's canvas window once it stands, reading screen
// pixels back through the X server, moving the pointer, and the percentiles of what they
// timed.
#include "tests/e2e/Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace probe {

// The window of a class (a pattern) whose title starts with titleStart, once the window
// manager has framed it and it is wider than minWidth; 0 when it did not come in time.
inline unsigned long framedWindow(e2e::Desktop& desktop, const std::string& windowClass,
                                  const std::string& titleStart, int minWidth,
                                  std::chrono::milliseconds timeout) {
    unsigned long window = 0;
    const bool up = e2e::waitFor(
        [&] {
            desktop.nudgeWindowManager();
            for (unsigned long w : desktop.windowsOfClass(windowClass))
                if (desktop.title(w).rfind(titleStart, 0) == 0)
                    window = w;
            return window != 0 && desktop.frameExtents(window) &&
                   desktop.clientRect(window).width > minWidth;
        },
        timeout);
    return up ? window : 0;
}

// The canvas window of the editor just started: framed by the window manager and laid out,
// once the load and the placement have settled; 0 when it did not come within a minute.
inline unsigned long settledCanvas(e2e::Desktop& desktop) {
    using namespace std::chrono_literals;
    const unsigned long canvas = framedWindow(desktop, "^LevelEditor$", "X: ", 8 * 2, 60s);
    if (canvas == 0)
        return 0;
    std::this_thread::sleep_for(2s);
    return canvas;
}

// The pixels of a screen rectangle.
inline std::vector<uint8_t> grab(xcb_connection_t* x, xcb_window_t root, int left, int top, int w,
                                 int h) {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                          static_cast<int16_t>(left), static_cast<int16_t>(top),
                                          static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
                            nullptr);
    if (!reply)
        return {};
    const uint8_t* data = xcb_get_image_data(reply);
    std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(reply));
    std::free(reply);
    return pixels;
}

inline void warp(xcb_connection_t* x, xcb_window_t root, int px, int py) {
    xcb_warp_pointer(x, XCB_NONE, root, 0, 0, 0, 0, static_cast<int16_t>(px),
                     static_cast<int16_t>(py));
    xcb_flush(x);
}

// The value below which the share p (0 to 1) of values lies; values must not be empty.
inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

} // namespace probe
