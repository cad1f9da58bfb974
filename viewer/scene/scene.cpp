/*
 * Owns the scene's meshes and images, each in a vector of unique pointers, with lookups by id done
 * as linear searches. Removing a mesh also tries to remove its texture and sculpt images, and
 * removeImage refuses any image that some mesh still uses as its texture. The destructor releases
 * the context list first, then destroys meshes and images front to back.
 */
#include "viewer/scene/scene.h"

#include <algorithm>

namespace kestrel {
namespace {

// Destroys the owned objects front to back, then empties the list.
template <typename T>
void destroyInOrder(std::vector<std::unique_ptr<T>>& list) {
    // Resetting each pointer in turn fixes the destruction order, which clear alone leaves to the
    // library.
    for (auto& entry : list) {
        entry.reset();
    }
    list.clear();
}

template <typename T>
T* entryAt(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

Scene::~Scene() {
    contexts_.releaseAll();
    destroyInOrder(meshes_);
    destroyInOrder(images_);
}

int32_t Scene::createMesh() {
    meshes_.push_back(std::make_unique<Mesh>());
    // Returns the new mesh's id, not its index.
    return meshes_.back()->id;
}

int32_t Scene::removeMesh(int32_t id) {
    const int32_t index = meshIndexOf(id);
    if (index < 0) {
        return -1;
    }
    // Both ids are read before erase, which destroys the mesh.
    const int32_t textureId = meshes_[static_cast<size_t>(index)]->textureId;
    const int32_t sculptImageId = meshes_[static_cast<size_t>(index)]->sculptImageId;
    // Later meshes move down one place, so their list indices, and the red pick channel made from
    // them, change.
    meshes_.erase(meshes_.begin() + index);
    // removeImage keeps an image that another mesh still uses as its texture.
    if (textureId != -1) {
        // Runs after the erase so the removed mesh no longer counts as using the image; another
        // mesh with the same texture keeps it.
        removeImage(textureId);
    }
    if (sculptImageId != -1) {
        // Only textureId uses block removal, so a sculpt image goes here unless some remaining
        // mesh uses it as a texture.
        removeImage(sculptImageId);
    }
    // Returns the remaining count, or -1 above for an unknown id.
    return meshCount();
}

Mesh* Scene::findMesh(int32_t id) const {
    const int32_t index = meshIndexOf(id);
    return index < 0 ? nullptr : meshes_[static_cast<size_t>(index)].get();
}

int32_t Scene::meshIndexOf(int32_t id) const {
    for (size_t i = 0; i < meshes_.size(); ++i) {
        if (meshes_[i]->id == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Mesh* Scene::meshAt(int32_t index) const {
    return entryAt(meshes_, index);
}

int32_t Scene::createImage() {
    images_.push_back(std::make_unique<ImageBuffer>());
    return images_.back()->id;
}

int32_t Scene::removeImage(int32_t id) {
    // A negative id, such as the -1 for no image, is refused without searching.
    if (id < 0) {
        return -1;
    }
    const bool usedAsTexture = std::any_of(
        meshes_.begin(), meshes_.end(), [id](const auto& mesh) { return mesh->textureId == id; });
    if (usedAsTexture) {
        return -1;
    }
    const auto found = std::find_if(images_.begin(), images_.end(),
                                    [id](const auto& image) { return image->id == id; });
    if (found == images_.end()) {
        return -1;
    }
    images_.erase(found);
    return imageCount();
}

ImageBuffer* Scene::findImage(int32_t id) const {
    const auto found = std::find_if(images_.begin(), images_.end(),
                                    [id](const auto& image) { return image->id == id; });
    return found == images_.end() ? nullptr : found->get();
}

ImageBuffer* Scene::imageAt(int32_t index) const {
    return entryAt(images_, index);
}

}  // namespace kestrel
