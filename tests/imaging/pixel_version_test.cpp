// The pixel version of an image: every operation that writes the pixels moves
// it (the display re-sends a texture only then), operations that leave them
// alone do not.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "tests/support/fake_desktop_windows.h"
#include "tests/support/recording_dialogs.h"
#include "viewer/imaging/desktop_capture_source.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

// A picture that loads, so loading, reloading and refreshing a File image really write pixels.
const std::string kSphere = std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png";
// The fake window's title, stored again in each capture target so that the target names the window
// added in the constructor.
const std::string kTitle = "Paint - picture.bmp";

// A capture source that paints the image one colour and reports `result`.
class ScriptedGrab : public CaptureSource {
public:
    // Shared by the cases that use this source. The loop sets it back to Grabbed before each case,
    // since the minimised case changes it.
    GrabResult result = GrabResult::Grabbed;
    GrabResult grabWindowImage(ImageBuffer& image) override {
        // Only a grab paints the image. Any other result returns with the pixels and size
        // untouched, so a version change after it must come from the caller.
        if (result == GrabResult::Grabbed) {
            image.pixels.assign(4, 0x123456u);
            image.width = 2;
            image.height = 2;
        }
        return result;
    }
};

// Public members: the table's steps get the fixture as a parameter.
class PixelVersion : public ::testing::Test {
public:
    PixelVersion() {
        peerWords.fill(0x00ABCDEFu);
        window = desktop.add(test::FakeWindow(kTitle, {100, 50, 200, 150}, 0xFF0000u));
    }

    // A 4 x 4 File image with pixels, as a loaded one.
    static void givePixels(ImageBuffer& image) {
        // allocatePixels moves the version itself, which is why the loop reads the version only
        // after each case's preparation.
        image.allocatePixels(4, 4);
        image.width = 4;
        image.height = 4;
    }

    // The image keeps a plain pointer to source. Both sources are fixture members, so they outlive
    // the image built in each loop pass.
    void makeCapture(ImageBuffer& image, CaptureSource& source) {
        givePixels(image);
        image.source = ImageSource::WindowCapture;
        image.captureTarget =
            std::make_unique<CaptureTarget>(CaptureTarget{window, kTitle, {10, 20, 8, 6}});
        image.captureSource = &source;
    }

    // peerPixels points at kPeerImageSide squared words of 0x00ABCDEF owned by the fixture.
    void makePeer(ImageBuffer& image) {
        image.peerPixels = peerWords.data();
        image.source = ImageSource::PeerImage;
    }

    test::RecordingDialogs dialogs;
    ScopedDialogs scoped{dialogs};
    std::array<uint32_t, kPeerImageSide * kPeerImageSide> peerWords{};
    test::FakeDesktopWindows desktop;
    // Declared after desktop, so desktop is already built when desktopSource is made from it.
    DesktopCaptureSource desktopSource{desktop};
    ScriptedGrab scripted;
    WindowId window = kNoWindow;
};

TEST_F(PixelVersion, EveryPixelWriterMovesItAndNothingElseDoes) {
    struct Case {
        const char* what;
        std::function<void(PixelVersion&, ImageBuffer&)> prepare;
        std::function<void(PixelVersion&, ImageBuffer&)> act;
        bool writes;
    };
    // Leaves a default image with no pixels, so the version before acting is that of a fresh
    // image.
    const auto nothing = [](PixelVersion&, ImageBuffer&) {};
    const Case cases[] = {
        {"allocatePixels", nothing, [](PixelVersion&, ImageBuffer& i) { i.allocatePixels(3, 2); },
         true},
        {"file load", nothing, [](PixelVersion&, ImageBuffer& i) { i.loadImageFile(kSphere); },
         true},
        {"failed file load empties the pixels",
         [](PixelVersion&, ImageBuffer& i) { givePixels(i); },
         [](PixelVersion&, ImageBuffer& i) { i.loadImageFile("/nowhere/missing.png"); }, true},
        {"file reload", [](PixelVersion&, ImageBuffer& i) { givePixels(i); },
         [](PixelVersion&, ImageBuffer& i) { i.reloadImageFile(kSphere); }, true},
        {"refresh of a File image (the Update button)",
         [](PixelVersion&, ImageBuffer& i) { givePixels(i); },
         [](PixelVersion&, ImageBuffer& i) { i.refreshImage(kSphere); }, true},
        {"failed reload keeps the pixels", [](PixelVersion&, ImageBuffer& i) { givePixels(i); },
         [](PixelVersion&, ImageBuffer& i) { i.reloadImageFile("/nowhere/missing.png"); }, false},
        {"peer picture load", [](PixelVersion& t, ImageBuffer& i) { t.makePeer(i); },
         [](PixelVersion&, ImageBuffer& i) { i.loadPeerImage("item.drp"); }, true},
        {"peer picture copy", [](PixelVersion& t, ImageBuffer& i) { t.makePeer(i); },
         [](PixelVersion&, ImageBuffer& i) { i.copyPeerPixels(); }, true},
        {"peer copy into a File image does nothing",
         [](PixelVersion& t, ImageBuffer& i) {
             // The source stays File while a peer buffer is set, so the unchanged version shows
             // that copyPeerPixels goes by the source, not by the buffer being present.
             givePixels(i);
             i.peerPixels = t.peerWords.data();
         },
         [](PixelVersion&, ImageBuffer& i) { i.copyPeerPixels(); }, false},
        {"resample", [](PixelVersion&, ImageBuffer& i) { givePixels(i); },
         [](PixelVersion&, ImageBuffer& i) { i.resampleBicubic(8, 8); }, true},
        {"resample without pixels", nothing,
         [](PixelVersion&, ImageBuffer& i) { i.resampleBicubic(8, 8); }, false},
        {"save", [](PixelVersion&, ImageBuffer& i) { givePixels(i); },
         [](PixelVersion&, ImageBuffer& i) { i.saveImageFile("/nowhere/out.bmp"); }, false},
        {"capture grab of a scripted source",
         [](PixelVersion& t, ImageBuffer& i) { t.makeCapture(i, t.scripted); },
         [](PixelVersion&, ImageBuffer& i) { grabWindowImage(i); }, true},
        {"capture grab of a minimised window",
         [](PixelVersion& t, ImageBuffer& i) {
             // Set after makeCapture so the grab returns Minimised and the image keeps its pixels
             // and version.
             t.makeCapture(i, t.scripted);
             t.scripted.result = GrabResult::Minimised;
         },
         [](PixelVersion&, ImageBuffer& i) { grabWindowImage(i); }, false},
        {"capture refresh (the capture timer)",
         [](PixelVersion& t, ImageBuffer& i) { t.makeCapture(i, t.scripted); },
         [](PixelVersion&, ImageBuffer& i) { refreshCapture(i); }, true},
        {"refresh of a capture image",
         [](PixelVersion& t, ImageBuffer& i) { t.makeCapture(i, t.scripted); },
         [](PixelVersion&, ImageBuffer& i) { i.refreshImage(""); }, true},
        {"desktop grab called on the source itself",
         [](PixelVersion& t, ImageBuffer& i) { t.makeCapture(i, t.desktopSource); },
         [](PixelVersion& t, ImageBuffer& i) { t.desktopSource.grabWindowImage(i); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the minimised case before the next preparation.
        scripted.result = GrabResult::Grabbed;
        // A fresh image for each case, so no case sees another case's version or sources.
        ImageBuffer image;
        c.prepare(*this, image);
        // Read after prepare so only act is measured: the pixels from givePixels have already
        // moved the version.
        const uint64_t before = image.pixelVersion();

        c.act(*this, image);

        if (c.writes) {
            // Greater, not just different: versions only grow, so a holder of the earlier stamp
            // can tell the pixels are newer.
            EXPECT_GT(image.pixelVersion(), before);
        } else {
            EXPECT_EQ(image.pixelVersion(), before);
        }
    }
}

// A fresh image starts at 0, and marks on different images never give equal stamps.
TEST_F(PixelVersion, StampsAreNeverSharedBetweenImages) {
    ImageBuffer first;
    ImageBuffer second;
    EXPECT_EQ(first.pixelVersion(), 0u);
    first.markPixelsChanged();
    second.markPixelsChanged();
    first.markPixelsChanged();
    EXPECT_NE(first.pixelVersion(), 0u);
    EXPECT_NE(first.pixelVersion(), second.pixelVersion());
    // The first image's last mark comes after the second image's mark, and its stamp is larger:
    // stamps grow in call order across images, not separately for each image.
    EXPECT_GT(first.pixelVersion(), second.pixelVersion());
}

}  // namespace
}  // namespace kestrel
