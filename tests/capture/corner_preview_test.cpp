// The four corner previews beside the picked picture, pixel by pixel: each
// shows the quarter of its block that lies at its corner of the detected
// region, magnified four times, with black where the block leaves the
// picture.

#include "capture/corner_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "capture/window_picker.h"
#include "tests/support/fake_desktop_windows.h"
#include "tests/support/offscreen_qt_app.h"

namespace kestrel::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kSide = 100;  // the previews' size in the dialog's layout

// A different word at every pixel of a 160 x 120 client area, none white.
uint32_t patternAt(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8 |
           static_cast<uint32_t>((x * 3 + y * 5) & 0x7F) << 16;
}

FakeWindow patternedWindow(Rect whiteArea) {
    FakeWindow window{"Paint", {300, 200, 160, 120}, 0};
    for (int32_t y = 0; y < window.client.height; ++y) {
        for (int32_t x = 0; x < window.client.width; ++x) {
            window.fill({x, y, 1, 1}, patternAt(x, y));
        }
    }
    window.fill(whiteArea, kWhite);
    return window;
}

class CornerPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureOffscreenQtApplication(); }
};

TEST_F(CornerPreviewTest, EachCornerShowsTheRegionsCornerMagnifiedFourTimes) {
    // Small white regions near the client area's top-left and bottom-right
    // corners: each preview shows some of the region, the pattern around it
    // and, where its block leaves the picture, black.
    for (const Rect region : {Rect{3, 4, 12, 10}, Rect{150, 109, 8, 7}}) {
        SCOPED_TRACE(testing::Message() << "region at " << region.x << ", " << region.y);
        FakeDesktopWindows desktop;
        const FakeWindow window = patternedWindow(region);
        desktop.add(window);
        WindowPicker picker(desktop);
        ASSERT_TRUE(picker.start());
        desktop.pointer = Point{window.client.x + region.x + 2, window.client.y + region.y + 2};
        picker.pointerMoved(*desktop.pointer);
        picker.pickTick();
        ASSERT_TRUE(picker.finishPick());
        picker.detect();
        ASSERT_EQ(picker.state(), CaptureState::Found);
        ASSERT_EQ(picker.result(), region);

        for (const char* name : {"TL", "TR", "BL", "BR"}) {
            SCOPED_TRACE(name);
            const bool right = name[1] == 'R';
            const bool bottom = name[0] == 'B';
            CornerPreview preview(QString::fromLatin1(name), nullptr);
            preview.resize(kSide, kSide);
            preview.setSource(&picker);
            const QImage shown = preview.grab().toImage();
            ASSERT_EQ(shown.size(), QSize(kSide, kSide));

            // The 25 x 25 picture pixels whose corner is the region's corner.
            const int32_t left = right ? region.right() - kSide / 4 : region.x;
            const int32_t top = bottom ? region.bottom() - kSide / 4 : region.y;
            int mismatches = 0;
            for (int y = 0; y < kSide && mismatches < 5; ++y) {
                for (int x = 0; x < kSide && mismatches < 5; ++x) {
                    const int32_t px = left + x / 4;
                    const int32_t py = top + y / 4;
                    const bool inside =
                        px >= 0 && py >= 0 && px < window.client.width && py < window.client.height;
                    const uint32_t expected = inside ? window.pixel(px, py) : 0;
                    const uint32_t got = shown.pixel(x, y) & 0xFFFFFFu;
                    if (got != expected) {
                        ++mismatches;
                        ADD_FAILURE() << "preview pixel " << x << ", " << y << " shows " << std::hex
                                      << got << ", picture pixel " << std::dec << px << ", " << py
                                      << " is " << std::hex << expected;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrel::test
