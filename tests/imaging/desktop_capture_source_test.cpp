// The live capture's grab on a scripted desktop: finding the window again by
// its title, minimised and vanishing windows, regions outside the window,
// pixel order and the reuse of the pixel array.

#include "viewer/imaging/desktop_capture_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/support/fake_desktop_windows.h"

namespace kestrel {
namespace {

using test::FakeDesktopWindows;
using test::FakeWindow;

// Device order: red in bits 16-23. The same colours as pixel words have red
// in bits 0-7.
constexpr uint32_t kDeviceRed = 0xFF0000;
constexpr uint32_t kDeviceBlue = 0x0000FF;
constexpr uint32_t kDeviceOrange = 0xFF8000;
// Pixel-word forms of the device colours above, with the red and blue bytes swapped: device red
// 0xFF0000 becomes 0x0000FF, and device orange 0xFF8000 (red FF, green 80, blue 00) becomes
// 0x0080FF.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kOrange = 0x0080FF;
constexpr uint32_t kGreen = 0x00FF00;  // the same in both orders

const std::string kTitle = "Paint - picture.bmp";

// Each test starts with one fake window whose client area is 200 by 150 at (100, 50), filled
// device red, and an image that captures a region of it through a DesktopCaptureSource over the
// fake desktop.
class DesktopCaptureSourceTest : public ::testing::Test {
protected:
    DesktopCaptureSourceTest() {
        window = desktop.add(FakeWindow(kTitle, {100, 50, 200, 150}, kDeviceRed));
        image.source = ImageSource::WindowCapture;
        // Region x, y, width, height: 40 by 30 pixels from column 10 and row 20 of the window, so
        // a grab copies window columns 10-49 and rows 20-49.
        image.captureTarget =
            std::make_unique<CaptureTarget>(CaptureTarget{window, kTitle, {10, 20, 40, 30}});
        image.captureSource = &source;
    }

    // Row-major index y * width + x, widened to size_t before multiplying; at() throws when out of
    // range, so an image of the wrong size fails the test instead of reading past the end.
    uint32_t pixel(int x, int y) const {
        return image.pixels.at(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                               static_cast<size_t>(x));
    }
    // Every pixel of the image has this word.
    bool allPixels(uint32_t word) const {
        // std::all_of is true on an empty range, so the emptiness check stops an image with no
        // pixels from passing for every word.
        return !image.pixels.empty() && std::all_of(image.pixels.begin(), image.pixels.end(),
                                                    [&](uint32_t p) { return p == word; });
    }

    FakeDesktopWindows desktop;
    // Declared before image, so image is destroyed first and never outlives the source its
    // captureSource points at.
    DesktopCaptureSource source{desktop};
    // Id of the first window; tests compare the target's window with it to see whether a grab
    // moved to another window.
    WindowId window;
    ImageBuffer image;
};

TEST_F(DesktopCaptureSourceTest, CopiesTheRegionInPixelWordOrder) {
    // Window (10, 20) is image (0, 0), and window (49, 49) is image (39, 29), the region's last
    // pixel.
    desktop.window(window).fill({10, 20, 1, 1}, kDeviceOrange);
    desktop.window(window).fill({49, 49, 1, 1}, kDeviceBlue);
    desktop.window(window).fill({50, 20, 1, 1}, kGreen);  // just right of the region

    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 30);
    ASSERT_EQ(image.pixels.size(), 40u * 30u);
    EXPECT_EQ(pixel(0, 0), kOrange);
    EXPECT_EQ(pixel(39, 29), kBlue);
    // Window (50, 20) lies one column past the region, so its green is never copied and image (39,
    // 0) stays red.
    EXPECT_EQ(pixel(39, 0), kRed);
    EXPECT_EQ(pixel(1, 0), kRed);
    // A single grab makes exactly one copy from the window.
    EXPECT_EQ(desktop.copies(window), 1);
}

TEST_F(DesktopCaptureSourceTest, KeepsThePixelArrayWhileTheSizeStays) {
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    // The buffer's address is kept so the second grab of the same 40 by 30 size can be shown to
    // write into the same array.
    const uint32_t* first = image.pixels.data();
    desktop.window(window).fill({0, 0, 200, 150}, kDeviceBlue);
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    EXPECT_EQ(image.pixels.data(), first);
    EXPECT_TRUE(allPixels(kBlue));

    // A new region size makes the grab resize the image to 64 by 32.
    image.captureTarget->area = {0, 0, 64, 32};
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.pixels.size(), 64u * 32u);
}

// What happens to the window between two grabs, and what the grab finds.
struct WindowEvent {
    const char* name;
    // Runs between the first and second grab, given the fake desktop and the id of the original
    // window.
    std::function<void(FakeDesktopWindows&, WindowId)> happen;
    // What the second grab returns.
    GrabResult result;
    uint32_t pixels;        // every pixel of the image afterwards
    std::string title;      // the target's title afterwards
    bool followsNewWindow;  // the target names another window afterwards
};

// gtest prints a parameter with this in failure messages, so a failing case shows its name instead
// of raw bytes.
void PrintTo(const WindowEvent& event, std::ostream* out) {
    *out << event.name;
}

class WindowEvents : public DesktopCaptureSourceTest,
                     public ::testing::WithParamInterface<WindowEvent> {};

TEST_P(WindowEvents, TheGrabFollowsTheWindow) {
    // The first grab fixes the starting state: a 40 by 30 all-red image of the original window.
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    ASSERT_TRUE(allPixels(kRed));

    GetParam().happen(desktop, window);
    EXPECT_EQ(grabWindowImage(image), GetParam().result);
    // A grab that does not succeed leaves the previous red pixels and the 40 by 30 size as they
    // were.
    EXPECT_TRUE(allPixels(GetParam().pixels));
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 30);
    ASSERT_NE(image.captureTarget, nullptr);
    EXPECT_EQ(image.captureTarget->title, GetParam().title);
    EXPECT_EQ(image.captureTarget->window != window, GetParam().followsNewWindow);
    // Only a successful grab that moved to another window must name a window the desktop still
    // has.
    if (GetParam().followsNewWindow && GetParam().result == GrabResult::Grabbed) {
        EXPECT_TRUE(desktop.windowExists(image.captureTarget->window));
    }
}

// The replacement windows have the same 200 by 150 size, so the region at (10, 20) still lies
// inside them.
FakeWindow paintWindow(const std::string& title, uint32_t colour) {
    return FakeWindow(title, {300, 300, 200, 150}, colour);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopCaptureSource, WindowEvents,
    ::testing::Values(WindowEvent{"Repainted",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      d.window(w).fill({0, 0, 200, 150}, kDeviceBlue);
                                  },
                                  GrabResult::Grabbed, kBlue, kTitle, false},
                      WindowEvent{"Renamed",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      // The window keeps its id, so the grab stays with it and the
                                      // target takes up the new title.
                                      d.window(w).title = kTitle + " *";
                                      d.window(w).fill({0, 0, 200, 150}, kDeviceBlue);
                                  },
                                  GrabResult::Grabbed, kBlue, kTitle + " *", false},
                      WindowEvent{"ClosedAndReopenedWithTheSameTitle",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      // The old id is gone; of the two new windows only the second
                                      // has the stored title, so the grab finds it and reads
                                      // green.
                                      d.remove(w);
                                      d.add(paintWindow("Other", kDeviceRed));
                                      d.add(paintWindow(kTitle, kGreen));
                                  },
                                  GrabResult::Grabbed, kGreen, kTitle, true},
                      WindowEvent{"ClosedWithSeveralOfTheSameTitleTheLastWins",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      // With two windows of the stored title, the one added later
                                      // is taken, even though another window is added after both.
                                      d.remove(w);
                                      d.add(paintWindow(kTitle, kDeviceBlue));
                                      d.add(paintWindow(kTitle, kGreen));
                                      d.add(paintWindow("Other", kDeviceRed));
                                  },
                                  GrabResult::Grabbed, kGreen, kTitle, true},
                      WindowEvent{"ClosedForGood",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      // A title that only adds a suffix does not count as the
                                      // same, so the grab reports NoWindow and keeps the red
                                      // pixels and old title.
                                      d.remove(w);
                                      d.add(paintWindow(kTitle + " *", kGreen));
                                  },
                                  GrabResult::NoWindow, kRed, kTitle, false},
                      WindowEvent{"Minimised",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      // While minimised the grab copies nothing and does not take
                                      // up the new title, so both the red pixels and the stored
                                      // title remain.
                                      d.window(w).minimised = true;
                                      d.window(w).title = "renamed while minimised";
                                      d.window(w).fill({0, 0, 200, 150}, kDeviceBlue);
                                  },
                                  GrabResult::Minimised, kRed, kTitle, false},
                      // The window goes after the checks, just before the copy: 3 calls
                      // (exists, minimised, title) come first.
                      WindowEvent{"VanishingDuringTheGrab",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      d.after(3, [&d, w] { d.remove(w); });
                                  },
                                  GrabResult::NoWindow, kRed, kTitle, false},
                      WindowEvent{"MinimisedDuringTheGrab",
                                  [](FakeDesktopWindows& d, WindowId w) {
                                      d.after(3, [&d, w] { d.window(w).minimised = true; });
                                  },
                                  GrabResult::Minimised, kRed, kTitle, false}),
    [](const auto& event) { return std::string(event.param.name); });

TEST_F(DesktopCaptureSourceTest, RegionsOutsideTheWindowAreBlack) {
    // Worked case: region (180, 140, 40, 30) on the 200 by 150 window covers window columns
    // 180-199 and rows 140-149, so image (0, 0) to (19, 9) is red and the rest black.
    const struct {
        const char* name;
        Rect area;
        Rect inside;  // the part of the region (image coordinates) inside the window
    } cases[] = {
        {"partly right and below", {180, 140, 40, 30}, {0, 0, 20, 10}},
        {"partly left and above", {-5, -10, 40, 30}, {5, 10, 35, 20}},
        {"wholly outside", {400, 10, 40, 30}, {}},
        {"larger than the window", {-1, -1, 202, 152}, {1, 1, 200, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image.captureTarget->area = c.area;
        ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
        ASSERT_EQ(image.width, c.area.width);
        ASSERT_EQ(image.height, c.area.height);
        for (int y = 0; y < c.area.height; ++y) {
            for (int x = 0; x < c.area.width; ++x) {
                // Pixels outside the window must read 0, every byte zero, not the window's colour.
                ASSERT_EQ(pixel(x, y), c.inside.contains({x, y}) ? kRed : 0u) << x << "," << y;
            }
        }
    }
}

TEST_F(DesktopCaptureSourceTest, AWindowResizedSmallerKeepsTheRegionsSize) {
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    FakeWindow& w = desktop.window(window);
    // Window columns 10-29 and rows 20-34 of the region remain, which are image columns 0-19 and
    // rows 0-14.
    w.client.width = 30;   // the region spans columns 10-49
    w.client.height = 35;  // and rows 20-49
    w.pixels.clear();
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    // The last image pixel still inside the shrunken window; one column right or one row down is
    // black.
    EXPECT_EQ(pixel(19, 14), kRed);
    EXPECT_EQ(pixel(20, 14), 0u);
    EXPECT_EQ(pixel(19, 15), 0u);
}

TEST_F(DesktopCaptureSourceTest, RefusesWhatNamesNoRegionOrNoWindow) {
    ASSERT_EQ(grabWindowImage(image), GrabResult::Grabbed);
    // Zero width, negative height, and either side one over kMaxCaptureSide: each grab returns
    // Grabbed but leaves the image as it was and copies nothing, so the count stays at the first
    // grab's one.
    const Rect areas[] = {{0, 0, 0, 30},
                          {0, 0, 40, -1},
                          {0, 0, kMaxCaptureSide + 1, 1},
                          {0, 0, 1, kMaxCaptureSide + 1}};
    for (Rect area : areas) {
        image.captureTarget->area = area;
        EXPECT_EQ(grabWindowImage(image), GrabResult::Grabbed);
        EXPECT_TRUE(allPixels(kRed));
        EXPECT_EQ(image.width, 40);
    }
    EXPECT_EQ(desktop.copies(window), 1);

    // A stored window that has gone is not looked for under an empty title,
    // however many untitled windows there are.
    desktop.add(FakeWindow("", {0, 0, 100, 100}, kGreen));
    image.captureTarget->area = {0, 0, 4, 4};
    image.captureTarget->title.clear();
    desktop.remove(window);
    EXPECT_EQ(grabWindowImage(image), GrabResult::NoWindow);

    // Neither a target naming no window nor no target at all grabs anything, and the red pixels
    // from the first grab survive both.
    image.captureTarget->window = kNoWindow;
    EXPECT_EQ(grabWindowImage(image), GrabResult::NoWindow);
    image.captureTarget.reset();
    EXPECT_EQ(grabWindowImage(image), GrabResult::NoWindow);
    EXPECT_TRUE(allPixels(kRed));
}

// What the capture timer's refresh makes of a lost window: a File image with
// the last picture and no target.
TEST_F(DesktopCaptureSourceTest, ALostWindowLeavesAFileImageWithTheLastPicture) {
    // refreshCapture turns a NoWindow result into a plain File image: the target is dropped and
    // the last grabbed pixels stay.
    ASSERT_EQ(refreshCapture(image), GrabResult::Grabbed);
    desktop.remove(window);
    EXPECT_EQ(refreshCapture(image), GrabResult::NoWindow);
    EXPECT_EQ(image.source, ImageSource::File);
    EXPECT_EQ(image.captureTarget, nullptr);
    EXPECT_TRUE(allPixels(kRed));
}

}  // namespace
}  // namespace kestrel
