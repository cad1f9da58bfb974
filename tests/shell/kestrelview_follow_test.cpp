// kestrelview as a process: headless --watch rewriting its picture as the
// input is saved, until it is told to stop; --light on headless pictures.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

using test::fileBytes;

const std::string kProgram = std::string(KESTREL_BIN_DIR) + "/kestrelview";
const std::string kExamples = KESTREL_EXAMPLES_DIR;

// The red level of the picture's pixel (x, y), or -1 when it cannot be read.
int redAt(const std::vector<uint8_t>& png, int x, int y) {
    DecodedImage image;
    if (!pngCodec().decode(png, {}, image).ok() || x >= image.width || y >= image.height) {
        return -1;
    }
    return static_cast<int>(image.pixels[static_cast<size_t>(y * image.width + x)] & 0xFFu);
}

TEST(KestrelviewWatch, RewritesThePictureAsTheInputIsSavedUntilStopped) {
    test::TempDir dir;
    const std::string input = dir.file("map.png");
    const std::string picture = dir.file("out.png");
    std::filesystem::copy_file(kExamples + "/sphere.png", input);
    test::Process run(kProgram, {"--watch", "--output", picture, "--size", "160x120", input},
                      {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(test::waitUntil([&] { return !fileBytes(picture).empty(); }));
    const std::vector<uint8_t> sphere = fileBytes(picture);
    EXPECT_TRUE(run.running());

    // Saved by rename over the old file: the picture follows.
    test::writeBytes(dir.file(".part"), fileBytes(kExamples + "/egg_64x32.png"));
    std::filesystem::rename(dir.file(".part"), input);
    ASSERT_TRUE(test::waitUntil([&] {
        const std::vector<uint8_t> now = fileBytes(picture);
        return !now.empty() && now != sphere;
    })) << "the picture was not rewritten";
    const std::vector<uint8_t> egg = fileBytes(picture);

    // Back to the sphere in place: the first picture again.
    test::writeBytes(input, fileBytes(kExamples + "/sphere.png"));
    EXPECT_TRUE(test::waitUntil([&] { return fileBytes(picture) == sphere; }));
    EXPECT_NE(egg, sphere);

    const test::ProcessResult result = run.stop();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

TEST(KestrelviewWatch, StudioLightShadesTheHeadlessSphereAndClassicStaysTheDefault) {
    test::TempDir dir;
    const auto render = [&](const std::vector<std::string>& extra, const std::string& name) {
        std::vector<std::string> args = {"--output", dir.file(name), "--size", "320x240"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(kExamples + "/sphere.png");
        const test::ProcessResult result = test::runProcess(kProgram, args, {"DISPLAY"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return fileBytes(dir.file(name));
    };
    const std::vector<uint8_t> plain = render({}, "plain.png");
    EXPECT_EQ(render({"--light", "classic"}, "classic.png"), plain);
    const std::vector<uint8_t> studio = render({"--light", "studio"}, "studio.png");
    ASSERT_NE(studio, plain);
    // Down and to the left of the centre (the axis marker points up and
    // right): bright in the middle, dark towards the rim.
    const int middle = redAt(studio, 155, 125);
    const int rim = redAt(studio, 160 - 38, 120 + 38);
    EXPECT_GT(middle - rim, 80) << middle << " " << rim;
}

}  // namespace
}  // namespace kestrel
