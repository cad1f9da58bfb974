/*
 * Tests saveImageFile on an ImageBuffer: the path's ending chooses the format, an unknown ending
 * or an empty buffer writes nothing and stays silent, and a failed write shows one message while a
 * file already there stays as it was. Every test starts from a 6 x 4 gradient picture, a fresh
 * temporary directory and recorded messages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imaging/imaging_test_support.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

class SaveImageFile : public ::testing::Test {
protected:
    SaveImageFile() {
        image.pixels = test::gradientPicture(6, 4);
        image.width = 6;
        image.height = 4;
    }

    test::TempDir dir;
    test::RecordingDialogs dialogs;
    // Declared after dialogs, which it is built from, so the messages shown during a test end up
    // in dialogs.messages for the checks.
    ScopedDialogs scoped{dialogs};
    ImageBuffer image;
};

// "e.jpeg" ends in "peg" and "g" has fewer than three characters, so both are refused like
// "f.gif". A Targa starts with ID length 0, no colour map and image type 2, which is uncompressed
// true colour.
TEST_F(SaveImageFile, TheLowerCasedLastThreeCharactersChooseTheFormat) {
    const struct {
        const char* name;
        int32_t result;
        std::vector<uint8_t> magic;  // the file's first bytes; none when nothing is written
    } cases[] = {
        {"a.bmp", 1, {'B', 'M'}},
        {"b.JPG", 1, {0xFF, 0xD8, 0xFF}},
        {"c.Tga", 1, {0, 0, 2}},
        {"d.png", 1, {0x89, 'P', 'N', 'G'}},
        {"e.jpeg", 0, {}},
        {"f.gif", 0, {}},
        {"g", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name);
        EXPECT_EQ(image.saveImageFile(path), c.result);
        if (c.magic.empty()) {
            EXPECT_FALSE(fs::exists(path));
        } else {
            auto bytes = test::fileBytes(path);
            ASSERT_GE(bytes.size(), c.magic.size());
            EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin()));
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // Nothing but the four written files: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

TEST_F(SaveImageFile, WithoutPixelsReturnsZeroAndSaysNothing) {
    ImageBuffer empty;
    EXPECT_EQ(empty.saveImageFile(dir.file("x.bmp")), 0);
    EXPECT_FALSE(fs::exists(dir.file("x.bmp")));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SaveImageFile, AFailedWriteIsReportedAndKeepsTheOldFile) {
    std::string missingDir = dir.file("no/such/dir/x.png");
    EXPECT_EQ(image.saveImageFile(missingDir), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Can not write image file.");
    EXPECT_NE(dialogs.messages[0].detail.find(missingDir), std::string::npos);

    // A directory with the file's name makes the write itself fail even though the extension is
    // accepted.
    fs::create_directory(dir.file("folder.bmp"));
    EXPECT_EQ(image.saveImageFile(dir.file("folder.bmp")), 0);
    EXPECT_EQ(dialogs.messages.size(), 2u);

    // A picture whose size does not match its pixels is refused, and the
    // file already there stays as it was.
    std::string existing = dir.file("old.tga");
    test::writeBytes(existing, {1, 2, 3});
    // Seven columns times four rows need 28 pixels, but the buffer holds 24.
    image.width = 7;
    EXPECT_EQ(image.saveImageFile(existing), 0);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].text, "D3DXCreateTextureFromFile error");
    EXPECT_EQ(test::fileBytes(existing), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SaveImageFile, ReplacesAnExistingFileWhole) {
    std::string path = dir.file("over.bmp");
    test::writeBytes(path, std::vector<uint8_t>(10000, 0xAB));
    ASSERT_EQ(image.saveImageFile(path), 1);
    ImageBuffer loaded;
    ASSERT_TRUE(loaded.loadImageFile(path));
    EXPECT_EQ(loaded.pixels, image.pixels);
    // 54 header bytes, then 4 rows of 6 pixels at 3 bytes each, 18 padded to 20. Any byte of the
    // old 10000 left behind would show in this size.
    EXPECT_EQ(fs::file_size(path), 54u + 20u * 4u);
}

}  // namespace
}  // namespace kestrel
