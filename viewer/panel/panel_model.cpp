/*
 * Carries out the panel model's scene edits: creating the axis marker, adding a sculpt mesh from
 * an image file, restitching one mesh, changing the level of all sculpt meshes, and clearing
 * content. Each edit works through scene ids and looks objects up right after creating them.
 * Images can hold raw pointers into peer records, so clearContent removes the images before it
 * clears the records.
 */
#include "viewer/panel/panel_model.h"

#include "viewer/panel/spin_conversions.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {

int32_t PanelModel::createAxisMarker() {
    const int32_t id = scene_.createMesh();
    buildAxisMarker(*scene_.findMesh(id));
    return id;
}

int32_t PanelModel::addSculptFromFile(const std::string& path) {
    if (path.empty()) {
        return -1;
    }
    // The peer picture is attached before the file is loaded, so the pointer is already in place
    // when loadImageFile runs.
    const int32_t imageId = scene_.createImage();
    ImageBuffer& image = *scene_.findImage(imageId);
    const SyncData* record = peerRecords_.findByPath(path);
    if (record) {
        image.peerPixels = record->pixels;
    }
    if (!image.loadImageFile(path)) {
        // An image without pixels and without a mesh would only linger in the list.
        scene_.removeImage(imageId);
        return -1;
    }
    const int32_t meshId = scene_.createMesh();
    Mesh& mesh = *scene_.findMesh(meshId);
    buildFromSculpt(mesh, image, currentLevel_);
    // Without a matching record, the peer scale is 1 on each axis, which peerScaleText shows as
    // 100.
    mesh.peerScale = record ? Vec3{record->peerScale[0], record->peerScale[1], record->peerScale[2]}
                            : Vec3{1, 1, 1};
    return meshId;
}

bool PanelModel::setMeshStitch(int32_t meshId, const StitchOptions& stitch) {
    Mesh* mesh = scene_.findMesh(meshId);
    const ImageBuffer* image = mesh ? scene_.findImage(mesh->sculptImageId) : nullptr;
    if (!mesh || mesh->kind != MeshKind::Sculpt || !image) {
        return false;
    }
    // The old options are kept so that a nonzero rebuild result puts them back before false is
    // returned.
    const StitchOptions before = mesh->stitch;
    mesh->stitch = stitch;
    if (buildFromSculpt(*mesh, *image, mesh->level) != 0) {
        mesh->stitch = before;
        return false;
    }
    return true;
}

bool PanelModel::setLevel(int32_t level) {
    // Only the three kLevels values pass. Any other returns before currentLevel_ or any mesh is
    // touched.
    if (level != kLevels[0] && level != kLevels[1] && level != kLevels[2]) {
        return false;
    }
    currentLevel_ = level;
    for (int32_t i = 0; i < scene_.meshCount(); ++i) {
        Mesh& mesh = *scene_.meshAt(i);
        if (mesh.kind == MeshKind::Sculpt) {
            mesh.level = level;
            rebuildFromSources(mesh, scene_);
        }
    }
    return true;
}

void PanelModel::clearContent() {
    // The loop walks backwards, so removing entry i does not shift the entries still to be
    // visited.
    for (int32_t i = scene_.meshCount() - 1; i >= 0; --i) {
        if (scene_.meshAt(i)->kind != MeshKind::AxisMarker) {
            scene_.removeMesh(scene_.meshAt(i)->id);
        }
    }
    // After a successful removal, i stays put for whatever now sits at that index. A negative
    // result steps past the image, so the loop cannot spin on it.
    for (int32_t i = 0; i < scene_.imageCount();) {
        if (scene_.removeImage(scene_.imageAt(i)->id) < 0) {
            ++i;
        }
    }
    // The images that pointed into these records are gone now.
    peerRecords_.clear();
    imageList_.clear();
}

}  // namespace kestrel
