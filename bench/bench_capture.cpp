// Time to copy a window's client area (512 x 512 and 1920 x 1080) through
// MIT-SHM and through plain XGetImage, and detectRegion on the copy. Needs
// an X display (`tools/setup.sh bench` provides one). The window shows a
// white area on blue, like a paint program's new picture, in the middle
// three quarters of its width and height.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "capture/detect_region.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_grabber.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kBlue = 0x3366CC;

// A mapped window of the given size at the screen's top-left corner.
Window showWindow(Display* display, int width, int height) {
    const int screen = DefaultScreen(display);
    Window w = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   0, kBlue);
    XSelectInput(display, w, StructureNotifyMask);
    XMapRaised(display, w);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    GC gc = XCreateGC(display, w, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, w, gc, width / 8, height / 8, static_cast<unsigned>(width * 3 / 4),
                   static_cast<unsigned>(height * 3 / 4));
    XFreeGC(display, gc);
    XSync(display, False);
    return w;
}

double millisecondsPer(Clock::duration total, int count) {
    return std::chrono::duration<double, std::milli>(total).count() / count;
}

// Copies the window `rounds` times and prints the time per copy; returns the
// last copy (empty when the window could not be copied).
std::vector<uint32_t> benchGrab(kestrel::X11Display& display, Window window, int width, int height,
                                bool shm, int rounds) {
    kestrel::X11WindowGrabber grabber(display, shm);
    std::vector<uint32_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height));
    const kestrel::Rect area{0, 0, width, height};
    const char* method = shm ? "MIT-SHM" : "XGetImage";
    if (!grabber.grab(static_cast<kestrel::WindowId>(window), area, picture)) {
        std::printf("  %4d x %4d %-9s: could not copy the window\n", width, height, method);
        return {};
    }
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        grabber.grab(static_cast<kestrel::WindowId>(window), area, picture);
    }
    const double ms = millisecondsPer(Clock::now() - start, rounds);
    const double megabytes = static_cast<double>(picture.size()) * 4 / (1024.0 * 1024.0);
    std::printf("  %4d x %4d %-13s: %8.3f ms per copy, %7.1f MiB/s%s\n", width, height, method, ms,
                megabytes / (ms / 1000.0),
                shm && !grabber.usesShm() ? " (no MIT-SHM on this server: XGetImage)" : "");
    return picture;
}

// detectRegion on the copy, clicked in the middle of the white area.
void benchDetect(const std::vector<uint32_t>& picture, int width, int height) {
    const int rounds = 20;
    kestrel::Rect region;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        region = kestrel::detectRegion(picture.data(), width, height, width / 2, height / 2);
    }
    std::printf("  %4d x %4d %-13s: %8.3f ms (region %d x %d)\n", width, height, "detectRegion",
                millisecondsPer(Clock::now() - start, rounds), region.width, region.height);
}

}  // namespace

int main() {
    std::unique_ptr<kestrel::X11Display> display = kestrel::X11Display::open();
    if (display == nullptr) {
        std::printf("bench_capture: no X display; skipped\n");
        return 0;
    }
    const kestrel::Size screen = display->screenSize();
    std::printf("bench_capture: client-area copies on a %d x %d screen\n", screen.width,
                screen.height);
    struct Size {
        int width;
        int height;
        int rounds;
    };
    for (const Size& size : {Size{512, 512, 400}, Size{1920, 1080, 60}}) {
        if (size.width > screen.width || size.height > screen.height) {
            std::printf("  %4d x %4d: larger than the screen; skipped\n", size.width, size.height);
            continue;
        }
        Window window = showWindow(display->get(), size.width, size.height);
        std::vector<uint32_t> picture =
            benchGrab(*display, window, size.width, size.height, true, size.rounds);
        benchGrab(*display, window, size.width, size.height, false, size.rounds);
        if (!picture.empty()) {
            benchDetect(picture, size.width, size.height);
        }
        XDestroyWindow(display->get(), window);
        XSync(display->get(), False);
    }
    return 0;
}
