#pragma once
// The GUI-free half of the control panel: the scene edits behind its
// buttons (the axis marker, adding sculpt maps, the level), with the image
// list's rows and selection and the peer's records as parts of their own.
// Textures (mesh_texture.h) and projects (project_io.h) are operations on
// it. The Qt panel and the command line call the same code, so a scene
// built either way is the same.

#include <cstdint>
#include <string>

#include "viewer/panel/image_list.h"
#include "viewer/peer/peer_records.h"
#include "viewer/scene/scene.h"

namespace kestrel {

class PanelModel {
public:
    explicit PanelModel(Scene& scene) : scene_(scene), imageList_(scene) {}
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    Scene& scene() { return scene_; }
    const Scene& scene() const { return scene_; }
    ImageList& imageList() { return imageList_; }
    PeerRecords& peerRecords() { return peerRecords_; }
    const PeerRecords& peerRecords() const { return peerRecords_; }

    int32_t currentLevel() const { return currentLevel_; }
    // True while a project is being loaded (the list's handlers hold still).
    bool loadingProject() const { return loadingProject_; }
    void setLoadingProject(bool loading) { loadingProject_ = loading; }

    // The panel's first update: a mesh built as the axis marker, which stays
    // mesh-list entry 0. Returns its id.
    int32_t createAxisMarker();

    // Loads a sculpt image into a new image and builds a new Sculpt mesh from
    // it at currentLevel; a path that matches a peer record (ignoring case)
    // takes that record's picture and peer scale. The path is kept as given.
    // Returns the mesh id, or -1 with no mesh and no image left behind (the
    // image loader has reported why through dialogs()).
    int32_t addSculptFromFile(const std::string& path);

    // Sets how a Sculpt mesh closes its grid and rebuilds it from its sculpt
    // image as it is now, at its level; selection, move, rotate, scale and
    // texture stay. false, nothing changed, for a mesh that is not Sculpt or
    // whose sculpt image is gone.
    bool setMeshStitch(int32_t meshId, const StitchOptions& stitch);

    // Sets currentLevel (33, 17 or 9) and rebuilds every Sculpt mesh at it, in
    // list order, from re-read sources. false, nothing changed, for another level.
    bool setLevel(int32_t level);

    // Removes every mesh but the axis marker, every image and the peer's
    // records (the images pointing into them go first), and the list's rows.
    void clearContent();

private:
    Scene& scene_;
    ImageList imageList_;
    PeerRecords peerRecords_;
    int32_t currentLevel_ = 33;
    bool loadingProject_ = false;
};

}  // namespace kestrel
