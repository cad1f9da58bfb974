// The two lightings on real pixels: the classic light keeps its pictures,
// the studio light shades a sphere from a bright centre to a dark rim.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/render_support.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/view/offscreen_render.h"

namespace kestrel {
namespace {

using test::Picture;

constexpr int kWidth = 240;
constexpr int kHeight = 180;

// FNV-1a over the RGB bytes, as a stable fingerprint of a picture.
uint64_t fingerprint(const Picture& p) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < p.rgba.size(); ++i) {
        if (i % 4 != 3) {
            hash = (hash ^ p.rgba[i]) * 1099511628211ull;
        }
    }
    return hash;
}

class LightModeTest : public ::testing::Test {
protected:
    void SetUp() override { sphere = addSculpt("sphere.png"); }

    Mesh* addSculpt(const std::string& name) {
        ImageBuffer& image = *scene.findImage(scene.createImage());
        EXPECT_TRUE(image.loadImageFile(std::string(KESTREL_EXAMPLES_DIR) + "/" + name));
        Mesh* mesh = scene.findMesh(scene.createMesh());
        EXPECT_EQ(buildFromSculpt(*mesh, image, 33), 0);
        return mesh;
    }

    Picture render(LightMode light) {
        Picture picture{kWidth, kHeight, {}};
        std::string error;
        EXPECT_TRUE(
            view.render(camera, kWidth, kHeight, RenderMode::Display, picture.rgba, error, light))
            << error;
        return picture;
    }

    Scene scene;
    Camera camera;
    Mesh* sphere = nullptr;
    OffscreenView view{scene};
};

// Brightness (the red channel of the grey mesh) from the picture's centre
// outwards in steps of (dx, dy), up to the last lit pixel. Starting two
// pixels off the centre, on the side of the step, misses the grid's lines
// that reach out of the sphere towards the eye along the middle row.
std::vector<int> centreToRim(const Picture& p, int dx = 1, int dy = 0) {
    std::vector<int> levels;
    int x = kWidth / 2 + (dx < 0 ? -2 : 2);
    int y = kHeight / 2 + (dy > 0 ? 2 : -2);
    for (; x >= 0 && y >= 0 && x < kWidth && y < kHeight && !p.isBlack(x, y); x += dx, y += dy) {
        levels.push_back(p.at(x, y).red);
    }
    return levels;
}

// The sphere is brightest in the middle and darkens towards its rim in
// every direction.
void expectShadedFromCentre(const Picture& p) {
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const std::vector<int> levels = centreToRim(p, dx, dy);
        ASSERT_GT(levels.size(), 20u) << "the sphere is missing towards " << dx << "," << dy;
        for (size_t i = 1; i < levels.size(); ++i) {
            EXPECT_LE(levels[i], levels[i - 1] + 2) << "at " << i << " towards " << dx << "," << dy;
        }
        EXPECT_GT(levels.front() - levels.back(), 100) << "towards " << dx << "," << dy;
    }
}

// The median brightness on a circle of `radius` pixels round the picture's
// centre: the grid and axis lines that cross the circle here and there do
// not move it.
int ringLevel(const Picture& p, double radius) {
    std::vector<int> levels;
    for (int k = 0; k < 24; ++k) {
        const double angle = k * std::numbers::pi / 12;
        const int x = kWidth / 2 + static_cast<int>(std::lround(radius * std::cos(angle)));
        const int y = kHeight / 2 + static_cast<int>(std::lround(radius * std::sin(angle)));
        levels.push_back(p.at(x, y).red);
    }
    std::nth_element(levels.begin(), levels.begin() + 12, levels.end());
    return levels[12];
}

// From the middle of the sphere (radius 0.45 about the origin, seen from the
// default distance) to near its rim, ring by ring darker.
void expectRingsDarkenOutwards(const Picture& p) {
    const double sphereRadius =
        test::projectDefault(-0.45f, 0, 0, Camera{}.distance, kWidth, kHeight).x - kWidth / 2;
    int previous = 256;
    for (const double part : {0.1, 0.4, 0.6, 0.8}) {
        const int level = ringLevel(p, part * sphereRadius);
        EXPECT_LT(level, previous) << "at " << part << " of the radius";
        previous = level;
    }
    EXPECT_GT(ringLevel(p, 0.1 * sphereRadius) - ringLevel(p, 0.8 * sphereRadius), 40);
}

TEST_F(LightModeTest, ClassicPicturesStayAsTheyWere) {
    // The sphere, and a textured torus beside it seen from a turned camera,
    // with the axis marker, as the 3D view draws them; fingerprints of the
    // pictures the classic light has always made.
    buildAxisMarker(*scene.findMesh(scene.createMesh()));
    Mesh* torus = addSculpt("torus.tga");
    ImageBuffer& checker = *scene.findImage(scene.createImage());
    ASSERT_TRUE(checker.loadImageFile(std::string(KESTREL_EXAMPLES_DIR) + "/checker_512.png"));
    torus->textureId = checker.id;
    torus->move = {0.6f, 0.2f, -0.3f};
    torus->rotate = {30, 0, 15};
    sphere->move = {-0.4f, 0, 0.2f};
    constexpr uint64_t kStraight = 3350942121663885059ull;
    constexpr uint64_t kTurned = 9145350222649554804ull;
    EXPECT_EQ(fingerprint(render(LightMode::Classic)), kStraight);
    // A studio frame in between leaves nothing behind in the context.
    render(LightMode::Studio);
    EXPECT_EQ(fingerprint(render(LightMode::Classic)), kStraight);
    camera.orientation =
        quaternionCompose(camera.baseOrientation, quaternionFromYawPitchRoll(0.4f, 0.7f, 0.1f));
    camera.pan = {0.1f, 0, 0.05f};
    EXPECT_EQ(fingerprint(render(LightMode::Classic)), kTurned);
}

TEST_F(LightModeTest, StudioLightShadesTheSphereFromCentreToRim) {
    const Picture picture = render(LightMode::Studio);
    expectShadedFromCentre(picture);
    expectRingsDarkenOutwards(picture);
    const std::vector<int> studio = centreToRim(picture);
    EXPECT_GT(studio.front(), 150);

    // The classic light leaves the same disc nearly flat.
    const std::vector<int> classic = centreToRim(render(LightMode::Classic));
    ASSERT_FALSE(classic.empty());
    EXPECT_LT(classic.front() - classic.back(), studio.front() - studio.back());
}

TEST_F(LightModeTest, StudioLightFollowsTheEyeRoundTheSphere) {
    // However the camera has turned, the eye lights the middle of the
    // picture best.
    const struct {
        float yaw, pitch, roll;
    } turns[] = {{0.5f, 1.1f, 0.7f}, {3.0f, 0.9f, 0.0f}, {-1.2f, -0.4f, 2.0f}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(testing::Message() << turn.yaw << " " << turn.pitch << " " << turn.roll);
        camera.orientation = quaternionCompose(
            camera.baseOrientation, quaternionFromYawPitchRoll(turn.yaw, turn.pitch, turn.roll));
        expectRingsDarkenOutwards(render(LightMode::Studio));
    }
}

}  // namespace
}  // namespace kestrel
