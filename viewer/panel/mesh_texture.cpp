/*
 * Loads the new image before touching the mesh, so a failed load leaves the mesh unchanged; the
 * old texture, if any (-1 means none), is removed only after the switch.
 */
#include "viewer/panel/mesh_texture.h"

namespace kestrel {

bool setTextureFromFile(Scene& scene, int32_t meshId, const std::string& path) {
    Mesh* mesh = scene.findMesh(meshId);
    if (!mesh || path.empty()) {
        return false;
    }
    const int32_t imageId = scene.createImage();
    if (!scene.findImage(imageId)->loadImageFile(path)) {
        scene.removeImage(imageId);
        return false;
    }
    const int32_t previous = mesh->textureId;
    mesh->textureId = imageId;
    if (previous != -1) {
        scene.removeImage(previous);
    }
    return true;
}

}  // namespace kestrel
