#pragma once
// Giving a mesh a texture from an image file.

#include <cstdint>
#include <string>

#include "viewer/scene/scene.h"

namespace kestrel {

// Loads `path` into a new image that becomes the mesh's texture; the
// previous texture image is removed (unless another mesh uses it). On
// failure (reported by the loader through dialogs()) the mesh keeps its
// texture and the new image is removed again.
bool setTextureFromFile(Scene& scene, int32_t meshId, const std::string& path);

}  // namespace kestrel
