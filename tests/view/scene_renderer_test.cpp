// Whole frames of the 3D view rendered off-screen with Mesa: the camera, the
// grid and axis line, both passes, the axis marker and the pick picture.

#include "viewer/view/scene_renderer.h"

#include <gtest/gtest.h>

#include <numbers>

#include "tests/support/render_support.h"
#include "viewer/scene/mesh_draw.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/view/offscreen_render.h"

namespace kestrel {
namespace {

using test::isGrey;
using test::Picture;
using test::projectDefault;
using test::Rgb;
using test::ScreenPoint;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        marker = scene.findMesh(scene.createMesh());
        buildAxisMarker(*marker);
    }

    Picture render(RenderMode mode) {
        Picture picture{kWidth, kHeight, {}};
        std::string error;
        EXPECT_TRUE(view.render(camera, kWidth, kHeight, mode, picture.rgba, error)) << error;
        return picture;
    }

    // A facing test square of side `side` at world position `at`, its
    // surface `depth` in front of its anchor.
    Mesh& addSquare(Vec3 at, float side, int cells = 4, float depth = 0) {
        Mesh& mesh = *scene.findMesh(scene.createMesh());
        test::makeFacingGrid(mesh, cells, side, depth);
        mesh.move = at;
        return mesh;
    }

    ScreenPoint screen(Vec3 p) const {
        return projectDefault(p.x, p.y, p.z, camera.distance, kWidth, kHeight);
    }

    Scene scene;
    Camera camera;
    Mesh* marker = nullptr;
    OffscreenView view{scene};
};

// Runs of grey pixels crossed along row y, x from `from` to `to`.
int greyRuns(const Picture& p, int y, int from, int to) {
    int runs = 0;
    bool inside = false;
    for (int x = from; x < to; ++x) {
        const bool grey = isGrey(p.at(x, y));
        runs += grey && !inside;
        inside = grey;
    }
    return runs;
}

bool isPink(const Rgb& c) {
    return c.red > c.blue && c.blue > c.green && c.green > 0;
}

TEST_F(SceneRendererTest, DefaultCameraSeesTheGridEdgeOnAndTheAxisLineUpright) {
    const Picture p = render(RenderMode::Display);
    // The grid plane z = 0 is one horizontal line through the centre.
    const int rightOfCentre = kWidth / 2 + kWidth / 5;
    EXPECT_TRUE(isGrey(p.at(rightOfCentre, kHeight / 2)) ||
                isGrey(p.at(rightOfCentre, kHeight / 2 - 1)));
    for (int dy : {-30, -4, 3, 30}) {
        EXPECT_TRUE(p.isBlack(rightOfCentre, kHeight / 2 + dy)) << dy;
    }
    EXPECT_EQ(greyRuns(p, kHeight / 4, 0, kWidth), 0);
    // The axis line from z = -1 to 1 stands upright through the centre.
    for (float z : {0.9f, 0.5f, -0.5f, -0.9f}) {
        const ScreenPoint s = screen({0, 0, z});
        EXPECT_TRUE(isPink(p.at(s.x, s.y)) || isPink(p.at(s.x - 1, s.y)))
            << "z " << z << ": " << test::toString(p.at(s.x, s.y));
        EXPECT_TRUE(p.isBlack(s.x + 5, s.y));
    }
    EXPECT_TRUE(p.isBlack(kWidth / 2, screen({0, 0, 1.1f}).y));
}

TEST_F(SceneRendererTest, QuarterTurnAboutXShowsTheGridFaceOn) {
    camera.orientation = quaternionCompose(
        camera.baseOrientation, quaternionFromYawPitchRoll(0, std::numbers::pi_v<float> / 2, 0));
    const Picture p = render(RenderMode::Display);
    // A row between two grid lines crosses all 21 lines of the other direction.
    const int y = screen({0, 0, 0.45f}).y;
    EXPECT_EQ(greyRuns(p, y, 0, kWidth), 21);
    const int x = screen({0.45f, 0, 0}).x;
    int runs = 0;
    bool inside = false;
    for (int row = 0; row < kHeight; ++row) {
        const bool grey = isGrey(p.at(x, row));
        runs += grey && !inside;
        inside = grey;
    }
    EXPECT_EQ(runs, 21);
}

TEST_F(SceneRendererTest, PickPictureNamesListIndexAndTriangle) {
    Mesh& first = addSquare({0.5f, 0, 0.3f}, 0.3f);
    Mesh& second = addSquare({-0.2f, 0, -0.1f}, 1.0f, 13);  // 338 triangles, list index 2
    ASSERT_EQ(scene.meshIndexOf(second.id), 2);

    const Picture p = render(RenderMode::Pick);

    for (int t : {0, 255, 256, 300, 337}) {
        const Vec3 c = test::triangleCentre(second, t);
        const ScreenPoint s = screen({c.x + second.move.x, c.y, c.z + second.move.z});
        const PickColor expected = pickColor(2, t);
        EXPECT_EQ(p.at(s.x, s.y), (Rgb{expected.red, expected.green, expected.blue}))
            << "triangle " << t;
    }
    EXPECT_EQ(p.at(screen({0.5f, 0, 0.3f}).x, screen({0.5f, 0, 0.3f}).y).red, 2);
    EXPECT_TRUE(p.isBlack(2, 2));
    EXPECT_TRUE(p.isBlack(kWidth - 3, kHeight - 3));
    // The pick pass draws untextured; the next display pass textures again.
    EXPECT_NE(first.drawFlags & DrawNoTexture, 0u);
    render(RenderMode::Display);
    EXPECT_EQ(first.drawFlags & DrawNoTexture, 0u);
    EXPECT_EQ(first.drawFlags & kDrawModeMask, static_cast<uint32_t>(GL_TRIANGLES));
}

TEST_F(SceneRendererTest, TriangleThreeHundredOfListIndexTwoReadsThreeFortyFourOne) {
    addSquare({0, 0, 0}, 0.2f).drawFlags &= ~DrawVisible;
    Mesh& mesh = addSquare({0, 0, 0}, 1.2f, 13);
    const Vec3 c = test::triangleCentre(mesh, 300);
    const ScreenPoint s = screen(c);
    EXPECT_EQ(render(RenderMode::Pick).at(s.x, s.y), (Rgb{3, 44, 1}));
}

TEST_F(SceneRendererTest, HiddenMeshIsInNeitherPicture) {
    const Vec3 at{0.5f, 0, 0.4f};
    Mesh& mesh = addSquare(at, 0.3f);
    const ScreenPoint s = screen(at);
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        mesh.drawFlags = visible ? mesh.drawFlags | DrawVisible : mesh.drawFlags & ~DrawVisible;
        EXPECT_EQ(render(RenderMode::Display).isBlack(s.x, s.y), !visible);
        EXPECT_EQ(render(RenderMode::Pick).at(s.x, s.y),
                  visible ? (Rgb{2, render(RenderMode::Pick).at(s.x, s.y).green, 0}) : Rgb{});
    }
}

TEST_F(SceneRendererTest, TexturedMeshShowsItsTextureUpright) {
    Mesh& mesh = addSquare({0, 0.5f, 0}, 0.8f);
    mesh.textureId = scene.createImage();
    ImageBuffer& image = *scene.findImage(mesh.textureId);
    image.width = 64;
    image.height = 64;
    image.allocatePixels(64, 64);
    // Red left half over a green bottom-right quarter; blue top-right.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.pixels[static_cast<size_t>(y * 64 + x)] =
                x < 32 ? 0x0000FFu : (y < 32 ? 0xFF0000u : 0x00FF00u);
        }
    }

    const Picture p = render(RenderMode::Display);

    const auto dominant = [](const Rgb& c) {
        return c.red > 2 * (c.green + c.blue)   ? 'r'
               : c.green > 2 * (c.red + c.blue) ? 'g'
               : c.blue > 2 * (c.red + c.green) ? 'b'
                                                : '?';
    };
    const ScreenPoint left = screen({0.2f, 0.5f, 0.2f});
    const ScreenPoint topRight = screen({-0.2f, 0.5f, 0.2f});
    const ScreenPoint bottomRight = screen({-0.2f, 0.5f, -0.2f});
    EXPECT_EQ(dominant(p.at(left.x, left.y)), 'r') << test::toString(p.at(left.x, left.y));
    EXPECT_EQ(dominant(p.at(topRight.x, topRight.y)), 'b');
    EXPECT_EQ(dominant(p.at(bottomRight.x, bottomRight.y)), 'g');
}

TEST_F(SceneRendererTest, SelectedMeshIsBrighterAndCarriesTheMarker) {
    Mesh& plain = addSquare({0.5f, 0, 0}, 0.4f);
    // Its surface stands in front of the anchor, where the marker goes.
    Mesh& selected = addSquare({-0.5f, 0, 0.3f}, 0.4f, 4, 0.1f);
    selected.selectFlags = kSelectedBit;

    const Picture display = render(RenderMode::Display);
    const ScreenPoint a = screen({0.5f, 0, -0.1f});
    const ScreenPoint b = screen({-0.5f, 0.1f, 0.2f});
    EXPECT_LT(display.at(a.x, a.y).red, display.at(b.x, b.y).red);
    EXPECT_TRUE(isGrey(display.at(a.x, a.y)));

    EXPECT_EQ(marker->move, selected.move);
    const Picture pick = render(RenderMode::Pick);
    const ScreenPoint m = screen({-0.5f - 0.14f, 0, 0.3f});
    EXPECT_EQ(pick.at(m.x, m.y).red, 1) << "the marker's first arrow, drawn over the mesh";
    EXPECT_NE(plain.move, marker->move);
}

TEST_F(SceneRendererTest, MarkerArrowsArePickedByPart) {
    camera.distance = 1.5f;
    const Picture pick = render(RenderMode::Pick);
    const Picture display = render(RenderMode::Display);
    const int trianglesPerArrow = marker->indexCount() / 9;
    struct Case {
        Vec3 point;
        int part;
        char colour;
    };
    // -X points to screen right, +Y at the eye, +Z up.
    const Case cases[] = {{{-0.14f, 0, 0}, 0, 'r'}, {{0, 0, 0}, 1, 'g'}, {{0, 0, 0.14f}, 2, 'b'}};
    for (const Case& c : cases) {
        const ScreenPoint s = screen(c.point);
        const Rgb id = pick.at(s.x, s.y);
        EXPECT_EQ(id.red, 1) << "part " << c.part;
        EXPECT_EQ((id.green + 256 * id.blue) / trianglesPerArrow, c.part);
        const Rgb shown = display.at(s.x, s.y);
        const int channel = c.colour == 'r'   ? shown.red
                            : c.colour == 'g' ? shown.green
                                              : shown.blue;
        EXPECT_GT(channel, std::max({shown.red, shown.green, shown.blue}) - 1) << c.colour;
        EXPECT_GT(channel, std::min({shown.red, shown.green, shown.blue}) + 40) << c.colour;
    }
    // Only the marker is in the pick picture of a scene without sculpt meshes.
    int red1 = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb id = pick.at(x, y);
            ASSERT_TRUE(id.red == 1 || id == Rgb{}) << x << ", " << y;
            red1 += id.red;
        }
    }
    EXPECT_GT(red1, 100);
}

int markerPixels(const Picture& pick) {
    int count = 0;
    for (size_t i = 0; i < pick.rgba.size(); i += 4) {
        count += pick.rgba[i] == 1;
    }
    return count;
}

TEST_F(SceneRendererTest, MarkerGrowsWithDistanceBeyondThree) {
    struct Case {
        float distance;
        float scale;
    };
    int pixelsAtThree = 0;
    for (const Case c : {Case{3, 1}, Case{2, 1}, Case{6, 2}, Case{12, 4}}) {
        SCOPED_TRACE(c.distance);
        camera.distance = c.distance;
        const int pixels = markerPixels(render(RenderMode::Pick));
        EXPECT_EQ(marker->scale, (Vec3{c.scale, c.scale, c.scale}));
        render(RenderMode::Display);
        EXPECT_EQ(marker->scale, (Vec3{c.scale, c.scale, c.scale}));
        if (c.distance == 3) {
            pixelsAtThree = pixels;
        } else if (c.distance > 3) {
            // Grown in step with the distance, it keeps its size on screen.
            EXPECT_NEAR(pixels, pixelsAtThree, pixelsAtThree / 5);
        } else {
            EXPECT_GT(pixels, pixelsAtThree * 3 / 2);
        }
    }
}

// The grey that GL's fixed-function lighting gives a point of a sculpt mesh
// drawn in `grey` (colour material: ambient and diffuse follow the colour; no
// specular, no emission): the light model's ambient 0.2 plus light 0's
// ambient 0.6, plus its diffuse 0.8 times the cosine between the normal and
// the direction to the light, which stands at the world origin (the
// modelview matrix is identity when the light is placed, and the camera
// lives in the projection matrix).
int litGrey(float grey, Vec3 point, Vec3 normal) {
    const double length = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
    const double cosine = -(normal.x * point.x + normal.y * point.y + normal.z * point.z) / length;
    const double lit = grey * (0.2 + 0.6 + 0.8 * std::max(0.0, cosine));
    return static_cast<int>(std::lround(std::min(1.0, lit) * 255));
}

TEST_F(SceneRendererTest, SculptMeshesAreLitByThePositionalLightAtTheOrigin) {
    // Behind the origin the surface faces the light at angles that vary
    // across it; in front of the origin it faces away and gets the ambient
    // light only (0.7 x 0.8, grey 143). Vertices every 0.05 keep the
    // interpolated colours close to the lit value at each point.
    addSquare({0, -0.3f, 0}, 1.6f, 32);
    addSquare({0.7f, 0.4f, 0.45f}, 0.3f, 6);
    const Picture p = render(RenderMode::Display);

    constexpr float kUnselectedGrey = 0.7f;
    const Vec3 facingUp{0, 1, 0};
    for (const Vec3 point :
         {Vec3{0.7f, 0.4f, 0.45f}, Vec3{0.1f, -0.3f, 0.3f}, Vec3{0.5f, -0.3f, 0.3f},
          Vec3{-0.6f, -0.3f, -0.4f}, Vec3{0.3f, -0.3f, -0.6f}, Vec3{-0.15f, -0.3f, -0.2f}}) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y << ", " << point.z);
        const ScreenPoint s = screen(point);
        const Rgb shown = p.at(s.x, s.y);
        ASSERT_TRUE(isGrey(shown)) << test::toString(shown);
        EXPECT_NEAR(shown.red, litGrey(kUnselectedGrey, point, facingUp), 3);
    }
}

TEST_F(SceneRendererTest, PanShiftsTheTurnedScene) {
    // A small square turned with the camera about the line of sight (so it
    // still faces the eye), then shifted by the pan on all three axes.
    const Vec3 at{0.6f, 0, 0.4f};
    addSquare(at, 0.1f);
    camera.orientation = quaternionFromYawPitchRoll(std::numbers::pi_v<float> / 3, 0, 0);
    camera.pan = {0.3f, 0.5f, -0.2f};

    const Picture pick = render(RenderMode::Pick);

    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (pick.at(x, y).red == 2) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 50);
    const ScreenPoint expected = test::projectThroughCamera(camera, at, kWidth, kHeight);
    EXPECT_NEAR(sumX / count, expected.x + 0.5, 1.5);
    EXPECT_NEAR(sumY / count, expected.y + 0.5, 1.5);
}

TEST_F(SceneRendererTest, EmptyClientAreaIsClearedAndNothingDrawn) {
    std::string error;
    ASSERT_TRUE(view.makeCurrent(kWidth, kHeight, error)) << error;
    view.gl().glClearColor(1, 1, 1, 1);
    view.gl().glClear(GL_COLOR_BUFFER_BIT);
    marker->move = {0.5f, 0.5f, 0.5f};
    for (auto [w, h] : {std::pair{0, kHeight}, std::pair{kWidth, 0}, std::pair{-1, -1}}) {
        renderDisplay(scene, camera, view.gl(), w, h);
        renderPick(scene, camera, view.gl(), w, h);
    }
    const Picture p{kWidth, kHeight, view.readPixels()};
    EXPECT_TRUE(p.isBlack(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(p.isBlack(0, 0));
    EXPECT_EQ(marker->move, (Vec3{0.5f, 0.5f, 0.5f}));
}

TEST_F(SceneRendererTest, ContextIsKeptPerSizeAndReplacedOnResize) {
    render(RenderMode::Display);
    EXPECT_EQ(view.contextId(), 1);
    const GlContext first = scene.contextList().entries().at(0).context;
    render(RenderMode::Pick);
    EXPECT_EQ(scene.contextList().entries().at(0).context, first);

    Picture bigger{kWidth + 1, kHeight, {}};
    std::string error;
    ASSERT_TRUE(view.render(camera, kWidth + 1, kHeight, RenderMode::Display, bigger.rgba, error));
    EXPECT_EQ(view.contextId(), 1);
    ASSERT_EQ(scene.contextList().entries().size(), 1u);
    EXPECT_EQ(scene.contextList().entries()[0].width, kWidth + 1);
    EXPECT_TRUE(isGrey(bigger.at(kWidth / 2 + kWidth / 5, kHeight / 2)) ||
                isGrey(bigger.at(kWidth / 2 + kWidth / 5, kHeight / 2 - 1)));
}

TEST(OffscreenRenderTest, RefusesSizesOutOfRangeWithAReason) {
    Scene scene;
    std::vector<uint8_t> rgba;
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -3}, std::pair{20000, 10}}) {
        std::string error;
        EXPECT_FALSE(renderOffscreen(scene, Camera{}, w, h, false, rgba, error));
        EXPECT_NE(error.find("size"), std::string::npos) << error;
    }
    std::string error;
    ASSERT_TRUE(renderOffscreen(scene, Camera{}, 8, 6, true, rgba, error)) << error;
    EXPECT_EQ(rgba.size(), 8u * 6 * 4);
}

}  // namespace
}  // namespace kestrel
