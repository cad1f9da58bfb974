// The kept texture objects and pick arrays draw exactly what sending every
// texture every frame and the immediate-mode pick pass drew: whole frames of
// overlapping textured sculpt meshes and the axis marker, compared byte for
// byte, across camera moves, new pixels and a removed mesh. A pick drawn at
// one pixel gives that pixel of the whole pick picture and leaves the rest.

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>

#include "tests/support/counting_gl_api.h"
#include "tests/support/previous_render_paths.h"
#include "tests/support/render_support.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/view/offscreen_render.h"

namespace kestrel {
namespace {

using test::Picture;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

const std::string kExamples = KESTREL_EXAMPLES_DIR;

struct CameraCase {
    const char* what;
    Camera camera;
    bool everyMeshInView = true;
};

// The marker draws its three parts with an element draw each.
constexpr int kMarkerDraws = 3;

// Close and panned: one sphere lies beside the view, others are cut by its
// edge.
Camera asideCamera() {
    Camera aside;
    aside.distance = 1.6f;
    aside.pan = {-1.0f, 0, 0.1f};
    return aside;
}

std::vector<CameraCase> cameraCases() {
    Camera turned;
    turned.orientation = quaternionFromYawPitchRoll(0.7f, 0.4f, 0.2f);
    turned.pan = {0.1f, 0.2f, -0.1f};
    Camera far;
    far.distance = 5.5f;  // the marker grows
    far.orientation = quaternionFromYawPitchRoll(-0.5f, std::numbers::pi_v<float> / 2, 0);
    return {{"default camera", Camera{}},
            {"turned and panned", turned},
            {"far", far},
            {"close, some meshes beside the view", asideCamera(), false}};
}

class RenderPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildAxisMarker(*scene.findMesh(scene.createMesh()));
        const int32_t checker = loadedImage("checker_512.png");
        const int32_t mushroom = loadedImage("mushroom.jpg");
        // Overlapping spheres; two share the checker texture, one has none.
        struct Placement {
            Vec3 move, rotate;
            float scale;
            int32_t texture;
        };
        const Placement placements[] = {
            {{0, 0, 0}, {0, 0, 0}, 0.6f, checker},
            {{0.3f, -0.2f, 0.1f}, {20, 30, 0}, 0.5f, mushroom},
            {{-0.25f, 0.3f, -0.1f}, {0, 0, 45}, 0.5f, checker},
            {{0.1f, -0.4f, -0.3f}, {10, 0, 0}, 0.4f, -1},
        };
        for (const Placement& p : placements) {
            Mesh& mesh = *scene.findMesh(scene.createMesh());
            ASSERT_EQ(buildFromSculpt(mesh, *scene.findImage(loadedImage("sphere.png")), 33), 0);
            mesh.move = p.move;
            mesh.rotate = p.rotate;
            mesh.scale = {p.scale, p.scale, p.scale};
            mesh.textureId = p.texture;
            meshIds.push_back(mesh.id);
        }
        scene.findMesh(meshIds[1])->selectFlags = kSelectedBit;
        std::string error;
        ASSERT_TRUE(view.makeCurrent(kWidth, kHeight, error)) << error;
    }

    int32_t loadedImage(const char* file) {
        const int32_t id = scene.createImage();
        EXPECT_TRUE(scene.findImage(id)->loadImageFile(kExamples + "/" + file)) << file;
        return id;
    }

    using Renderer = void (*)(Scene&, const Camera&, const GlApi&, int32_t, int32_t);
    Picture render(Renderer renderer, const Camera& camera) {
        renderer(scene, camera, view.gl(), kWidth, kHeight);
        return {kWidth, kHeight, view.readPixels()};
    }

    // Renders new, old, new (the first frame also fixes each mesh's rounded
    // move) and expects every byte equal.
    void expectSamePictures(Renderer current, Renderer previous, const Camera& camera) {
        const Picture first = render(current, camera);
        const Picture before = render(previous, camera);
        const Picture again = render(current, camera);
        EXPECT_TRUE(first.rgba == before.rgba)
            << differingPixels(first, before) << " pixels differ";
        EXPECT_TRUE(again.rgba == before.rgba)
            << differingPixels(again, before) << " pixels differ";
    }

    static int differingPixels(const Picture& a, const Picture& b) {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                count += a.at(x, y) == b.at(x, y) ? 0 : 1;
            }
        }
        return count;
    }

    static std::set<int> colours(const Picture& p) {
        std::set<int> found;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const test::Rgb c = p.at(x, y);
                found.insert(c.red << 16 | c.green << 8 | c.blue);
            }
        }
        return found;
    }

    Scene scene;
    OffscreenView view{scene};
    std::vector<int32_t> meshIds;
};

TEST_F(RenderPathsTest, PickPictureIsTheImmediateModeOne) {
    for (const CameraCase& c : cameraCases()) {
        SCOPED_TRACE(c.what);
        expectSamePictures(renderPick, test::immediatePickRender, c.camera);
        // Not a trivial picture: many triangles of several meshes, and the marker.
        const Picture pick = render(renderPick, c.camera);
        const std::set<int> found = colours(pick);
        EXPECT_GT(found.size(), 500u);
        std::set<int> meshes;
        for (int colour : found) {
            meshes.insert(colour >> 16);
        }
        if (c.everyMeshInView) {
            EXPECT_EQ(meshes, (std::set<int>{0, 1, 2, 3, 4, 5}));
        } else {
            EXPECT_GE(meshes.size(), 3u);
        }
    }
}

TEST_F(RenderPathsTest, PickPictureFollowsRebuildsAndListChanges) {
    const Camera camera;
    render(renderPick, camera);
    // Rebuilt in place at another level, then the first sphere removed: list
    // indices of the later meshes move down by one.
    Mesh& rebuilt = *scene.findMesh(meshIds[2]);
    ASSERT_EQ(buildFromSculpt(rebuilt, *scene.findImage(rebuilt.sculptImageId), 17), 0);
    expectSamePictures(renderPick, test::immediatePickRender, camera);
    ASSERT_GT(scene.removeMesh(meshIds[0]), 0);
    expectSamePictures(renderPick, test::immediatePickRender, camera);
}

TEST_F(RenderPathsTest, PickAtOnePixelIsThatPixelOfThePickPicture) {
    // Besides the usual cameras: the eye inside a mesh grown around it, so
    // that the mesh reaches behind the eye and the near plane cuts it.
    Camera close;
    close.distance = 1;
    close.orientation = quaternionFromYawPitchRoll(0.3f, 0.2f, 0);
    std::vector<CameraCase> cases = cameraCases();
    cases.push_back({"eye inside a grown mesh", close});
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.camera.distance == 1) {
            scene.findMesh(meshIds[0])->scale = {4, 4, 4};
        }
        const Picture whole = render(renderPick, c.camera);
        // Where a difference would show: every pixel on a border between
        // triangles, meshes or the background, and a coarse grid elsewhere.
        std::vector<test::ScreenPoint> points;
        for (int y = 0; y + 1 < kHeight; ++y) {
            for (int x = 0; x + 1 < kWidth; ++x) {
                const bool border =
                    whole.at(x, y) != whole.at(x + 1, y) || whole.at(x, y) != whole.at(x, y + 1);
                if ((border && (x + y) % 3 == 0) || (x % 16 == 0 && y % 16 == 0)) {
                    points.push_back({x, y});
                }
            }
        }
        points.push_back({kWidth - 1, kHeight - 1});
        ASSERT_GT(points.size(), 500u);
        int wrong = 0;
        const GlApi& gl = view.gl();
        for (const test::ScreenPoint& p : points) {
            // White, no pick colour, so that a pixel left undrawn shows.
            gl.glClearColor(1, 1, 1, 1);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            renderPickAt(scene, c.camera, view.gl(), kWidth, kHeight, p.x, p.y);
            const Picture one{kWidth, kHeight, view.readPixels()};
            if (one.at(p.x, p.y) != whole.at(p.x, p.y) && ++wrong <= 5) {
                ADD_FAILURE() << "at " << p.x << ", " << p.y << ": " << toString(one.at(p.x, p.y))
                              << " instead of " << toString(whole.at(p.x, p.y));
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RenderPathsTest, PickAtOnePixelDrawsOnlyTheMeshesThatMayCoverIt) {
    const Camera camera;
    const Picture pick = render(renderPick, camera);
    const test::CountingGlApi counting(view.gl());
    struct Case {
        const char* what;
        test::ScreenPoint at;
        int draws;
    };
    // Each sculpt mesh and the marker draw their pick arrays in one call.
    const test::ScreenPoint centre = test::projectThroughCamera(camera, {0, 0, 0}, kWidth, kHeight);
    const Case cases[] = {
        {"a corner of the view: the marker only", {0, 0}, 1},
        {"the centre: the overlapping spheres there", centre, 0},
    };
    for (const Case& c : cases) {
        test::CountingGlApi::arrayDraws() = 0;
        renderPickAt(scene, camera, counting.api(), kWidth, kHeight, c.at.x, c.at.y);
        if (c.draws > 0) {
            EXPECT_EQ(test::CountingGlApi::arrayDraws(), c.draws) << c.what;
        } else {
            EXPECT_GT(test::CountingGlApi::arrayDraws(), 1) << c.what;
            EXPECT_LT(test::CountingGlApi::arrayDraws(), 1 + static_cast<int>(meshIds.size()))
                << c.what;
        }
        EXPECT_EQ(Picture(kWidth, kHeight, view.readPixels()).at(c.at.x, c.at.y),
                  pick.at(c.at.x, c.at.y))
            << c.what;
    }
    test::CountingGlApi::arrayDraws() = 0;
    renderPick(scene, camera, counting.api(), kWidth, kHeight);
    EXPECT_EQ(test::CountingGlApi::arrayDraws(), 1 + static_cast<int>(meshIds.size()))
        << "the whole pick picture draws every mesh in view";
}

TEST_F(RenderPathsTest, FramesLeaveOutTheMeshesBesideTheView) {
    const test::CountingGlApi counting(view.gl());
    const int sculptMeshes = static_cast<int>(meshIds.size());
    test::CountingGlApi::elementDraws() = 0;
    renderDisplay(scene, Camera{}, counting.api(), kWidth, kHeight);
    EXPECT_EQ(test::CountingGlApi::elementDraws(), sculptMeshes + kMarkerDraws) << "all in view";

    test::CountingGlApi::elementDraws() = 0;
    renderDisplay(scene, asideCamera(), counting.api(), kWidth, kHeight);
    const int drawn = test::CountingGlApi::elementDraws() - kMarkerDraws;
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, sculptMeshes);

    test::CountingGlApi::arrayDraws() = 0;
    renderPick(scene, asideCamera(), counting.api(), kWidth, kHeight);
    EXPECT_EQ(test::CountingGlApi::arrayDraws(), drawn + 1) << "the same meshes and the marker";
}

TEST_F(RenderPathsTest, PickAtOnePixelLeavesTheRestAndLaterFramesWhole) {
    const Camera camera;
    const Picture display = render(test::classicDisplayRender, camera);
    const Picture pick = render(renderPick, camera);
    // A pixel on a mesh, so that the pick colour differs from the display one.
    const test::ScreenPoint p = test::projectThroughCamera(camera, {0, 0, 0}, kWidth, kHeight);
    ASSERT_NE(display.at(p.x, p.y), pick.at(p.x, p.y));

    render(test::classicDisplayRender, camera);
    renderPickAt(scene, camera, view.gl(), kWidth, kHeight, p.x, p.y);
    const Picture mixed{kWidth, kHeight, view.readPixels()};
    EXPECT_EQ(mixed.at(p.x, p.y), pick.at(p.x, p.y));
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            changed += mixed.at(x, y) == display.at(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(changed, 1) << "only the picked pixel is drawn";

    EXPECT_TRUE(render(test::classicDisplayRender, camera).rgba == display.rgba);
    EXPECT_TRUE(render(renderPick, camera).rgba == pick.rgba);
}

TEST_F(RenderPathsTest, DisplayPictureIsThePerFrameUploadOne) {
    for (const CameraCase& c : cameraCases()) {
        SCOPED_TRACE(c.what);
        expectSamePictures(test::classicDisplayRender, test::uploadEveryFrameDisplayRender,
                           c.camera);
        EXPECT_GT(colours(render(test::classicDisplayRender, c.camera)).size(), 200u);
    }
}

// Six vertices far out along the mesh's axes that no triangle uses: one of
// them always lies behind the eye, so that no frame leaves the mesh out,
// while the picture stays what the triangles make of it.
void neverLeftOut(Mesh& mesh) {
    for (const Vec3 far : {Vec3{1000, 0, 0}, Vec3{-1000, 0, 0}, Vec3{0, 1000, 0}, Vec3{0, -1000, 0},
                           Vec3{0, 0, 1000}, Vec3{0, 0, -1000}}) {
        mesh.vertices.push_back(far);
        mesh.normals.push_back({0, 0, 1});
        mesh.texCoords.push_back({0, 0});
    }
}

TEST_F(RenderPathsTest, FramesLeavingMeshesOutAreTheFramesDrawingThem) {
    // The last mesh is moved beside the view too: a left-out mesh must leave
    // the state for the next one and for the marker as its draw would.
    Mesh& last = *scene.findMesh(meshIds.back());
    last.move = {-0.25f, 0.3f, -0.1f};
    // The first slides out to the right under the default camera until only
    // a sliver of it shows, a pixel or two wide: leaving out more than what
    // is certainly unseen loses that sliver.
    Mesh& first = *scene.findMesh(meshIds.front());
    const int firstRed = scene.meshIndexOf(first.id) + 1;
    auto firstShows = [&] {
        const Picture pick = render(test::immediatePickRender, Camera{});
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (pick.at(x, y).red == firstRed) {
                    return true;
                }
            }
        }
        return false;
    };
    while (firstShows()) {
        first.move.x += 0.02f;
    }
    first.move.x -= 0.02f;
    ASSERT_TRUE(firstShows());
    const Camera aside = asideCamera();
    {
        const test::CountingGlApi counting(view.gl());
        test::CountingGlApi::elementDraws() = 0;
        test::classicDisplayRender(scene, aside, counting.api(), kWidth, kHeight);
        ASSERT_EQ(test::CountingGlApi::elementDraws(),
                  static_cast<int>(meshIds.size()) - 2 + kMarkerDraws)
            << "the last mesh and one other are beside the view";
    }
    // Each frame after a display frame and after a pick frame.
    auto frames = [&] {
        std::vector<Picture> pictures;
        for (const Camera& camera : {Camera{}, aside}) {
            render(test::classicDisplayRender, camera);
            pictures.push_back(render(test::classicDisplayRender, camera));
            pictures.push_back(render(renderPick, camera));
            pictures.push_back(render(test::classicDisplayRender, camera));
        }
        return pictures;
    };
    const std::vector<Picture> leavingOut = frames();
    for (int32_t id : meshIds) {
        neverLeftOut(*scene.findMesh(id));
    }
    {
        const test::CountingGlApi counting(view.gl());
        test::CountingGlApi::elementDraws() = 0;
        test::classicDisplayRender(scene, aside, counting.api(), kWidth, kHeight);
        ASSERT_EQ(test::CountingGlApi::elementDraws(),
                  static_cast<int>(meshIds.size()) + kMarkerDraws);
    }
    const std::vector<Picture> drawingAll = frames();
    ASSERT_EQ(leavingOut.size(), drawingAll.size());
    for (size_t i = 0; i < leavingOut.size(); ++i) {
        EXPECT_TRUE(leavingOut[i].rgba == drawingAll[i].rgba)
            << "frame " << i << ": " << differingPixels(leavingOut[i], drawingAll[i])
            << " pixels differ";
    }
}

TEST_F(RenderPathsTest, DisplayPictureFollowsNewPixelsAndRemovedImages) {
    const Camera camera;
    render(test::classicDisplayRender, camera);
    struct Step {
        const char* what;
        void (*change)(Scene&, const std::vector<int32_t>&);
    };
    const Step steps[] = {
        {"texture repainted in place",
         [](Scene& s, const std::vector<int32_t>& ids) {
             ImageBuffer& image = *s.findImage(s.findMesh(ids[1])->textureId);
             for (size_t i = 0; i < image.pixels.size(); i += 3) {
                 image.pixels[i] = 0x0000FFu;
             }
             image.markPixelsChanged();
         }},
        {"texture of another size",
         [](Scene& s, const std::vector<int32_t>& ids) {
             ImageBuffer& image = *s.findImage(s.findMesh(ids[1])->textureId);
             image.resampleBicubic(64, 32);
         }},
        {"mesh and its texture removed, a new image takes a texture slot",
         [](Scene& s, const std::vector<int32_t>& ids) {
             s.removeMesh(ids[1]);
             Mesh& untextured = *s.findMesh(ids[3]);
             untextured.textureId = s.createImage();
             ImageBuffer& image = *s.findImage(untextured.textureId);
             image.allocatePixels(8, 8);
             image.width = 8;
             image.height = 8;
             for (size_t i = 0; i < image.pixels.size(); ++i) {
                 image.pixels[i] = (i % 2 == 0) ? 0x00FF00u : 0xFF00FFu;
             }
             image.markPixelsChanged();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(scene, meshIds);
        expectSamePictures(test::classicDisplayRender, test::uploadEveryFrameDisplayRender, camera);
    }
}

}  // namespace
}  // namespace kestrel
