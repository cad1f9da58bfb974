#pragma once
// The panel's image list without its widget: one row per Sculpt mesh in
// mesh-list order, each row's check box mirroring its mesh's DrawVisible
// bit, and which mesh is selected.

#include <cstdint>
#include <vector>

#include "viewer/scene/mesh.h"
#include "viewer/scene/scene.h"

namespace kestrel {

class ImageList {
public:
    explicit ImageList(Scene& scene) : scene_(scene) {}
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // What rebuilding the list does to the meshes: the last Sculpt mesh
    // becomes the selected one (its move and scale truncated to hundredths,
    // its rotation to whole degrees), every other mesh loses the selection,
    // and meshes on rows that did not exist before become visible (the
    // other rows keep their check state by position).
    void rebuildImageList();

    // A row became selected (the list's item-changed handling): the mesh
    // `meshId` becomes the selected one and every other mesh loses the
    // selection; each row's mesh is shown or hidden by `rowChecks` (a row
    // without an entry is unchecked). The selected mesh's values go through
    // the spins (applyMeshToSpins). Returns it, or nullptr when no mesh has
    // that id.
    Mesh* selectRow(int32_t meshId, const std::vector<bool>& rowChecks);
    // A check box changed or a row lost its selection: each row's mesh is
    // shown or hidden by `rowChecks`; the selection stays.
    void setRowChecks(const std::vector<bool>& rowChecks);

    // The first mesh in list order that carries the selection bit, or
    // nullptr; selectedMeshId follows it.
    Mesh* selectedMesh();
    int32_t selectedMeshId() const { return selectedMeshId_; }

    // Mesh id shown on each row since the last rebuild.
    const std::vector<int32_t>& rowMeshIds() const { return rowMeshIds_; }
    // Forgets the rows (their meshes are going).
    void clear() { rowMeshIds_.clear(); }

private:
    Scene& scene_;
    int32_t selectedMeshId_ = -1;
    std::vector<int32_t> rowMeshIds_;
};

}  // namespace kestrel
