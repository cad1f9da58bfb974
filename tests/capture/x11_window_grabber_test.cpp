// Copies of a foreign window's pixels: device order, the window's own
// colours, off-screen parts, child windows, refusals; through MIT-SHM and
// through XGetImage, on 24-bit and 16-bit screens.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_window_grabber.h"
#include "tests/capture/x_server_test.h"

namespace kestrel::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x3366CC;
constexpr uint32_t kGrey = 0x808080;
constexpr size_t kDesktopWords = size_t{1920} * 1080;

// Each test runs twice through this fixture: with the bool parameter true the grabber is built to
// use MIT-SHM, with it false it uses XGetImage, and usesShm() must report that same choice back.
class X11GrabberTest : public XServerTest, public ::testing::WithParamInterface<bool> {
protected:
    bool shm() const { return GetParam(); }
};

// Reads one pixel from a row-major copy whose rows are stride words long, so stride has to be the
// width of the area that was grabbed; for example stride 640 and (10, 2) give index 2 * 640 + 10 =
// 1290.
uint32_t at(const std::vector<uint32_t>& picture, int32_t stride, int x, int y) {
    return picture[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
}

TEST_P(X11GrabberTest, CopiesTheClientAreaInDeviceOrder) {
    TestWindow w = startTestWindow({"--pos", "100,50", "--size", "640x480", "--background",
                                    "3366CC", "--white", "100,80,200x150"});
    X11WindowGrabber grabber(display(), shm());
    EXPECT_EQ(grabber.usesShm(), shm());

    // Filled with a sentinel so that any word the grabber never writes can be told apart from a
    // real pixel.
    std::vector<uint32_t> picture(kDesktopWords, 0xDEADBEEF);
    std::optional<Rect> area = grabber.grabClientArea(w.window, picture);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->x, 100);
    EXPECT_EQ(area->y, 50);
    ASSERT_EQ(area->width, 640);
    ASSERT_EQ(area->height, 480);
    size_t white = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The white rectangle at (100, 80), 200 x 150, covers x from 100 to 299 and y from 80
            // to 229, which gives 200 * 150 = 30000 white pixels.
            const bool inside = x >= 100 && x < 300 && y >= 80 && y < 230;
            const uint32_t p = at(picture, 640, x, y);
            ASSERT_EQ(p, inside ? kWhite : kBlue) << x << "," << y;
            white += p == kWhite;
        }
    }
    EXPECT_EQ(white, 200u * 150u);

    // A rectangle of it, then a larger one: the shared segment is reused
    // and grown as needed.
    std::vector<uint32_t> part(20 * 10);
    // The rectangle is in client coordinates and covers x 290 to 309 and y 225 to 234; white stops
    // at client x 299 and y 229, which are index 9 in x and index 4 in y of the part.
    ASSERT_TRUE(grabber.grab(w.window, {290, 225, 20, 10}, part));
    EXPECT_EQ(at(part, 20, 9, 4), kWhite);
    EXPECT_EQ(at(part, 20, 10, 4), kBlue);
    EXPECT_EQ(at(part, 20, 9, 5), kBlue);
    ASSERT_TRUE(grabber.grabClientArea(w.window, picture));
    EXPECT_EQ(at(picture, 640, 299, 229), kWhite);
}

TEST_P(X11GrabberTest, ChildWindowsShowInTheParentsPicture) {
    TestWindow w =
        startTestWindow({"--size", "640x480", "--background", "3366CC", "--child", "40,60,500x400",
                         "--child-background", "808080", "--white", "100,80,200x150"});
    X11WindowGrabber grabber(display(), shm());
    std::vector<uint32_t> picture(kDesktopWords);
    ASSERT_TRUE(grabber.grabClientArea(w.window, picture));
    EXPECT_EQ(at(picture, 640, 10, 10), kBlue);
    // The grey child covers x 40 to 539 and y 60 to 459, so the pixel just right of the white
    // rectangle's edge at (300, 229) falls inside it.
    EXPECT_EQ(at(picture, 640, 45, 65), kGrey);
    EXPECT_EQ(at(picture, 640, 100, 80), kWhite);
    EXPECT_EQ(at(picture, 640, 299, 229), kWhite);
    EXPECT_EQ(at(picture, 640, 300, 229), kGrey);
}

// A 0x0 white rectangle leaves the whole window blue. With the window at (-50, -40), client pixels
// with x below 50 or y below 40 lie off screen and must come back as 0, not as the sentinel.
TEST_P(X11GrabberTest, PartsOffScreenOrOutsideTheWindowAreBlack) {
    TestWindow w = startTestWindow(
        {"--pos", "-50,-40", "--size", "300x200", "--background", "3366CC", "--white", "0,0,0x0"});
    X11WindowGrabber grabber(display(), shm());
    std::vector<uint32_t> picture(kDesktopWords, 0xDEADBEEF);
    ASSERT_TRUE(grabber.grabClientArea(w.window, picture));
    EXPECT_EQ(at(picture, 300, 0, 0), 0u);
    EXPECT_EQ(at(picture, 300, 49, 100), 0u);
    EXPECT_EQ(at(picture, 300, 100, 39), 0u);
    EXPECT_EQ(at(picture, 300, 50, 40), kBlue);
    EXPECT_EQ(at(picture, 300, 299, 199), kBlue);

    std::vector<uint32_t> edge(40 * 40, 0xDEADBEEF);
    // The rectangle runs 20 pixels past the 300 x 200 client area, so index 19 is client 299
    // (blue) and index 20 is client 300, outside the window (black).
    ASSERT_TRUE(grabber.grab(w.window, {280, 180, 40, 40}, edge));  // beyond the right and bottom
    EXPECT_EQ(at(edge, 40, 19, 19), kBlue);
    EXPECT_EQ(at(edge, 40, 20, 19), 0u);
    EXPECT_EQ(at(edge, 40, 19, 20), 0u);
    EXPECT_EQ(at(edge, 40, 39, 39), 0u);
}

TEST_P(X11GrabberTest, RowsThatDoNotFitAreLeftOut) {
    TestWindow w =
        startTestWindow({"--size", "400x300", "--background", "3366CC", "--white", "0,0,0x0"});
    X11WindowGrabber grabber(display(), shm());
    // The buffer holds 100 full rows of 400 plus 399 words, one word short of a 101st row, so the
    // reported height is cut to 100 and word 40000 stays untouched.
    std::vector<uint32_t> picture(400 * 100 + 399, 0xDEADBEEF);
    std::optional<Rect> area = grabber.grabClientArea(w.window, picture);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width, 400);
    EXPECT_EQ(area->height, 100);
    EXPECT_EQ(picture[400 * 100 - 1], kBlue);
    EXPECT_EQ(picture[400 * 100], 0xDEADBEEF);  // nothing written beyond the rows
}

TEST_P(X11GrabberTest, RefusesWhatItCannotRead) {
    TestWindow w = startTestWindow({"--size", "400x300"});
    X11WindowGrabber grabber(display(), shm());
    // The buffer has 99 words, too few for a 10 x 10 rectangle, so the grab is refused. The
    // kNoWindow id is refused as well.
    std::vector<uint32_t> small(10 * 10 - 1);
    EXPECT_FALSE(grabber.grab(w.window, {0, 0, 10, 10}, small));
    EXPECT_FALSE(grabber.grab(kNoWindow, {0, 0, 1, 1}, small));

    WindowId unmapped = createWindow(display(), display().root(), {0, 0, 50, 50}, 0, false);
    std::vector<uint32_t> picture(kDesktopWords);
    EXPECT_FALSE(grabber.grabClientArea(unmapped, picture));

    // After the helper process has exited, its window id names nothing, and both grab forms fail
    // instead of returning stale pixels.
    w.process->signal(SIGTERM);
    ASSERT_TRUE(w.process->waitExit());
    EXPECT_FALSE(grabber.grabClientArea(w.window, picture));
    EXPECT_FALSE(grabber.grab(w.window, {0, 0, 10, 10}, picture));
}

// Gives the two instances the readable suffixes Shm and XGetImage in the test names.
std::string methodName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Shm" : "XGetImage";
}

INSTANTIATE_TEST_SUITE_P(ShmAndPlain, X11GrabberTest, ::testing::Bool(), methodName);

// A 16-bit screen packs its pixels differently; the copy still comes out
// as 8-bit channels in device order.
class X11GrabberDepth16Test : public X11GrabberTest {
protected:
    // Runs the server with a 16-bit screen, so the grabber has to widen packed pixels into 8-bit
    // channels.
    std::string screen() const override { return "640x480x16"; }
};

TEST_P(X11GrabberDepth16Test, ConvertsToDeviceOrder) {
    TestWindow w =
        startTestWindow({"--size", "200x100", "--background", "FF0000", "--white", "10,10,20x20"});
    X11WindowGrabber grabber(display(), shm());
    std::vector<uint32_t> picture(640 * 480);
    ASSERT_TRUE(grabber.grabClientArea(w.window, picture));
    // Full-intensity red and white are expected to come back exactly as 0xFF0000 and 0xFFFFFF
    // after the 16-bit round trip.
    EXPECT_EQ(at(picture, 200, 0, 0), 0xFF0000u);
    EXPECT_EQ(at(picture, 200, 10, 10), kWhite);
}

INSTANTIATE_TEST_SUITE_P(ShmAndPlain, X11GrabberDepth16Test, ::testing::Bool(), methodName);

}  // namespace
}  // namespace kestrel::test
