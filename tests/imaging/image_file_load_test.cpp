/*
 * Tests ImageBuffer's file loading through real codecs: bundled examples are checked against the
 * shape generator, one picture is saved and read back in each of four formats, and every
 * truncation of an encoded file must fail. A failed load empties the image and reports exactly one
 * message to the recording dialogs, while a failed refreshImage reports but leaves pixels, size
 * and path alone. Paths are kept as given, a peer extension in any case reads from peerPixels
 * instead of a file, and a capture image calls its CaptureSource instead of reading the path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imaging/imaging_test_support.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tools/sculptgen/shapes.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

constexpr const char* kUnreadable = "D3DXCreateTextureFromFile error";

// The state every failed load must leave: no pixels, zero size and an empty path.
void expectEmpty(const ImageBuffer& image) {
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.path, "");
}

// Records a test failure if encoding fails, but still returns whatever bytes the codec wrote.
std::vector<uint8_t> encoded(const ImageCodec& codec, const std::vector<uint32_t>& picture,
                             int32_t width, int32_t height) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(codec.encode(picture, width, height, bytes).ok());
    return bytes;
}

class LoadImageFile : public ::testing::Test {
protected:
    test::TempDir dir;
    test::RecordingDialogs dialogs;
    // Declared after dialogs, so the recording dialogs are installed for the whole test and
    // uninstalled before they are destroyed.
    ScopedDialogs scoped{dialogs};
};

TEST_F(LoadImageFile, ExamplesMatchTheirGenerator) {
    const struct {
        const char* file;
        const char* shape;
        int32_t width;
        int32_t height;
        int tolerance;  // JPEG is lossy
    } examples[] = {
        {"sphere.png", "sphere", 64, 64, 0},
        {"torus.tga", "torus", 64, 64, 0},
        {"cone.bmp", "cone", 64, 64, 0},
        {"mushroom.jpg", "mushroom", 64, 64, 8},
        {"egg_64x32.png", "egg", 64, 32, 0},
        {"dot_1x1.png", "sphere", 1, 1, 0},
        {"checker_512.png", "checker", 512, 512, 0},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.file);
        ImageBuffer image;
        std::string path = std::string(KESTREL_EXAMPLES_DIR) + "/" + e.file;
        ASSERT_TRUE(image.loadImageFile(path));
        EXPECT_EQ(image.width, e.width);
        EXPECT_EQ(image.height, e.height);
        EXPECT_EQ(image.path, path);
        auto expected = sculptgen::makeShape(e.shape, e.width, e.height);
        ASSERT_TRUE(expected);
        ASSERT_EQ(image.pixels.size(), expected->pixels.size());
        // Compared with the generator's own output; the JPEG example may differ by up to 8 in any
        // channel, the lossless formats not at all.
        EXPECT_LE(test::maxChannelDifference(image.pixels, expected->pixels), e.tolerance);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoadImageFile, OnePictureSavedInEveryFormatLoadsBackTheSame) {
    // Odd, non-square size: row padding, orientation and both axes show.
    auto picture = test::gradientPicture(13, 7);
    ImageBuffer source;
    source.pixels = picture;
    source.width = 13;
    source.height = 7;
    for (const char* name : {"p.bmp", "p.tga", "p.png", "p.jpg"}) {
        SCOPED_TRACE(name);
        // saveImageFile returns 1 when the file was written.
        ASSERT_EQ(source.saveImageFile(dir.file(name)), 1);
        ImageBuffer loaded;
        ASSERT_TRUE(loaded.loadImageFile(dir.file(name)));
        EXPECT_EQ(loaded.width, 13);
        EXPECT_EQ(loaded.height, 7);
        int tolerance = std::string(name) == "p.jpg" ? 8 : 0;
        EXPECT_LE(test::maxChannelDifference(loaded.pixels, picture), tolerance);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoadImageFile, EveryTruncationFailsCleanlyWithTheMessage) {
    auto picture = test::gradientPicture(5, 3);
    std::vector<uint8_t> tga = encoded(tgaCodec(), picture, 5, 3);
    // With the 26-byte footer cut off the file must still load whole, as the check below requires.
    tga.resize(tga.size() - 26);  // the footer is optional: only the picture counts
    std::vector<uint8_t> rleTga = {0,  0,    10,   0, 0, 0, 0,    0, 0, 0, 0, 0, 3, 0,  2,  0,
                                   24, 0x20, 0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // PNG and JPEG files read without their end chunk or marker (12 and 2
    // bytes): only cuts before it fail.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Bytes at the end that may be cut without the load failing; cuts that remove more must
        // fail.
        size_t endBytes = 0;
    } files[] = {
        {"t.bmp", encoded(bmpCodec(), picture, 5, 3)},
        {"t.tga", tga},
        {"rle.tga", rleTga},
        {"t.png", encoded(pngCodec(), picture, 5, 3), 12},
        {"t.jpg", encoded(jpegCodec(), test::gradientPicture(8, 8), 8, 8), 2},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::string path = dir.file(f.name);
        test::writeBytes(path, f.bytes);
        ImageBuffer whole;
        ASSERT_TRUE(whole.loadImageFile(path));
        // Tries every prefix from the empty file up to size - endBytes - 1 bytes; for a PNG of N
        // bytes the longest cut tried is N - 13.
        for (size_t length = 0; length + f.endBytes < f.bytes.size(); ++length) {
            SCOPED_TRACE(length);
            // Rewrites the file with only the first length bytes.
            test::writeBytes(path, {f.bytes.begin(), f.bytes.begin() + static_cast<long>(length)});
            dialogs.messages.clear();
            ImageBuffer image;
            ASSERT_FALSE(image.loadImageFile(path));
            expectEmpty(image);
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, kUnreadable);
            // rfind from position 0 checks that the detail begins with the path followed by ": ".
            EXPECT_EQ(dialogs.messages[0].detail.rfind(path + ": ", 0), 0u)
                << dialogs.messages[0].detail;
        }
    }
}

TEST_F(LoadImageFile, FailureEmptiesAnImageThatHadPixels) {
    ImageBuffer image;
    ASSERT_TRUE(image.loadImageFile(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png"));
    std::string missing = dir.file("missing.png");
    EXPECT_FALSE(image.loadImageFile(missing));
    expectEmpty(image);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kUnreadable);
    EXPECT_NE(dialogs.messages[0].detail.find(missing), std::string::npos);

    // A directory and a garbage file each fail with one message; the garbage file is rewritten on
    // every pass.
    for (const std::string& path : {dir.path().string(), dir.file("garbage.png")}) {
        test::writeBytes(dir.file("garbage.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm'});
        dialogs.messages.clear();
        EXPECT_FALSE(image.loadImageFile(path));
        expectEmpty(image);
        EXPECT_EQ(dialogs.messages.size(), 1u);
    }
    // The last message, from the garbage file, names the path and the formats tried.
    EXPECT_EQ(dialogs.messages[0].detail,
              dir.file("garbage.png") + ": not a PNG, JPEG, BMP or TGA image");
}

TEST_F(LoadImageFile, ReloadsFromItsOwnPathAndKeepsThePathAsGiven) {
    std::string upper = dir.file("Sphere.PNG");
    std::filesystem::copy_file(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png", upper);
    ImageBuffer image;
    ASSERT_TRUE(image.loadImageFile(upper));
    EXPECT_EQ(image.path, upper);
    // The path member itself as the argument, as a rebuild might pass it.
    ASSERT_TRUE(image.loadImageFile(image.path));
    EXPECT_EQ(image.path, upper);
    EXPECT_EQ(image.width, 64);
}

TEST_F(LoadImageFile, RefreshThatFailsKeepsPixelsSizeAndPath) {
    const std::string path = dir.file("shape.png");
    std::filesystem::copy_file(std::string(KESTREL_EXAMPLES_DIR) + "/egg_64x32.png", path);
    ImageBuffer image;
    ASSERT_TRUE(image.loadImageFile(path));
    const std::vector<uint32_t> before = image.pixels;

    // Gone, then present but damaged: each refresh reports once and changes nothing.
    std::filesystem::remove(path);
    // refreshImage returns 0 on failure; the missing file and the damaged one each add one
    // message, two in all.
    EXPECT_EQ(image.refreshImage(image.path), 0);
    test::writeBytes(path, {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(image.refreshImage(image.path), 0);
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.path, path);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, kUnreadable);

    // Once the file is back (edited), the refresh takes its new pixels.
    std::filesystem::copy_file(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png", path,
                               std::filesystem::copy_options::overwrite_existing);
    // A successful refresh returns 1 and takes the new file's 64 by 64 size.
    EXPECT_EQ(image.refreshImage(image.path), 1);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    EXPECT_NE(image.pixels, before);
}

TEST_F(LoadImageFile, PeerExtensionInAnyCaseTakesThePeerPath) {
    ImageBuffer image;
    // Without peerPixels a peer path fails at once, before any file is opened, so no message is
    // shown.
    EXPECT_FALSE(image.loadImageFile("/nowhere/item.DRP"));
    expectEmpty(image);
    EXPECT_TRUE(dialogs.messages.empty());  // no file was looked at

    // Device order 0x00123456 becomes pixel word 0x00563412: the low and third bytes swap.
    std::vector<uint32_t> peer(64 * 64, 0x00123456u);  // device order: blue in the low byte
    // Points into the local vector, which lives until the end of the test.
    image.peerPixels = peer.data();
    ASSERT_TRUE(image.loadImageFile("/nowhere/item.Drp"));
    EXPECT_EQ(image.source, ImageSource::PeerImage);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.pixels[0], 0x00563412u);
    EXPECT_EQ(image.path, "/nowhere/item.Drp");
}

// A CaptureSource that counts its calls and returns whatever result is set.
class CountingGrabber : public CaptureSource {
public:
    GrabResult result = GrabResult::NoWindow;
    int calls = 0;
    GrabResult grabWindowImage(ImageBuffer&) override {
        ++calls;
        return result;
    }
};

TEST_F(LoadImageFile, CaptureImageGrabsInsteadOfReading) {
    CountingGrabber grabber;
    ImageBuffer image;
    image.source = ImageSource::WindowCapture;
    image.captureSource = &grabber;
    image.pixels = {1, 2};
    // Minimised makes loadImageFile return true, NoWindow false; neither reads the existing file,
    // changes the pixels {1, 2} or shows a message.
    grabber.result = GrabResult::Minimised;  // counts as success, pixels kept
    EXPECT_TRUE(image.loadImageFile(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png"));
    grabber.result = GrabResult::NoWindow;
    EXPECT_FALSE(image.loadImageFile(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png"));
    EXPECT_EQ(grabber.calls, 2);
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace kestrel
