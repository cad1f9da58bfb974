#pragma once
// Putting one mesh into the current OpenGL context: the lit, optionally
// textured picture (`draw`) and the flat identification colours that picking
// reads back (`drawPickIds`). The caller sets the modelview matrix (identity
// in the view); both multiply the mesh's model transform onto it and leave
// the result in place.

#include <cstdint>

#include "platform/gl/gl_api.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

class Scene;

// Rounds `move` (permanently), then translate, rotate about X, Y, Z (degrees)
// and scale by scale * peerScale, on the modelview matrix.
void applyModelTransform(Mesh& mesh, const GlApi& gl);

// The identification colour of triangle `triangle` (counted in index-list
// order) of the mesh at list index `meshIndex`: red = index + 1 (0 for -1,
// a mesh not in the list), green and blue the triangle number's low and
// high byte, all modulo 256.
struct PickColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
PickColor pickColor(int32_t meshIndex, int32_t triangle);

// 1 when drawn; 0, with no GL call and `move` untouched, for a hidden mesh,
// one without vertices, or one whose indices reach past its vertices. The
// texture (from scene's image `textureId`) lives for this call only; a
// textureId naming no image, or an image without pixels, draws untextured.
int32_t draw(Mesh& mesh, const Scene& scene, const GlApi& gl);

// Each triangle in its pick colour, lighting and textures not used. Same
// skip rule and result as draw.
int32_t drawPickIds(Mesh& mesh, const Scene& scene, const GlApi& gl);

}  // namespace kestrel
