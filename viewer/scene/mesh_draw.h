#pragma once
// Putting one mesh into the current OpenGL context: the lit, optionally
// textured picture (`draw`) and the flat identification colours that picking
// reads back (`drawPickIds`). The caller sets the modelview matrix (identity
// in the view); both multiply the mesh's model transform onto it and leave
// the result in place.

#include <cstdint>

#include "platform/gl/gl_api.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/pick_arrays.h"

namespace kestrel {

class Scene;

// Rounds `move` (permanently), then translate, rotate about X, Y, Z (degrees)
// and scale by scale * peerScale, on the modelview matrix.
void applyModelTransform(Mesh& mesh, const GlApi& gl);

// 1 when drawn; 0, with no GL call and `move` untouched, for a hidden mesh,
// one without vertices, or one whose indices reach past its vertices. The
// texture is the texture object of scene's image `textureId` in the scene's
// current context (image_textures.h), left unbound afterwards; a textureId
// naming no image, or an image without pixels, draws untextured.
int32_t draw(Mesh& mesh, Scene& scene, const GlApi& gl);

// Each triangle in its pick colour (pickColor, pick_arrays.h), lighting and
// textures not used, from the mesh's kept pick arrays. Same skip rule and
// result as draw.
int32_t drawPickIds(Mesh& mesh, const Scene& scene, const GlApi& gl);

}  // namespace kestrel
