// Picking a window on a scripted desktop: following the pointer, the titled
// window and the click in its client coordinates, windows that are
// minimised or close mid-pick, and the region and record "O K" writes.

#include "capture/window_picker.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/picture_marks.h"
#include "tests/support/fake_desktop_windows.h"

namespace kestrel::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x3366CC;
constexpr uint32_t kGreen = 0x22AA44;

// A paint program's window: blue, with a white 512 x 512 picture at
// (120, 90) of its client area, which starts at (700, 250) on screen.
FakeWindow paintWindow(std::string title = "Paint – Bild ✓") {
    FakeWindow w{std::move(title), {700, 250, 900, 700}, kBlue};
    w.fill({120, 90, 512, 512}, kWhite);
    return w;
}

uint32_t pictureAt(const WindowPicker& picker, int32_t x, int32_t y) {
    return picker
        .picture()[static_cast<size_t>(y) * static_cast<size_t>(picker.pictureRect().width) +
                   static_cast<size_t>(x)];
}

// start, hover, release over `at`, detect; whether a window was picked.
bool pickAt(FakeDesktopWindows& desktop, WindowPicker& picker, Point at) {
    EXPECT_TRUE(picker.start());
    desktop.pointer = at;
    picker.pointerMoved(at);
    picker.pickTick();
    const bool picked = picker.finishPick();
    if (picked) {
        picker.detect();
    }
    return picked;
}

TEST(WindowPicker, ClickInsideTheWhiteAreaGivesTheRecordOkWrites) {
    FakeDesktopWindows desktop;
    const WindowId paint = desktop.add(paintWindow());
    WindowPicker picker(desktop);
    EXPECT_EQ(picker.record().width, 512) << "before any pick";
    EXPECT_EQ(picker.record().height, 512);

    ASSERT_TRUE(pickAt(desktop, picker, {1100, 650}));
    EXPECT_EQ(picker.state(), CaptureState::Found);
    EXPECT_EQ(picker.pictureRect(), (Rect{700, 250, 900, 700}));
    EXPECT_EQ(picker.click(), (Point{400, 400}));
    EXPECT_EQ(picker.result(), (Rect{120, 90, 512, 512}));

    const TextureIniRecord record = picker.record();
    EXPECT_EQ(record.titleUtf8(), "Paint – Bild ✓");
    EXPECT_EQ(record.window, paint);
    EXPECT_EQ((Rect{record.x, record.y, record.width, record.height}), (Rect{120, 90, 512, 512}));

    // The marks go on a copy; the picture itself stays as grabbed.
    const std::vector<uint32_t> marked = picker.markedPicture();
    ASSERT_EQ(marked.size(), size_t{900} * 700);
    EXPECT_EQ(marked[89 * 900 + 300], kRegionFrameColour);
    EXPECT_EQ(marked[300 * 900 + 300], kWhite);
    EXPECT_EQ(pictureAt(picker, 300, 89), kBlue);
}

TEST(WindowPicker, FollowsTheWindowUnderThePointerCopyingEachOnceOnEntry) {
    FakeDesktopWindows desktop;
    const WindowId a = desktop.add({"A", {0, 300, 400, 300}, kBlue});
    const WindowId b = desktop.add({"B", {500, 300, 400, 300}, kGreen});
    WindowPicker picker(desktop);
    ASSERT_TRUE(picker.start());
    EXPECT_FALSE(picker.start()) << "already picking";

    struct Step {
        Point pointer;
        bool newPicture;
        uint32_t shows;
    };
    const Step steps[] = {
        {{100, 400}, true, kBlue},   {{150, 420}, false, kBlue}, {{600, 400}, true, kGreen},
        {{450, 400}, false, kGreen},  // between the windows: the last picture stays
        {{100, 400}, true, kBlue},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.pointer.x << "," << s.pointer.y);
        desktop.pointer = s.pointer;
        EXPECT_EQ(picker.pickTick(), s.newPicture);
        EXPECT_EQ(pictureAt(picker, 0, 0), s.shows);
    }
    EXPECT_EQ(desktop.copies(a), 2);
    EXPECT_EQ(desktop.copies(b), 1);

    // The release over the window already held takes it without a new copy,
    // the click where the pointer is at that moment.
    desktop.pointer = Point{120, 410};
    EXPECT_TRUE(picker.finishPick());
    EXPECT_EQ(desktop.copies(a), 2);
    EXPECT_EQ(picker.window(), a);
    EXPECT_EQ(picker.click(), (Point{120, 110}));
    EXPECT_FALSE(picker.pickTick()) << "no longer picking";

    // A new pick renews the picture, so the same window is copied again.
    picker.detect();
    ASSERT_TRUE(picker.start());
    EXPECT_TRUE(picker.pickTick());
    EXPECT_EQ(desktop.copies(a), 3);
}

TEST(WindowPicker, UntitledChildGivesItsTitledParentAndItsCoordinates) {
    FakeDesktopWindows desktop;
    const WindowId paint = desktop.add(paintWindow("Paint"));
    desktop.add({"", {740, 310, 800, 620}, kWhite, paint});
    WindowPicker picker(desktop);
    ASSERT_TRUE(pickAt(desktop, picker, {1100, 650}));
    EXPECT_EQ(picker.window(), paint);
    EXPECT_EQ(picker.record().titleUtf8(), "Paint");
    EXPECT_EQ(picker.pictureRect(), (Rect{700, 250, 900, 700}));
    EXPECT_EQ(picker.click(), (Point{400, 400}));
    EXPECT_EQ(picker.result(), (Rect{120, 90, 512, 512}));
}

TEST(WindowPicker, MinimisedWindowsAreNotPicked) {
    FakeDesktopWindows desktop;
    const WindowId below = desktop.add({"Below", {0, 0, 800, 600}, kGreen});
    const WindowId hidden = desktop.add({"Hidden", {0, 0, 800, 600}, kBlue});
    desktop.window(hidden).minimised = true;
    WindowPicker picker(desktop);
    ASSERT_TRUE(pickAt(desktop, picker, {10, 10}));
    EXPECT_EQ(picker.window(), below);
    EXPECT_EQ(desktop.copies(hidden), 0);

    desktop.window(below).minimised = true;
    EXPECT_FALSE(pickAt(desktop, picker, {10, 10}));
    EXPECT_EQ(picker.state(), CaptureState::Idle);
}

// The calls of a release are: pointer position, titled window at the
// pointer, client-area copy (unless the window is held), screen-to-client.
TEST(WindowPicker, WindowClosingMidPickLeavesThePickerIdleAndUsable) {
    struct Case {
        const char* what;
        bool hoveredFirst;
        int closesAfterCalls;
    };
    const Case cases[] = {
        {"before its copy", false, 2},
        {"before the click is converted", true, 2},
        {"before the click is converted, copied at the release", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktopWindows desktop;
        const WindowId going = desktop.add(paintWindow("Going"));
        WindowPicker picker(desktop);
        ASSERT_TRUE(picker.start());
        desktop.pointer = Point{1000, 500};
        if (c.hoveredFirst) {
            ASSERT_TRUE(picker.pickTick());
        }
        desktop.after(c.closesAfterCalls, [&] { desktop.remove(going); });
        EXPECT_FALSE(picker.finishPick());
        EXPECT_EQ(picker.state(), CaptureState::Idle);
        EXPECT_EQ(picker.record().titleUtf8(), "") << "nothing of the lost window is kept";

        const WindowId next = desktop.add({"Next", {600, 300, 800, 700}, kGreen});
        ASSERT_TRUE(pickAt(desktop, picker, {900, 600}));
        EXPECT_EQ(picker.window(), next);
        EXPECT_EQ(picker.record().titleUtf8(), "Next");
        EXPECT_EQ(pictureAt(picker, 0, 0), kGreen);
    }
}

TEST(WindowPicker, WindowClosingWhileHoveredForgetsThePicture) {
    FakeDesktopWindows desktop;
    const WindowId going = desktop.add(paintWindow("Going"));
    desktop.add({"Other", {0, 0, 100, 100}, kGreen});
    WindowPicker picker(desktop);
    ASSERT_TRUE(picker.start());
    desktop.pointer = Point{50, 50};
    ASSERT_TRUE(picker.pickTick());
    // Between finding the window under the pointer and copying it.
    desktop.pointer = Point{1000, 500};
    desktop.after(1, [&] { desktop.remove(going); });
    EXPECT_FALSE(picker.pickTick());
    EXPECT_EQ(picker.pictureRect(), Rect{});
    EXPECT_EQ(picker.state(), CaptureState::Picking);
}

// Clicks whose pixel the picture does not hold: rows of a window taller
// than the desktop are cut off, and a click there gives an empty region.
TEST(WindowPicker, ClickOutsideThePictureGivesAnEmptyRegionAtTheClick) {
    FakeDesktopWindows desktop;
    FakeWindow huge{"Huge", {-200, -150, 2400, 1500}, 0};
    huge.fill({600, 300, 512, 512}, kWhite);
    desktop.add(huge);
    WindowPicker picker(desktop);

    ASSERT_TRUE(pickAt(desktop, picker, {1000, 1050}));
    EXPECT_EQ(picker.pictureRect(), (Rect{-200, -150, 2400, 864}));
    EXPECT_EQ(picker.result(), (Rect{1200, 1200, 0, 0}));
    EXPECT_EQ(picker.markedPicture(),
              std::vector<uint32_t>(picker.picture().begin(),
                                    picker.picture().begin() + size_t{2400} * 864));

    ASSERT_TRUE(pickAt(desktop, picker, {600, 400}));
    EXPECT_EQ(picker.result(), (Rect{600, 300, 512, 512}));
}

TEST(WindowPicker, DetectionWithoutAPictureKeepsTheResult) {
    FakeDesktopWindows desktop;
    WindowPicker picker(desktop);
    EXPECT_FALSE(picker.finishPick()) << "not picking";
    picker.detect();
    EXPECT_EQ(picker.state(), CaptureState::Found);
    EXPECT_EQ(picker.result(), kInitialResult);
    EXPECT_FALSE(picker.hasPicture());

    // An empty desktop gives no picture either, and nothing to pick.
    desktop.screen = {0, 0};
    EXPECT_FALSE(pickAt(desktop, picker, {5, 5}));
    EXPECT_FALSE(picker.hasPicture());
}

}  // namespace
}  // namespace kestrel::test
