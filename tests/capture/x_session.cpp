#include "tests/capture/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/x11/x11_error_trap.h"

extern char** environ;

namespace kestrel::test {
namespace {

// The next line from `fd`, keeping what follows it in `buffered`.
std::optional<std::string> readLineFrom(int fd, std::string& buffered,
                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto newline = buffered.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered.substr(0, newline);
            buffered.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (fd < 0 || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[256];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            return std::nullopt;
        }
        buffered.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  bool readStdout) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (readStdout && pipe2(pipeFds, O_CLOEXEC) != 0) {
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readStdout) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (readStdout) {
        close(pipeFds[1]);
    }
    if (error != 0) {
        if (readStdout) {
            close(pipeFds[0]);
        }
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pipeFds[0]));
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) {
        close(out_);
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    return readLineFrom(out_, buffered_, timeout);
}

void ChildProcess::signal(int number) {
    if (!status_) {
        kill(pid_, number);
    }
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    waitUntil(
        [this] {
            int status = 0;
            if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            }
            return status_.has_value();
        },
        timeout);
    return status_;
}

std::unique_ptr<PrivateXServer> PrivateXServer::start(const std::string& screen) {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return nullptr;
    }
    // Xvfb writes the display number it chose to the descriptor it is given;
    // that descriptor has to survive the exec.
    int writeEnd = dup(fds[1]);
    close(fds[1]);
    auto process = ChildProcess::start({"Xvfb", "-displayfd", std::to_string(writeEnd), "-screen",
                                        "0", screen, "-nolisten", "tcp", "-noreset"});
    close(writeEnd);
    std::string buffered;
    std::optional<std::string> number =
        process ? readLineFrom(fds[0], buffered, 20s) : std::nullopt;
    close(fds[0]);
    if (!number || number->empty()) {
        return nullptr;
    }
    const char* previous = std::getenv("DISPLAY");
    setenv("DISPLAY", (":" + *number).c_str(), 1);
    return std::unique_ptr<PrivateXServer>(
        new PrivateXServer(std::move(process), previous ? previous : ""));
}

PrivateXServer::~PrivateXServer() {
    process_->signal(SIGTERM);
    process_->waitExit(5s);
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
}

void movePointer(X11Display& display, int x, int y) {
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XSync(display.get(), False);
}

void pressButton(X11Display& display) {
    XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
    XSync(display.get(), False);
}

void releaseButton(X11Display& display) {
    XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
    XSync(display.get(), False);
}

void clickAt(X11Display& display, int x, int y) {
    movePointer(display, x, y);
    pressButton(display);
    releaseButton(display);
}

void pressKey(X11Display& display, unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display.get(), keysym);
    XTestFakeKeyEvent(display.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), code, False, CurrentTime);
    XSync(display.get(), False);
}

std::optional<ShownWindow> findShownWindow(X11Display& display, const std::string& title,
                                           WindowId except) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display.get(), display.root(), &root, &parent, &children, &n)) {
        return std::nullopt;
    }
    XPtr<Window> owned(children);
    X11ErrorTrap trap(display.get());
    for (unsigned int i = n; i-- > 0;) {
        auto window = static_cast<WindowId>(children[i]);
        XWindowAttributes attributes{};
        if (window != except && windowTitle(display, window) == title &&
            XGetWindowAttributes(display.get(), window, &attributes) &&
            attributes.map_state == IsViewable) {
            if (std::optional<Rect> rect = clientRect(display, window)) {
                return ShownWindow{window, *rect};
            }
        }
    }
    return std::nullopt;
}

WindowId createWindow(X11Display& display, WindowId parent, Rect rect, int border, bool mapped) {
    Window w = XCreateSimpleWindow(
        display.get(), parent, rect.x, rect.y, static_cast<unsigned>(rect.width),
        static_cast<unsigned>(rect.height), static_cast<unsigned>(border), 0, 0xFFFFFF);
    if (mapped) {
        XMapWindow(display.get(), w);
    }
    XSync(display.get(), False);
    return static_cast<WindowId>(w);
}

void destroyWindow(X11Display& display, WindowId window) {
    XDestroyWindow(display.get(), window);
    XSync(display.get(), False);
}

void raiseWindow(X11Display& display, WindowId window) {
    XRaiseWindow(display.get(), window);
    XSync(display.get(), False);
}

void setTextProperty(X11Display& display, WindowId window, const char* property, const char* type,
                     const std::string& text) {
    XChangeProperty(display.get(), window, display.atom(property), display.atom(type), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XSync(display.get(), False);
}

void setLongsProperty(X11Display& display, WindowId window, const char* property, const char* type,
                      const std::vector<long>& values) {
    XChangeProperty(display.get(), window, display.atom(property), display.atom(type), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(display.get(), False);
}

std::optional<uint32_t> pixelAt(X11Display& display, WindowId window, int x, int y) {
    X11ErrorTrap trap(display.get());
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), window, &attributes) ||
        attributes.map_state != IsViewable || x < 0 || y < 0 || x >= attributes.width ||
        y >= attributes.height) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    if (trap.failed()) {
        return std::nullopt;
    }
    return pixel;
}

}  // namespace kestrel::test
