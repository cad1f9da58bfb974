#pragma once
// The GUI-free half of the control panel: the operations that add sculpt
// images, select a mesh, change the level, give a mesh a texture and save or
// load a project. The Qt panel and the command line call the same code, so a
// scene built either way is the same.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/panel/project_file.h"
#include "viewer/peer/sync_data.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/scene.h"

namespace kestrel {

inline constexpr const char* kIllegalMeshTypeMessage =
    "The mesh of an illegal mesh type was read. ScMode=1";

class PanelModel {
public:
    explicit PanelModel(Scene& scene);
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    Scene& scene() { return scene_; }
    int32_t currentLevel() const { return currentLevel_; }
    int32_t selectedMeshId() const { return selectedMeshId_; }
    bool loadingProject() const { return loadingProject_; }
    // Records of the peer program's items; sculpt images built from them
    // point into these records, so a record outlives the images that use it.
    std::vector<std::unique_ptr<SyncData>>& syncList() { return syncList_; }
    const std::vector<std::unique_ptr<SyncData>>& syncList() const { return syncList_; }

    // The panel's first update: a mesh built as the axis marker, which stays
    // mesh-list entry 0. Returns its id.
    int32_t createAxisMarker();

    // Loads a sculpt image into a new image and builds a new Sculpt mesh from
    // it at currentLevel; a path that matches a peer record (ignoring case)
    // takes that record's picture and peer scale. The path is kept as given.
    // Returns the mesh id, or -1 with no mesh and no image left behind (the
    // image loader has reported why through dialogs()).
    int32_t addSculptFromFile(const std::string& path);

    // Index of the first peer record whose path equals `path` ignoring case, or -1.
    int32_t findSyncIndex(const std::string& path) const;

    // What rebuilding the image list does to the meshes: the last Sculpt
    // mesh becomes the selected one (its move and scale truncated to
    // hundredths, its rotation to whole degrees), every other mesh loses the
    // selection, and meshes on rows that did not exist before become
    // visible (the other rows keep their check state by position).
    void selectLastSculptMesh();

    // The first mesh in list order that carries the selection bit, or
    // nullptr; selectedMeshId follows it.
    Mesh* selectedMesh();

    // Sets currentLevel (33, 17 or 9) and rebuilds every Sculpt mesh at it, in
    // list order, from re-read sources. false, nothing changed, for another level.
    bool setLevel(int32_t level);

    // Loads `path` into a new image that becomes the mesh's texture; the
    // previous texture image is removed (unless another mesh uses it). On
    // failure the mesh keeps its texture and the new image is removed again.
    bool setTextureFromFile(int32_t meshId, const std::string& path);

    // The project content of the scene: the peer records and every Sculpt
    // mesh after the axis marker with the images it refers to.
    ProjectFile gatherProject() const;
    // Writes gatherProject() atomically.
    bool saveProject(const std::string& path, std::string& error) const;

    // Reads and checks the whole file first; a file that cannot be read or
    // parsed returns false with the reason and leaves the scene as it was.
    // Otherwise replaces the Sculpt meshes, the images and syncList by the
    // file's content and selects the last mesh. Meshes whose sculpt image
    // cannot be loaded are left out (reported through dialogs()), as are
    // meshes that came from a live capture ("ScMode=1" message).
    bool loadProject(const std::string& path, std::string& error);

private:
    void clearProjectContent();
    void addProjectMesh(const ProjectMesh& entry);

    Scene& scene_;
    int32_t currentLevel_ = 33;
    int32_t selectedMeshId_ = -1;
    std::vector<std::unique_ptr<SyncData>> syncList_;
    bool loadingProject_ = false;
    // Mesh id shown on each row of the image list when it was last rebuilt;
    // the rows' check boxes mirror those meshes' DrawVisible bits.
    std::vector<int32_t> rowMeshIds_;
};

}  // namespace kestrel
