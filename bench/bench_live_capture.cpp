// Cost of one live-capture tick for a 512 x 512 region: the grab through
// X11 (window checks, title, MIT-SHM copy), the conversion to pixel words,
// a stand-in for the preview's copy (back to device order) and one for the
// repaint request. Runs on a private Xvfb of its own; prints the viewer's
// CPU time and the wall time per tick against the 200 ms tick period.
// Then runs the capture as the viewer does, 5 ticks a second, for a while
// (60 s, or `--seconds N`; 600 for the ten-minute memory check) and prints
// the share of one core it cost and the resident memory after the first
// minute and at the end.

#include <X11/Xlib.h>
#include <time.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_desktop_windows.h"
#include "platform/x11/x11_display.h"
#include "tests/support/private_x_server.h"
#include "viewer/imaging/desktop_capture_source.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 512;
constexpr int kTicks = 500;
constexpr double kTickPeriodMs = 200.0;

double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A mapped, titled 800 x 700 window with a painted area, like a paint
// program's picture.
Window showPaintWindow(Display* display) {
    const int screen = DefaultScreen(display);
    Window w =
        XCreateSimpleWindow(display, RootWindow(display, screen), 40, 30, 800, 700, 0, 0, 0x3366CC);
    XStoreName(display, w, "Paint - bench.bmp");
    XSelectInput(display, w, StructureNotifyMask);
    XMapRaised(display, w);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    GC gc = XCreateGC(display, w, 0, nullptr);
    XSetForeground(display, gc, 0xFFFFFF);
    XFillRectangle(display, w, gc, 100, 80, kSide, kSide);
    XSetForeground(display, gc, 0xFF0000);
    XFillRectangle(display, w, gc, 150, 120, 200, 100);
    XFreeGC(display, gc);
    XSync(display, False);
    return w;
}

struct Figures {
    double cpuMs = 0;
    double wallMs = 0;
};

// Runs `tick` kTicks times (after a few warm-up rounds); per-tick figures.
template <typename Tick>
Figures measure(Tick tick) {
    for (int i = 0; i < 10; ++i) {
        tick();
    }
    const double cpuStart = cpuMilliseconds();
    const auto wallStart = Clock::now();
    for (int i = 0; i < kTicks; ++i) {
        tick();
    }
    return {(cpuMilliseconds() - cpuStart) / kTicks,
            std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count() / kTicks};
}

// Resident memory of this process in KiB.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// `tick` every kTickPeriodMs for `seconds`, on the wall clock like the
// viewer's timer.
template <typename Tick>
void runAtTickRate(Tick tick, int seconds) {
    const double cpuStart = cpuMilliseconds();
    const auto start = Clock::now();
    long afterOneMinute = -1;
    auto next = start;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        tick();
        if (afterOneMinute < 0 && Clock::now() - start >= std::chrono::minutes(1)) {
            afterOneMinute = residentKiB();
        }
        next += std::chrono::milliseconds(static_cast<int>(kTickPeriodMs));
        std::this_thread::sleep_until(next);
    }
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("  running capture for %d s at 5 ticks/s: %.3f %% of one core\n", seconds,
                100.0 * (cpuMilliseconds() - cpuStart) / wallMs);
    if (afterOneMinute >= 0) {
        std::printf("  resident memory: %ld KiB after 1 min, %ld KiB at the end\n", afterOneMinute,
                    residentKiB());
    }
}

void print(const char* what, Figures f) {
    std::printf("  %-34s: %7.3f ms CPU, %7.3f ms wall per tick (%5.2f %% of the %.0f ms period)\n",
                what, f.cpuMs, f.wallMs, 100.0 * f.wallMs / kTickPeriodMs, kTickPeriodMs);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    if (argc == 3 && std::string(argv[1]) == "--seconds") {
        seconds = std::max(1, std::atoi(argv[2]));
    }
    std::string error;
    auto server = kestrel::test::PrivateXServer::start("1920x1080x24", &error);
    if (server == nullptr) {
        std::printf("bench_live_capture: no private Xvfb (%s); skipped\n", error.c_str());
        return 0;
    }
    std::unique_ptr<kestrel::X11Display> display = kestrel::X11Display::open();
    if (display == nullptr) {
        std::printf("bench_live_capture: cannot open %s; skipped\n", server->display().c_str());
        return 0;
    }
    const Window window = showPaintWindow(display->get());

    kestrel::X11DesktopWindows desktop(*display);
    kestrel::DesktopCaptureSource source(desktop);
    kestrel::ImageBuffer image;
    image.source = kestrel::ImageSource::WindowCapture;
    image.captureTarget = std::make_unique<kestrel::CaptureTarget>(kestrel::CaptureTarget{
        static_cast<kestrel::WindowId>(window), "Paint - bench.bmp", {100, 80, kSide, kSide}});
    image.captureSource = &source;
    if (kestrel::refreshCapture(image) != kestrel::GrabResult::Grabbed) {
        std::printf("bench_live_capture: the window could not be grabbed\n");
        return 1;
    }

    std::vector<uint32_t> preview(static_cast<size_t>(kSide) * kSide);
    volatile int repaintRequests = 0;
    auto previewCopy = [&] {
        std::transform(image.pixels.begin(), image.pixels.end(), preview.begin(),
                       kestrel::swapRedBlue);
    };

    std::printf("bench_live_capture: one %d x %d capture tick, %d ticks\n", kSide, kSide, kTicks);
    print("grab + conversion", measure([&] { kestrel::refreshCapture(image); }));
    print("preview copy alone", measure(previewCopy));
    print("whole tick", measure([&] {
              kestrel::refreshCapture(image);
              previewCopy();
              repaintRequests = repaintRequests + 1;
          }));
    std::printf("  (wall time includes the X server's copy; CPU is this process only)\n");
    runAtTickRate(
        [&] {
            kestrel::refreshCapture(image);
            previewCopy();
            repaintRequests = repaintRequests + 1;
        },
        seconds);
    XDestroyWindow(display->get(), window);
    XSync(display->get(), False);
    return 0;
}
