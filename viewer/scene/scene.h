#pragma once
// The program-wide holder of the rendering contexts, the mesh list (entry 0
// is the axis marker once the panel has made it) and the image list.
// Lookups return nullptr or -1, never throw.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/context_list.h"
#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

class Scene {
public:
    Scene() = default;
    // Releases the rendering contexts, then destroys the meshes, then the images.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int32_t createMesh();
    // Removes the mesh, then its texture image and its sculpt image (when no
    // other mesh still uses them as texture). Returns the meshes left, or -1.
    int32_t removeMesh(int32_t id);
    Mesh* findMesh(int32_t id) const;
    int32_t meshIndexOf(int32_t id) const;
    Mesh* meshAt(int32_t index) const;
    int32_t meshCount() const { return static_cast<int32_t>(meshes_.size()); }

    int32_t createImage();
    // Refuses (-1) an image that some mesh uses as its texture. Returns the images left, or -1.
    int32_t removeImage(int32_t id);
    ImageBuffer* findImage(int32_t id) const;
    ImageBuffer* imageAt(int32_t index) const;
    int32_t imageCount() const { return static_cast<int32_t>(images_.size()); }

    ContextList& contextList() { return contexts_; }

private:
    ContextList contexts_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::vector<std::unique_ptr<ImageBuffer>> images_;
};

}  // namespace kestrel
