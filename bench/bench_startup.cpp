// Start of kestrelview with one example sculpt map to its first painted
// frame, as a whole process on a private Xvfb: from the spawn until the
// window shows the 3D view's pink axis line, which only a painted frame
// has. Median and minimum of several runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_grabber.h"
#include "tests/capture/x_session.h"
#include "tests/support/child_process.h"
#include "tests/support/private_x_server.h"
#include "tests/support/wait_until.h"

namespace {

using namespace kestrel;
using namespace std::chrono_literals;

constexpr int kRuns = 7;

// The axis line's colour (1, 0.6, 0.8) under the view's light: red well
// above green, blue between them.
bool isAxisPink(uint32_t pixel) {
    const int b = static_cast<int>(pixel & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    return r > g + 40 && b > g + 15 && r > b;
}

// Whether the window's picture holds the axis line right of the panel
// (whose own pictures are drawn without GL).
bool viewPainted(X11WindowGrabber& grabber, WindowId window, std::vector<uint32_t>& picture) {
    constexpr int kPanelWidth = 136;
    const std::optional<Rect> area = grabber.grabClientArea(window, picture);
    if (!area) {
        return false;
    }
    for (int y = 0; y < area->height; ++y) {
        const auto row = picture.begin() + static_cast<std::ptrdiff_t>(y) * area->width;
        if (std::any_of(row + std::min(kPanelWidth, area->width), row + area->width, isAxisPink)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main() {
    std::string error;
    auto server = test::PrivateXServer::start("1280x1024x24", &error);
    if (!server) {
        std::fprintf(stderr, "bench_startup: no Xvfb: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<X11Display> display = X11Display::open();
    if (!display) {
        std::fprintf(stderr, "bench_startup: cannot connect to the private Xvfb\n");
        return 1;
    }
    const std::string program = std::string(KESTREL_BIN_DIR) + "/kestrelview";
    const std::string sculpt = std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png";
    X11WindowGrabber grabber(*display);
    std::vector<uint32_t> picture(1280 * 1024);
    std::vector<double> ms;
    for (int run = 0; run <= kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto viewer = test::ChildProcess::start({program, sculpt});
        if (!viewer) {
            std::fprintf(stderr, "bench_startup: cannot start %s\n", program.c_str());
            return 1;
        }
        const bool painted = test::waitUntil(
            [&] {
                auto window = test::findShownWindow(*display, "krv - Untitled");
                return window && viewPainted(grabber, window->window, picture);
            },
            20s);
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!painted) {
            std::fprintf(stderr, "bench_startup: no painted frame within 20 s\n");
            return 1;
        }
        if (run > 0) {  // the first run warms the file cache
            ms.push_back(elapsed);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("kestrelview start to first painted frame (1 sculpt map, Xvfb 1280x1024):\n");
    std::printf("  median %.0f ms, min %.0f ms over %d runs (goal 300 ms)\n", ms[ms.size() / 2],
                ms.front(), kRuns);
    return 0;
}
