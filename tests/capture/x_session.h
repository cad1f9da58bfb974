#pragma once
// What the capture tests need around a real X server: a private Xvfb per
// test (snapmate grabs the pointer and covers the desktop, which must not
// disturb other tests sharing a display), child processes, synthetic
// pointer and key events through XTest, and polling with a deadline.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_windows.h"

namespace kestrel::test {

using namespace std::chrono_literals;

// Calls `condition` every 20 ms until it holds or `timeout` has passed.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

class ChildProcess {
public:
    // Starts argv[0] (searched in PATH) with the rest as arguments. With
    // `readStdout` its standard output can be read line by line.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                               bool readStdout = false);
    // Kills the process if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 10s);
    void signal(int number);
    // The wait status once the process has ended, nullopt while it runs
    // after `timeout`.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 10s);
    bool running() { return !waitExit(0ms).has_value(); }

private:
    ChildProcess(pid_t pid, int out) : pid_(pid), out_(out) {}

    pid_t pid_;
    int out_;
    std::string buffered_;
    std::optional<int> status_;
};

class PrivateXServer {
public:
    // Starts Xvfb with one screen ("WxHxDEPTH") on a free display and points
    // DISPLAY at it; nullptr when it cannot start.
    static std::unique_ptr<PrivateXServer> start(const std::string& screen = "1920x1080x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

private:
    PrivateXServer(std::unique_ptr<ChildProcess> process, std::string previousDisplay)
        : process_(std::move(process)), previousDisplay_(std::move(previousDisplay)) {}

    std::unique_ptr<ChildProcess> process_;
    std::string previousDisplay_;
};

// Synthetic input through XTest; every call waits until the server has
// taken the events.
void movePointer(X11Display& display, int x, int y);
void pressButton(X11Display& display);
void releaseButton(X11Display& display);
void clickAt(X11Display& display, int x, int y);
void pressKey(X11Display& display, unsigned long keysym);

// The topmost mapped top-level window of that title other than `except`,
// with its client rectangle in screen coordinates.
struct ShownWindow {
    WindowId window = kNoWindow;
    Rect rect;
};
std::optional<ShownWindow> findShownWindow(X11Display& display, const std::string& title,
                                           WindowId except = kNoWindow);

// Windows of the test's own connection, and their properties; each call
// waits until the server has done it.
WindowId createWindow(X11Display& display, WindowId parent, Rect rect, int border = 0,
                      bool mapped = true);
void destroyWindow(X11Display& display, WindowId window);
void raiseWindow(X11Display& display, WindowId window);
void setTextProperty(X11Display& display, WindowId window, const char* property, const char* type,
                     const std::string& text);
// A list of 32-bit items (ATOM, WINDOW, or a type named after the property).
void setLongsProperty(X11Display& display, WindowId window, const char* property, const char* type,
                      const std::vector<long>& values);

// The device-order pixel at a client point of a window, or nullopt.
std::optional<uint32_t> pixelAt(X11Display& display, WindowId window, int x, int y);

}  // namespace kestrel::test
