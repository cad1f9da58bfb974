/*
 * Keeps the row-to-mesh mapping in rowMeshIds_ and stores row state in the meshes themselves: a
 * check box becomes the DrawVisible bit and the selection becomes kSelectedBit in selectFlags.
 * selectedMeshId_ is a cache that selectedMesh() refreshes.
 */
#include "viewer/panel/image_list.h"

#include "viewer/panel/spin_conversions.h"

namespace kestrel {

void ImageList::rebuildImageList() {
    selectedMeshId_ = -1;
    // Check boxes survive a rebuild by row position: row r keeps the state of
    // the r-th row still shown, and rows beyond the old ones start checked.
    std::vector<bool> oldChecks;
    // Rows whose mesh has gone are skipped, so the later rows move up one position in oldChecks.
    for (int32_t id : rowMeshIds_) {
        if (const Mesh* mesh = scene_.findMesh(id)) {
            oldChecks.push_back(mesh->isVisible());
        }
    }
    rowMeshIds_.clear();
    for (int32_t i = 0; i < scene_.meshCount(); ++i) {
        if (scene_.meshAt(i)->kind == MeshKind::Sculpt) {
            rowMeshIds_.push_back(scene_.meshAt(i)->id);
        }
    }
    for (size_t row = 0; row < rowMeshIds_.size(); ++row) {
        Mesh& mesh = *scene_.findMesh(rowMeshIds_[row]);
        const bool checked = row < oldChecks.size() ? oldChecks[row] : true;
        mesh.drawFlags = checked ? (mesh.drawFlags | DrawVisible) : (mesh.drawFlags & ~DrawVisible);
    }

    if (!rowMeshIds_.empty()) {
        const int32_t lastId = rowMeshIds_.back();
        // Index 0 is skipped, so the scene's first mesh keeps its selection bit unchanged;
        // selectRow does the same.
        for (int32_t i = 1; i < scene_.meshCount(); ++i) {
            Mesh& mesh = *scene_.meshAt(i);
            mesh.selectFlags = mesh.id == lastId ? (mesh.selectFlags | kSelectedBit)
                                                 : (mesh.selectFlags & ~kSelectedBit);
        }
        applyMeshToSpins(*scene_.findMesh(lastId));
    }
    // Rescans the bits to set selectedMeshId_, which was cleared at the start.
    selectedMesh();
}

Mesh* ImageList::selectRow(int32_t meshId, const std::vector<bool>& rowChecks) {
    // A negative id only applies the check boxes; the selection and selectedMeshId_ stay as they
    // are.
    if (meshId < 0) {
        setRowChecks(rowChecks);
        return nullptr;
    }
    // Recorded even when no mesh has this id.
    selectedMeshId_ = meshId;
    for (int32_t i = 1; i < scene_.meshCount(); ++i) {
        Mesh& mesh = *scene_.meshAt(i);
        mesh.selectFlags = mesh.id == meshId ? (mesh.selectFlags | kSelectedBit)
                                             : (mesh.selectFlags & ~kSelectedBit);
    }
    setRowChecks(rowChecks);
    Mesh* selected = scene_.findMesh(meshId);
    if (selected) {
        applyMeshToSpins(*selected);
    }
    return selected;
}

void ImageList::setRowChecks(const std::vector<bool>& rowChecks) {
    for (size_t row = 0; row < rowMeshIds_.size(); ++row) {
        if (Mesh* mesh = scene_.findMesh(rowMeshIds_[row])) {
            // Unlike a rebuild, a row without an entry becomes unchecked and its mesh is hidden.
            const bool checked = row < rowChecks.size() && rowChecks[row];
            mesh->drawFlags =
                checked ? (mesh->drawFlags | DrawVisible) : (mesh->drawFlags & ~DrawVisible);
        }
    }
}

Mesh* ImageList::selectedMesh() {
    for (int32_t i = 0; i < scene_.meshCount(); ++i) {
        Mesh* mesh = scene_.meshAt(i);
        if (mesh->isSelected()) {
            selectedMeshId_ = mesh->id;
            return mesh;
        }
    }
    selectedMeshId_ = -1;
    return nullptr;
}

}  // namespace kestrel
