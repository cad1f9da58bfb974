// snapmate as the user meets it: a copy of the program in a directory of its
// own, a foreign window with a white rectangle, and real pointer events on
// a private X server without a window manager (the dialog's client area
// starts at the screen's top-left corner).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/texture_ini.h"
#include "tests/capture/x_server_test.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x3366CC;
constexpr uint32_t kGreen = 0x22AA44;
// The frame's background beyond a picture smaller than itself.
constexpr uint32_t kFrameBackground = 0xC8C8C8;
constexpr uint32_t kOrange = 0xFF6400;
constexpr unsigned long kEscapeKeysym = 0xFF1B;
constexpr unsigned long kReturnKeysym = 0xFF0D;

// Places in the dialog's client area (see the two layouts).
constexpr Point kCaptureButton{50, 10};
constexpr Point kFrameTopLeft{0, 20};  // compact layout
constexpr Point kOkButton{1820, 290};  // full-desktop layout
constexpr Point kCancelButton{1820, 310};

class SnapmateTest : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // snapmate writes "texture.ini" beside its executable.
        fs::copy_file(fs::path(KESTREL_BIN_DIR) / "snapmate", program());
    }

    std::string program() const { return dir_.file("snapmate"); }
    std::string iniPath() const { return dir_.file("texture.ini"); }

    void startSnapmate() {
        snapmate_ = ChildProcess::start({program()});
        ASSERT_NE(snapmate_, nullptr);
        ASSERT_TRUE(waitUntil([&] {
            std::optional<ShownWindow> w = findShownWindow(display(), "snapmate");
            dialog_ = w ? w->window : kNoWindow;
            return w && w->rect.width == 384 && w->rect.height == 216;
        })) << "no compact snapmate dialog";
    }

    void clickDialog(Point at) {
        std::optional<Rect> r = clientRect(display(), dialog_);
        ASSERT_TRUE(r);
        clickAt(display(), r->x + at.x, r->y + at.y);
    }

    bool dialogShows(Point at, uint32_t colour) {
        return pixelAt(display(), dialog_, at.x, at.y) == colour;
    }

    // "Capture", the pointer over `screenPoint` until the frame shows the
    // window there (whose picture starts with `pictureTopLeft`), the click.
    void pick(Point screenPoint, uint32_t pictureTopLeft) {
        clickDialog(kCaptureButton);
        movePointer(display(), screenPoint.x, screenPoint.y);
        ASSERT_TRUE(waitUntil([&] { return dialogShows(kFrameTopLeft, pictureTopLeft); }))
            << "the frame never showed the window under the pointer";
        pressButton(display());
        releaseButton(display());
    }

    // Waits for the full-desktop view, where the frame shows the marked
    // picture one to one: `at` in picture coordinates shows `colour`. Until
    // the detection has run the frame draws nothing, and what was on the
    // screen before shows through; `colour` has to tell them apart.
    void waitForFound(Point at, uint32_t colour) {
        ASSERT_TRUE(waitUntil([&] {
            std::optional<Rect> r = clientRect(display(), dialog_);
            return r && r->width == 1920 && r->height == 1080 && dialogShows(at, colour);
        })) << "no detected region shown";
    }

    void expectCleanExit() {
        std::optional<int> status = snapmate_->waitExit();
        ASSERT_TRUE(status) << "snapmate did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    }

    TextureIniRecord writtenRecord() {
        std::error_code ec;
        EXPECT_EQ(fs::file_size(iniPath(), ec), kTextureIniSize) << ec.message();
        std::string error;
        std::optional<TextureIniRecord> record = readTextureIni(iniPath(), &error);
        EXPECT_TRUE(record) << error;
        return record.value_or(TextureIniRecord{});
    }

    TempDir dir_;
    std::unique_ptr<ChildProcess> snapmate_;
    WindowId dialog_ = kNoWindow;
};

TEST_F(SnapmateTest, OkWritesTheWindowAndTheWhiteArea) {
    struct Case {
        const char* what;
        std::vector<std::string> extraArgs;
    };
    const Case cases[] = {
        {"white area on the titled window", {}},
        // The click lands on an untitled canvas; its titled parent is
        // recorded, with the region in the parent's client coordinates.
        {"white area on an untitled child", {"--child", "40,60,800x620"}},
    };
    const std::string title = "Paint – Bild ✓";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--title",      title,     "--pos",   "700,250",
                                      "--size",       "900x700", "--white", "120,90,512x512",
                                      "--background", "3366CC"};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        TestWindow paint = startTestWindow(args);
        ASSERT_NE(paint.window, kNoWindow);
        fs::remove(iniPath());
        startSnapmate();

        pick({700 + 400, 250 + 400}, kBlue);
        waitForFound({119, 89}, kOrange);
        EXPECT_TRUE(dialogShows({300, 95}, kWhite));
        clickDialog(kOkButton);
        expectCleanExit();

        TextureIniRecord record = writtenRecord();
        EXPECT_EQ(record.titleUtf8(), title);
        EXPECT_EQ(record.window, paint.window);
        EXPECT_EQ(record.x, 120);
        EXPECT_EQ(record.y, 90);
        EXPECT_EQ(record.width, 512);
        EXPECT_EQ(record.height, 512);
    }
}

TEST_F(SnapmateTest, CancelLeavesAnEarlierFileAsItWas) {
    TestWindow paint = startTestWindow({"--pos", "700,250", "--size", "900x700"});
    std::vector<uint8_t> earlier(kTextureIniSize);
    for (size_t i = 0; i < earlier.size(); ++i) {
        earlier[i] = static_cast<uint8_t>(i * 7);
    }
    writeBytes(iniPath(), earlier);
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(iniPath(), written);

    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "CANCEL");
        startSnapmate();
        pick({700 + 300, 250 + 300}, kBlue);
        waitForFound({99, 79}, kOrange);
        if (byKey) {
            pressKey(display(), kEscapeKeysym);
        } else {
            clickDialog(kCancelButton);
        }
        expectCleanExit();
        EXPECT_EQ(fileBytes(iniPath()), earlier);
        EXPECT_EQ(fs::last_write_time(iniPath()), written);
    }
}

TEST_F(SnapmateTest, WindowVanishingWhilePickingIsSurvived) {
    TestWindow going = startTestWindow({"--pos", "700,250", "--size", "900x700"});
    startSnapmate();
    clickDialog(kCaptureButton);
    movePointer(display(), 1000, 500);
    ASSERT_TRUE(waitUntil([&] { return dialogShows(kFrameTopLeft, kBlue); }));
    going.process->signal(SIGTERM);
    ASSERT_TRUE(going.process->waitExit());
    // The server drops the window once it has seen the connection close;
    // from then on snapmate finds no window at the pointer either.
    ASSERT_TRUE(waitUntil([&] { return !titledWindowAtPointer(display()); }))
        << "the window outlived its program";
    ASSERT_TRUE(pointerGrabbedByOther(display())) << "snapmate is not picking";
    pressButton(display());
    releaseButton(display());
    // The release ends the pick: snapmate lets the pointer go.
    ASSERT_TRUE(waitUntil([&] { return !pointerGrabbedByOther(display()); }))
        << "the pick did not end";
    ASSERT_TRUE(snapmate_->running());
    std::optional<Rect> compact = clientRect(display(), dialog_);
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->width, 384) << "a pick without a window must leave the compact layout";

    // Still fully working: pick a new window (of another colour, so that
    // the frame's picture of the vanished one does not pass for it).
    TestWindow next = startTestWindow(
        {"--title", "Next", "--pos", "600,300", "--size", "800x700", "--background", "22AA44"});
    pick({600 + 300, 300 + 300}, kGreen);
    waitForFound({99, 79}, kOrange);
    clickDialog(kOkButton);
    expectCleanExit();
    TextureIniRecord record = writtenRecord();
    EXPECT_EQ(record.window, next.window);
    EXPECT_EQ(record.titleUtf8(), "Next");
    EXPECT_EQ(record.width, 512);
}

// Clicks whose pixel lies outside the picture (on a border, or in rows of a
// window taller than the desktop that the picture leaves out) give an empty
// region at the click, read nothing outside the picture, and can still be
// confirmed.
TEST_F(SnapmateTest, ClicksOutsideThePictureReadNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Point click;              // screen
        uint32_t pictureTopLeft;  // what the frame shows first while picking
        Point foundAt;            // a frame pixel only the detection's result shows ...
        uint32_t foundColour;     // ... and its colour
        Rect expected;
    };
    const std::vector<std::string> border{"--pos",   "600,300",  "--size",
                                          "700x600", "--border", "10"};
    // 2400 x 1500 from (-200, -150): the picture keeps 1920 * 1080 / 2400 =
    // 864 rows; the part off the screen is black. The white area stays clear
    // of the compact dialog, which is on screen above it when it is copied.
    const std::vector<std::string> huge{"--pos",     "-200,-150", "--size",
                                        "2400x1500", "--white",   "600,300,512x512"};
    const Case cases[] = {
        {"on the window's border",
         border,
         {605, 500},
         kBlue,
         {1000, 900},
         kFrameBackground,
         {-5, 190, 0, 0}},
        {"below the rows a huge window keeps",
         huge,
         {1000, 1050},
         0,
         {500, 1000},
         kFrameBackground,
         {1200, 1200, 0, 0}},
        {"inside the rows a huge window keeps",
         huge,
         {600, 400},
         0,
         {599, 299},
         kOrange,
         {600, 300, 512, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow paint = startTestWindow(c.args);
        ASSERT_NE(paint.window, kNoWindow);
        fs::remove(iniPath());
        startSnapmate();
        pick(c.click, c.pictureTopLeft);
        waitForFound(c.foundAt, c.foundColour);
        clickDialog(kOkButton);
        expectCleanExit();
        TextureIniRecord record = writtenRecord();
        EXPECT_EQ(record.window, paint.window);
        EXPECT_EQ(record.x, c.expected.x);
        EXPECT_EQ(record.y, c.expected.y);
        EXPECT_EQ(record.width, c.expected.width);
        EXPECT_EQ(record.height, c.expected.height);
    }
}

// When "texture.ini" cannot be written (here a directory stands in its
// place) the user is told and the dialog stays, so the pick is not lost.
TEST_F(SnapmateTest, UnwritableFileKeepsTheDialogOpen) {
    TestWindow paint = startTestWindow({"--pos", "700,250", "--size", "900x700"});
    fs::create_directory(iniPath());
    startSnapmate();
    pick({1000, 550}, kBlue);
    waitForFound({99, 79}, kOrange);
    clickDialog(kOkButton);

    std::optional<ShownWindow> message;
    ASSERT_TRUE(waitUntil([&] {
        message = findShownWindow(display(), "snapmate", dialog_);
        return message.has_value();
    })) << "no message about the file";
    EXPECT_TRUE(snapmate_->running());
    EXPECT_TRUE(fs::is_directory(iniPath()));

    fs::remove(iniPath());
    // Keys go where the focus is; the box takes it once it is active.
    ASSERT_TRUE(waitUntil([&] { return hasInputFocus(display(), message->window); }))
        << "the message never got the keyboard focus";
    pressKey(display(), kReturnKeysym);
    ASSERT_TRUE(waitUntil([&] { return !findShownWindow(display(), "snapmate", dialog_); }))
        << "Return did not close the message";
    clickDialog(kOkButton);
    expectCleanExit();
    TextureIniRecord record = writtenRecord();
    EXPECT_EQ(record.window, paint.window);
    EXPECT_EQ(record.x, 100);
    EXPECT_EQ(record.y, 80);
    EXPECT_EQ(record.width, 512);
}

}  // namespace
}  // namespace kestrel::test
