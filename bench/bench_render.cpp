// Frame time of the display and the pick pass, off-screen with Mesa at
// 800 x 600, for 1, 10 and 100 textured 33 x 33 sculpt meshes with 512 x 512
// textures. Each frame is finished (glFinish) before the clock stops; the
// read-back of the picture is not counted.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/view/offscreen_render.h"

namespace {

using namespace kestrel;

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

uint32_t encode(float coordinate) {
    const float scaled = std::round((coordinate + 0.5f) * 256.0f);
    return static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
}

// A 64 x 64 sphere sculpt map: columns round the equator, rows pole to pole.
void fillSphere(ImageBuffer& image) {
    constexpr int32_t side = 64;
    image.width = side;
    image.height = side;
    image.allocatePixels(side, side);
    const float pi = std::numbers::pi_v<float>;
    for (int32_t row = 0; row < side; ++row) {
        const float latitude = pi * static_cast<float>(row) / (side - 1);
        for (int32_t col = 0; col < side; ++col) {
            const float longitude = 2 * pi * static_cast<float>(col) / side;
            const float x = 0.5f * std::sin(latitude) * std::cos(longitude);
            const float y = 0.5f * std::sin(latitude) * std::sin(longitude);
            const float z = 0.5f * std::cos(latitude);
            image.pixels[static_cast<size_t>(row * side + col)] =
                encode(x) | encode(y) << 8 | encode(z) << 16;
        }
    }
}

// A 512 x 512 checker of 32-pixel squares.
void fillChecker(ImageBuffer& image) {
    constexpr int32_t side = 512;
    image.width = side;
    image.height = side;
    image.allocatePixels(side, side);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            image.pixels[static_cast<size_t>(y * side + x)] =
                ((x / 32 + y / 32) % 2) != 0 ? 0xFFFFFFu : 0x2040C0u;
        }
    }
}

// The marker, then `count` textured spheres on a square grid in the plane
// facing the camera, scaled to fit, the last one selected.
void fillScene(Scene& scene, int32_t count) {
    buildAxisMarker(*scene.findMesh(scene.createMesh()));
    const auto perRow = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count))));
    const float spacing = 1.6f / static_cast<float>(perRow);
    for (int32_t i = 0; i < count; ++i) {
        ImageBuffer& sculpt = *scene.findImage(scene.createImage());
        fillSphere(sculpt);
        Mesh& mesh = *scene.findMesh(scene.createMesh());
        buildFromSculpt(mesh, sculpt, 33);
        mesh.textureId = scene.createImage();
        fillChecker(*scene.findImage(mesh.textureId));
        const float column = static_cast<float>(i % perRow) - (perRow - 1) / 2.0f;
        const float row = static_cast<float>(i / perRow) - (perRow - 1) / 2.0f;
        mesh.move = {column * spacing, 0, row * spacing};
        mesh.scale = {spacing * 0.9f, spacing * 0.9f, spacing * 0.9f};
        mesh.selectFlags = i == count - 1 ? kSelectedBit : 0;
    }
}

// Milliseconds per frame, over at least 0.5 s and 5 frames after a warm-up.
double frameMilliseconds(OffscreenView& view, Scene& scene, RenderMode mode) {
    using Clock = std::chrono::steady_clock;
    const Camera camera;
    std::string error;
    const auto frame = [&] {
        view.makeCurrent(kWidth, kHeight, error);
        renderScene(mode, scene, camera, view.gl(), kWidth, kHeight);
        view.gl().glFinish();
    };
    frame();
    int frames = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    while (frames < 5 || elapsed < std::chrono::milliseconds(500)) {
        frame();
        ++frames;
        elapsed = Clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(elapsed).count() / frames;
}

}  // namespace

int main() {
    std::printf("render frame at %d x %d (Mesa off-screen), 33 x 33 meshes, 512 x 512 textures\n",
                kWidth, kHeight);
    std::printf("%8s %14s %14s\n", "meshes", "display ms", "pick ms");
    for (const int32_t count : {1, 10, 100}) {
        Scene scene;
        fillScene(scene, count);
        OffscreenView view(scene);
        std::string error;
        if (!view.makeCurrent(kWidth, kHeight, error)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return 1;
        }
        const double display = frameMilliseconds(view, scene, RenderMode::Display);
        const double pick = frameMilliseconds(view, scene, RenderMode::Pick);
        std::printf("%8d %14.2f %14.2f\n", count, display, pick);
    }
    return 0;
}
