#pragma once
// The scene the rendering benchmarks draw: the marker, then textured 33 x 33
// spheres (512 x 512 checker textures) on a square grid in the plane facing
// the camera, scaled to fit, the last one selected.

#include <cmath>
#include <cstdint>
#include <utility>

#include "tools/sculptgen/shapes.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel::bench {

// A picture of the example generator ("sphere" sculpt map or "checker" texture).
inline void fillShape(ImageBuffer& image, const char* shape, int32_t side) {
    sculptgen::Picture picture = *sculptgen::makeShape(shape, side, side);
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = std::move(picture.pixels);
    image.markPixelsChanged();
}

inline void fillTexturedScene(Scene& scene, int32_t count) {
    buildAxisMarker(*scene.findMesh(scene.createMesh()));
    const auto perRow = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count))));
    const float spacing = 1.6f / static_cast<float>(perRow);
    for (int32_t i = 0; i < count; ++i) {
        ImageBuffer& sculpt = *scene.findImage(scene.createImage());
        fillShape(sculpt, "sphere", 64);
        Mesh& mesh = *scene.findMesh(scene.createMesh());
        buildFromSculpt(mesh, sculpt, 33);
        mesh.textureId = scene.createImage();
        fillShape(*scene.findImage(mesh.textureId), "checker", 512);
        const float column = static_cast<float>(i % perRow) - (perRow - 1) / 2.0f;
        const float row = static_cast<float>(i / perRow) - (perRow - 1) / 2.0f;
        mesh.move = {column * spacing, 0, row * spacing};
        mesh.scale = {spacing * 0.9f, spacing * 0.9f, spacing * 0.9f};
        mesh.selectFlags = i == count - 1 ? kSelectedBit : 0;
    }
}

}  // namespace kestrel::bench
