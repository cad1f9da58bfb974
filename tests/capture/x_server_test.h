#pragma once
// Fixture of the tests that need an X server of their own: a private Xvfb
// for each test (they look at every top-level window, grab the pointer or
// cover the desktop, so no earlier test may leave anything behind), a
// connection to it, and the test window program as a foreign window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"
#include "tests/capture/x_session.h"
#include "tests/support/child_process.h"
#include "tests/support/private_x_server.h"

namespace kestrel::test {

struct TestWindow {
    std::unique_ptr<ChildProcess> process;
    WindowId window = kNoWindow;
};

class XServerTest : public ::testing::Test {
protected:
    // The private server's screen, "WIDTHxHEIGHTxDEPTH".
    virtual std::string screen() const { return "1920x1080x24"; }

    void SetUp() override {
        std::string error;
        server_ = PrivateXServer::start(screen(), &error);
        ASSERT_NE(server_, nullptr) << error;
        display_ = X11Display::open();
        ASSERT_NE(display_, nullptr);
    }

    X11Display& display() { return *display_; }

    // Starts tools/testwindow with `args`; its window is on screen on return.
    TestWindow startTestWindow(const std::vector<std::string>& args) {
        std::vector<std::string> argv{std::string(KESTREL_BIN_DIR) + "/testwindow"};
        argv.insert(argv.end(), args.begin(), args.end());
        TestWindow w;
        w.process = ChildProcess::start(argv, {.readStdout = true});
        EXPECT_NE(w.process, nullptr);
        if (w.process) {
            std::optional<std::string> id = w.process->readLine();
            EXPECT_TRUE(id.has_value()) << "testwindow printed no window id";
            w.window = id ? static_cast<WindowId>(std::stoul(*id)) : kNoWindow;
        }
        return w;
    }

private:
    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<X11Display> display_;
};

}  // namespace kestrel::test
