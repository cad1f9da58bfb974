// Drawing single meshes into a real Mesa off-screen context: the model
// transform, the permanent rounding of `move`, textures (made once per image
// and context, sent again only for new pixels) and pick colours.

#include "viewer/scene/mesh_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/support/counting_gl_api.h"
#include "tests/support/render_support.h"
#include "viewer/scene/image_textures.h"
#include "viewer/scene/scene.h"
#include "viewer/view/offscreen_render.h"

namespace kestrel {
namespace {

using test::Picture;
using test::Rgb;

// At 64 pixels, the quadrant centres of the picture are at 16 and 48.
constexpr int kSize = 64;

// A context of kSize x kSize with identity matrices, so a mesh's
// coordinates are normalised device coordinates.
class MeshDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // makeCurrent makes the off-screen context of this size current, or reports why it could
        // not.
        ASSERT_TRUE(view.makeCurrent(kSize, kSize, error)) << error;
        // The picture starts black, so anything a skipped mesh drew would show.
        gl().glClearColor(0, 0, 0, 0);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        // These three query functions are looked up by name from the Mesa factory; the assertions
        // below stop the test if any lookup fails.
        getDoublev = reinterpret_cast<decltype(&::glGetDoublev)>(
            OsMesaContextFactory::instance().procAddress("glGetDoublev"));
        isEnabled = reinterpret_cast<decltype(&::glIsEnabled)>(
            OsMesaContextFactory::instance().procAddress("glIsEnabled"));
        isTextureName = reinterpret_cast<decltype(&::glIsTexture)>(
            OsMesaContextFactory::instance().procAddress("glIsTexture"));
        ASSERT_NE(getDoublev, nullptr);
        ASSERT_NE(isEnabled, nullptr);
        ASSERT_NE(isTextureName, nullptr);
    }

    // Gives free helpers such as liveTextureNames the looked-up glIsTexture.
    decltype(&::glIsTexture) isTexture() const { return isTextureName; }

    const GlApi& gl() { return view.gl(); }

    // GL returns the matrix column-major, so elements 12 to 14 hold the translation.
    std::array<double, 16> modelview() {
        std::array<double, 16> m{};
        getDoublev(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }

    Picture picture() { return {kSize, kSize, view.readPixels()}; }

    // createMesh returns the new mesh's id, which findMesh turns into the mesh itself.
    Mesh& addMesh() { return *scene.findMesh(scene.createMesh()); }

    // A screen-filling quad textured with a new image of four coloured
    // quadrants.
    Mesh& addTexturedQuad();

    Scene scene;
    OffscreenView view{scene};
    decltype(&::glGetDoublev) getDoublev = nullptr;
    decltype(&::glIsEnabled) isEnabled = nullptr;
    decltype(&::glIsTexture) isTextureName = nullptr;
};

// Two triangles covering the whole picture, facing the viewer; texture
// coordinates put the image upright (t = 0 at the top).
void makeScreenQuad(Mesh& mesh) {
    mesh.allocateArrays(4, 6);
    const Vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // t is 1 at the two bottom corners and 0 at the top ones, so the image's first row lands at
    // the top of the picture.
    const Vec2 coords[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.setVertex(i, corners[i]);
        mesh.setNormal(i, {0, 0, 1});
        mesh.setTexCoord(i, coords[i]);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.kind = MeshKind::Sculpt;
}

// Column-major product a * b.
std::array<double, 16> multiply(const std::array<double, 16>& a, const std::array<double, 16>& b) {
    std::array<double, 16> r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) {
                r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
            }
        }
    }
    return r;
}

std::array<double, 16> translation(double x, double y, double z) {
    // Column-major, so x, y and z fill elements 12, 13 and 14.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

std::array<double, 16> scaling(double x, double y, double z) {
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

// Right-handed rotation by `degrees` about coordinate axis 0 (X), 1 (Y) or 2 (Z).
std::array<double, 16> rotation(int axis, double degrees) {
    const double c = std::cos(degrees * std::numbers::pi / 180);
    const double s = std::sin(degrees * std::numbers::pi / 180);
    // a and b are the other two axes in cyclic order, for example axis 2 gives 0 and 1, so m
    // becomes the usual [c -s; s c] block about Z.
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    std::array<double, 16> m = scaling(1, 1, 1);
    m[a * 4 + a] = c;
    m[a * 4 + b] = s;
    m[b * 4 + a] = -s;
    m[b * 4 + b] = c;
    return m;
}

TEST_F(MeshDrawTest, ModelTransformRoundsMoveThenTurnsAboutXYZAndScales) {
    struct Case {
        Vec3 move, rotate, scale, peerScale;
        Vec3 roundedMove;
        Vec3 drawnScale;
    };
    // move is rounded down to hundredths: 0.126 to 0.12, -0.004 to -0.01, 2.345 to 2.34; the drawn
    // scale is scale times peerScale per axis, so (2,1,1) and (1.5,1,0.5) give (3,1,0.5).
    const Case cases[] = {
        {{0.126f, -0.004f, 1.0f}, {}, {1, 1, 1}, {1, 1, 1}, {0.12f, -0.01f, 1.0f}, {1, 1, 1}},
        {{2.345f, 0, -0.5f}, {}, {1, 1, 1}, {1, 1, 1}, {2.34f, 0, -0.5f}, {1, 1, 1}},
        {{0, 0, 0}, {}, {2, 1, 1}, {1.5f, 1, 0.5f}, {0, 0, 0}, {3, 1, 0.5f}},
        {{0.3f, 0.2f, 0.1f}, {30, 45, 60}, {1, 2, 3}, {1, 1, 1}, {0.3f, 0.2f, 0.1f}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move.x << ", " << c.move.y << ", " << c.move.z);
        Mesh& mesh = addMesh();
        makeScreenQuad(mesh);
        mesh.move = c.move;
        mesh.rotate = c.rotate;
        mesh.scale = c.scale;
        mesh.peerScale = c.peerScale;
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();

        // draw returns 1 for a mesh it drew.
        EXPECT_EQ(draw(mesh, scene, gl()), 1);

        // The rounding is written back into mesh.move, so it is permanent.
        EXPECT_EQ(mesh.move, c.roundedMove);
        auto expected = translation(c.roundedMove.x, c.roundedMove.y, c.roundedMove.z);
        // The matrix is T * Rx * Ry * Rz * S: a vertex is scaled, turned about Z, then Y, then X,
        // and finally moved.
        expected = multiply(expected, rotation(0, c.rotate.x));
        expected = multiply(expected, rotation(1, c.rotate.y));
        expected = multiply(expected, rotation(2, c.rotate.z));
        expected = multiply(expected, scaling(c.drawnScale.x, c.drawnScale.y, c.drawnScale.z));
        const auto actual = modelview();
        // The 1e-5 tolerance absorbs float rounding in the rotated cases.
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-5)
                << "element " << i;
        }
    }
}

TEST_F(MeshDrawTest, PickPassAppliesTheSameRoundedTransform) {
    Mesh& mesh = addMesh();
    makeScreenQuad(mesh);
    mesh.move = {0.126f, -0.004f, 1.0f};
    gl().glMatrixMode(GL_MODELVIEW);
    gl().glLoadIdentity();
    // The pick pass rounds and stores move exactly as draw does; elements 12 and 13 are the x and
    // y of the translation.
    EXPECT_EQ(drawPickIds(mesh, scene, gl()), 1);
    EXPECT_EQ(mesh.move, (Vec3{0.12f, -0.01f, 1.0f}));
    EXPECT_NEAR(modelview()[12], 0.12, 1e-6);
    EXPECT_NEAR(modelview()[13], -0.01, 1e-6);
}

TEST_F(MeshDrawTest, SkippedMeshesTouchNeitherGlStateNorMove) {
    struct Case {
        const char* what;
        void (*spoil)(Mesh&);
    };
    // A mesh is skipped when its visible flag is cleared, when it has no arrays, or when an index
    // (here 4) points past its four vertices.
    const Case cases[] = {
        {"hidden", [](Mesh& m) { m.drawFlags &= ~DrawVisible; }},
        {"no vertices", [](Mesh& m) { m.freeArrays(); }},
        {"index past the vertices", [](Mesh& m) { m.indices[4] = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh& mesh = addMesh();
        makeScreenQuad(mesh);
        mesh.move = {0.126f, 0, 0};
        // A real 2 x 2 image is attached so that a skipped mesh that did set up texturing would
        // show it in the GL state checked below.
        mesh.textureId = scene.createImage();
        ImageBuffer& image = *scene.findImage(mesh.textureId);
        image.allocatePixels(2, 2);
        image.width = 2;
        image.height = 2;
        c.spoil(mesh);
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();

        // Both paths return 0 for a skipped mesh.
        EXPECT_EQ(draw(mesh, scene, gl()), 0);
        EXPECT_EQ(drawPickIds(mesh, scene, gl()), 0);

        // move keeps its unrounded value, so the rounding happens only when the mesh is really
        // drawn.
        EXPECT_EQ(mesh.move.x, 0.126f);
        EXPECT_EQ(modelview(), translation(0, 0, 0));
        EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(isEnabled(GL_COLOR_MATERIAL));
        // The centre stays black from the clear in SetUp.
        EXPECT_TRUE(picture().isBlack(kSize / 2, kSize / 2));
    }
}

// A 300 x 200 image in four quadrants, red | green over blue | white.
void fillQuadrants(ImageBuffer& image) {
    image.width = 300;
    image.height = 200;
    image.allocatePixels(300, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            // The low byte of a word is red, the next green and the third blue, so 0x0000FF shows
            // red and 0xFF0000 shows blue in the picture.
            const uint32_t word =
                y < 100 ? (x < 150 ? 0x0000FFu : 0x00FF00u) : (x < 150 ? 0xFF0000u : 0xFFFFFFu);
            image.pixels[static_cast<size_t>(y * 300 + x)] = word;
        }
    }
}

Mesh& MeshDrawTest::addTexturedQuad() {
    Mesh& mesh = addMesh();
    makeScreenQuad(mesh);
    // Clearing DrawNoTexture lets the mesh use its image.
    mesh.drawFlags &= ~DrawNoTexture;
    mesh.textureId = scene.createImage();
    fillQuadrants(*scene.findImage(mesh.textureId));
    return mesh;
}

TEST_F(MeshDrawTest, TextureIsUploadedAtItsOwnSizeRowsTopFirst) {
    Mesh& mesh = addTexturedQuad();

    // The 300 x 200 image is not square, and it must still fill the quad without distortion.
    EXPECT_EQ(draw(mesh, scene, gl()), 1);

    const Picture p = picture();
    // Red at the top left shows that pixel row 0 ends up at the top of the picture.
    EXPECT_EQ(p.at(16, 16), (Rgb{255, 0, 0}));
    EXPECT_EQ(p.at(48, 16), (Rgb{0, 255, 0}));
    EXPECT_EQ(p.at(16, 48), (Rgb{0, 0, 255}));
    EXPECT_EQ(p.at(48, 48), (Rgb{255, 255, 255}));
    // The texture stays with the context for later draws, unbound; texturing
    // stays switched on.
    EXPECT_TRUE(isEnabled(GL_TEXTURE_2D));
}

// Texture names 1 to 256 that name a texture object in the current context.
std::vector<GLuint> liveTextureNames(decltype(&::glIsTexture) isTexture) {
    std::vector<GLuint> names;
    // Only names that glIsTexture reports as existing texture objects in the current context are
    // collected.
    for (GLuint name = 1; name <= 256; ++name) {
        if (isTexture(name)) {
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(MeshDrawTest, TextureIsSentOnceAndAgainOnlyWhenItsPixelsChanged) {
    // CountingGlApi wraps gl() and counts texture calls in a static record; in these tests the
    // first count is objects made, the second fills at a new size, the third refills at the same
    // size and the fourth deletions.
    test::CountingGlApi counting(gl());
    const GlApi& countedGl = counting.api();
    auto& counts = test::CountingGlApi::counts();
    Mesh& mesh = addMesh();
    makeScreenQuad(mesh);
    mesh.drawFlags &= ~DrawNoTexture;
    mesh.textureId = scene.createImage();
    ImageBuffer& image = *scene.findImage(mesh.textureId);
    fillQuadrants(image);
    // markPixelsChanged tells the drawing code that the pixels are new and must be sent.
    image.markPixelsChanged();

    // Three draws, but only the first makes and fills the texture.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(draw(mesh, scene, countedGl), 1);
    }
    EXPECT_EQ(counts, (test::TextureCallCounts{1, 1, 0, 0})) << "made and filled once";
    EXPECT_EQ(picture().at(16, 16), (Rgb{255, 0, 0}));
    EXPECT_EQ(liveTextureNames(isTexture()).size(), 1u);

    // As a live capture does: each grab's pixels, here also of another size,
    // show at the next draw, refilling the one texture object.
    struct Frame {
        int32_t width, height;
        uint32_t word;
        Rgb shown;
        test::TextureCallCounts sent;
    };
    // 16 x 8 is a new size and needs a full fill; the same size with new pixels only refills;
    // going back to 300 x 200 is a full fill again; 0x00FFFF shows yellow and 0xFF00FF magenta.
    for (const Frame f : {Frame{16, 8, 0x00FFFFu, {255, 255, 0}, {0, 1, 0, 0}},
                          Frame{16, 8, 0xFF00FFu, {255, 0, 255}, {0, 0, 1, 0}},
                          Frame{300, 200, 0x808080u, {128, 128, 128}, {0, 1, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << f.width << "x" << f.height << " " << std::hex << f.word);
        counts = {};
        image.width = f.width;
        image.height = f.height;
        // The pixel vector is resized to width times height, so the image holds exactly its stated
        // size.
        image.pixels.assign(static_cast<size_t>(f.width * f.height), f.word);
        image.markPixelsChanged();
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();
        ASSERT_EQ(draw(mesh, scene, countedGl), 1);
        // The second draw without a new mark sends nothing, so each change is sent once.
        ASSERT_EQ(draw(mesh, scene, countedGl), 1);
        EXPECT_EQ(counts, f.sent);
        const Picture p = picture();
        EXPECT_EQ(p.at(16, 16), f.shown);
        EXPECT_EQ(p.at(48, 48), f.shown);
        EXPECT_EQ(liveTextureNames(isTexture()).size(), 1u);
    }
}

TEST_F(MeshDrawTest, MeshesUsingOneImageShareItsTextureObject) {
    test::CountingGlApi counting(gl());
    const int32_t imageId = scene.createImage();
    fillQuadrants(*scene.findImage(imageId));
    for (int i = 0; i < 3; ++i) {
        Mesh& mesh = addMesh();
        makeScreenQuad(mesh);
        mesh.drawFlags &= ~DrawNoTexture;
        mesh.textureId = imageId;
        // One image used by three meshes in one context gets a single texture object, made and
        // filled once.
        ASSERT_EQ(draw(mesh, scene, counting.api()), 1);
    }
    EXPECT_EQ(test::CountingGlApi::counts(), (test::TextureCallCounts{1, 1, 0, 0}));
    EXPECT_EQ(picture().at(48, 48), (Rgb{255, 255, 255}));
}

TEST_F(MeshDrawTest, TextureOfAnImageLeavingTheSceneIsDeleted) {
    test::CountingGlApi counting(gl());
    Mesh* kept = nullptr;
    int32_t goneMesh = -1;
    for (int i = 0; i < 2; ++i) {
        Mesh& mesh = addTexturedQuad();
        ASSERT_EQ(draw(mesh, scene, counting.api()), 1);
        if (i == 0) {
            kept = &mesh;
        }
        // After the loop, goneMesh is the second mesh's id.
        goneMesh = mesh.id;
    }
    ASSERT_EQ(liveTextureNames(isTexture()).size(), 2u);

    deleteTexturesOfRemovedImages(scene, counting.api());
    // Nothing is deleted while both images are still in the scene.
    EXPECT_EQ(test::CountingGlApi::counts().deleted, 0) << "both images are still there";

    ASSERT_EQ(scene.removeMesh(goneMesh), 1);  // takes its texture image along
    deleteTexturesOfRemovedImages(scene, counting.api());
    EXPECT_EQ(test::CountingGlApi::counts().deleted, 1);
    EXPECT_EQ(liveTextureNames(isTexture()).size(), 1u);
    // The current context's texture map, keyed by image id, keeps only the kept mesh's image.
    EXPECT_EQ(scene.contextList().current()->textures.count(kept->textureId), 1u);
    EXPECT_EQ(scene.contextList().current()->textures.size(), 1u);
}

TEST_F(MeshDrawTest, EachContextHasItsOwnTextureObjectsWhichGoWithIt) {
    test::CountingGlApi counting(gl());
    auto& counts = test::CountingGlApi::counts();
    Mesh& mesh = addTexturedQuad();
    ASSERT_EQ(draw(mesh, scene, counting.api()), 1);

    // A second off-screen view on the same scene makes its own context current.
    OffscreenView other(scene);
    std::string error;
    ASSERT_TRUE(other.makeCurrent(kSize, kSize, error)) << error;
    ASSERT_EQ(draw(mesh, scene, counting.api()), 1);
    // counts is not reset, so the totals are cumulative: the second context made and filled its
    // own object.
    EXPECT_EQ(counts, (test::TextureCallCounts{2, 2, 0, 0})) << "one object per context";

    // Going back to the first view at the same size reuses its context, which already holds the
    // texture.
    ASSERT_TRUE(view.makeCurrent(kSize, kSize, error)) << error;
    ASSERT_EQ(draw(mesh, scene, counting.api()), 1);
    EXPECT_EQ(counts, (test::TextureCallCounts{2, 2, 0, 0})) << "the first context keeps its own";

    // A new size replaces the context; its texture objects went with the old
    // one, so the new context makes and fills its own (no name of the old one
    // is deleted in it).
    ASSERT_TRUE(view.makeCurrent(kSize, kSize / 2, error)) << error;
    // Right after the replacement, the new context's entry has no textures.
    EXPECT_TRUE(scene.contextList().current()->textures.empty());
    ASSERT_EQ(draw(mesh, scene, counting.api()), 1);
    EXPECT_EQ(counts, (test::TextureCallCounts{3, 3, 0, 0}));
    // Only the one object just made exists in the new context.
    EXPECT_EQ(liveTextureNames(isTexture()).size(), 1u);
}

TEST_F(MeshDrawTest, MeshesWithoutUsableTextureDrawInThePlainColour) {
    struct Case {
        const char* what;
        void (*prepare)(Mesh&, Scene&);
    };
    // A texture is unusable when the mesh asks for none, the id is -1 or names no image, the image
    // has no pixels, or its stated size is bigger than its pixels (300 x 4000 against 60000
    // pixels).
    const Case cases[] = {
        {"DrawNoTexture",
         [](Mesh& m, Scene& s) {
             m.textureId = s.createImage();
             fillQuadrants(*s.findImage(m.textureId));
             m.drawFlags |= DrawNoTexture;
         }},
        {"textureId -1", [](Mesh& m, Scene&) { m.textureId = -1; }},
        {"textureId naming no image", [](Mesh& m, Scene&) { m.textureId = 9999; }},
        {"image without pixels", [](Mesh& m, Scene& s) { m.textureId = s.createImage(); }},
        {"image smaller than its stated size",
         [](Mesh& m, Scene& s) {
             m.textureId = s.createImage();
             ImageBuffer& image = *s.findImage(m.textureId);
             fillQuadrants(image);
             image.height = 4000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh& mesh = addMesh();
        makeScreenQuad(mesh);
        c.prepare(mesh, scene);
        // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153 in the picture.
        gl().glColor3f(0.2f, 0.4f, 0.6f);
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();

        EXPECT_EQ(draw(mesh, scene, gl()), 1);

        EXPECT_EQ(picture().at(16, 16), (Rgb{51, 102, 153}));
        // Texturing is left off after such a mesh.
        EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    }
}

TEST(PickColorTest, EncodesListIndexAndTriangleNumber) {
    struct Case {
        int32_t meshIndex, triangle;
        Rgb expected;
    };
    // Red is the list index plus one, green the triangle's low byte and blue its next byte, each
    // kept to one byte: 300 = 0x012C gives 44 and 1, index -1 gives red 0, and 255 with 65536
    // wraps to all zeros.
    const Case cases[] = {
        {2, 300, {3, 44, 1}},          {0, 0, {1, 0, 0}},       {-1, 5, {0, 5, 0}},
        {254, 65535, {255, 255, 255}}, {255, 65536, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PickColor color = pickColor(c.meshIndex, c.triangle);
        EXPECT_EQ((Rgb{color.red, color.green, color.blue}), c.expected)
            << c.meshIndex << ", " << c.triangle;
    }
}

TEST_F(MeshDrawTest, PickIdsColourEachTriangleByListIndexAndNumber) {
    // List index 2; triangles 0 to 299 have no area, 300 and 301 fill the picture.
    addMesh();
    addMesh();
    Mesh& mesh = addMesh();
    makeScreenQuad(mesh);
    // 900 zero indices make triangles 0 to 299 all on vertex 0, so they have no area yet still use
    // up those numbers.
    mesh.indices.assign(900, 0);
    mesh.indices.insert(mesh.indices.end(), {0, 1, 2, 0, 2, 3});
    // DrawNoTexture is set, so only the pick colours matter.
    mesh.drawFlags |= DrawNoTexture;
    gl().glMatrixMode(GL_MODELVIEW);
    gl().glLoadIdentity();

    EXPECT_EQ(drawPickIds(mesh, scene, gl()), 1);

    const Picture p = picture();
    // Triangle 300 is (0, 1, 2), the lower right half in device coordinates; both sample points
    // lie away from the diagonal, so each falls inside a single triangle.
    EXPECT_EQ(p.at(kSize - 4, 4 + 8), (Rgb{3, 44, 1})) << "lower-right triangle 300";
    EXPECT_EQ(p.at(4, kSize - 4 - 8), (Rgb{3, 45, 1})) << "upper-left triangle 301";
}

}  // namespace
}  // namespace kestrel
