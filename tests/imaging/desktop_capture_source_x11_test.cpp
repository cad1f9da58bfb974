// The live capture's grab on a real X server: the texture follows what the
// foreign window shows, a shrunken window leaves the rest of the region
// black, and a closed window is reported gone.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "platform/x11/x11_desktop_windows.h"
#include "tests/capture/x_server_test.h"
#include "tests/support/wait_until.h"
#include "viewer/imaging/desktop_capture_source.h"

// Last: its macros (None, Status) clash with the test framework's names.
#include <X11/Xlib.h>

namespace kestrel::test {
namespace {

// Pixel words: red in bits 0-7.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBackground = 0xCC6633;  // testwindow's 3366CC

class DesktopCaptureSourceX11Test : public XServerTest {
protected:
    uint32_t pixel(int x, int y) const {
        return image.pixels.at(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                               static_cast<size_t>(x));
    }
    // Grabs until `condition` holds for the image (the server draws on its own time).
    template <typename Condition>
    bool grabUntil(Condition condition) {
        return waitUntil(
            [&] { return grabWindowImage(image) == GrabResult::Grabbed && condition(); });
    }
    // Paints a rectangle of the foreign window from this connection, as its
    // program would when the user paints.
    void paint(WindowId window, Rect area, unsigned long rgb) {
        Display* d = display().get();
        GC gc = XCreateGC(d, window, 0, nullptr);
        XSetForeground(d, gc, rgb);  // the 24-bit TrueColor visual takes RGB as is
        XFillRectangle(d, window, gc, area.x, area.y, static_cast<unsigned>(area.width),
                       static_cast<unsigned>(area.height));
        XFreeGC(d, gc);
        XSync(d, False);
    }

    ImageBuffer image;
};

TEST_F(DesktopCaptureSourceX11Test, ThePixelsFollowTheWindowsRepaint) {
    TestWindow w = startTestWindow({"--title", "Paint - canvas", "--pos", "50,40", "--size",
                                    "640x480", "--white", "100,80,300x200"});
    ASSERT_NE(w.window, kNoWindow);
    X11DesktopWindows desktop(display());
    DesktopCaptureSource source(desktop);
    image.source = ImageSource::WindowCapture;
    image.captureTarget = std::make_unique<CaptureTarget>(
        CaptureTarget{w.window, "Paint - canvas", {100, 80, 300, 200}});
    image.captureSource = &source;

    ASSERT_TRUE(grabUntil([&] {
        return std::all_of(image.pixels.begin(), image.pixels.end(),
                           [](uint32_t p) { return p == kWhite; });
    }));
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 200);
    const uint32_t* pixels = image.pixels.data();

    // Painted again at each try: a late expose makes testwindow repaint
    // its own picture over ours.
    ASSERT_TRUE(grabUntil([&] {
        paint(w.window, {110, 90, 20, 10}, 0xFF0000);
        return pixel(10, 10) == kRed;
    }));
    EXPECT_EQ(pixel(29, 19), kRed);
    EXPECT_EQ(pixel(30, 19), kWhite);
    EXPECT_EQ(pixel(9, 10), kWhite);
    EXPECT_EQ(image.pixels.data(), pixels);

    // Shrunk to 250 x 200: the region's columns from 150 and rows from 120
    // lie outside the window now.
    XResizeWindow(display().get(), w.window, 250, 200);
    XSync(display().get(), False);
    // (A resize clears the window; testwindow paints it again on the expose.)
    ASSERT_TRUE(grabUntil([&] { return pixel(150, 0) == 0u && pixel(149, 119) == kWhite; }));
    EXPECT_EQ(image.width, 300);
    EXPECT_EQ(pixel(149, 120), 0u);
    EXPECT_EQ(pixel(299, 199), 0u);

    // A region partly off the screen's right edge reads black there.
    XMoveResizeWindow(display().get(), w.window, 1800, 40, 640, 480);
    XSync(display().get(), False);
    image.captureTarget->area = {0, 0, 200, 10};
    ASSERT_TRUE(grabUntil([&] {
        paint(w.window, {0, 0, 640, 480}, 0x3366CC);
        return pixel(0, 0) == kBackground;
    }));
    EXPECT_EQ(pixel(119, 5), kBackground);
    EXPECT_EQ(pixel(120, 5), 0u);

    w.process->signal(SIGTERM);
    ASSERT_TRUE(w.process->waitExit().has_value());
    EXPECT_TRUE(waitUntil([&] { return grabWindowImage(image) == GrabResult::NoWindow; }));
    EXPECT_EQ(pixel(0, 0), kBackground);
}

}  // namespace
}  // namespace kestrel::test
