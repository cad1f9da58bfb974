/*
 * Turns the panel's scene into a ProjectFile record and turns a decoded record back into scene
 * content. gatherProject copies the peer records and, from mesh index 1 on, each Sculpt mesh with
 * references to its sculpt and texture images; saveProject hands that record to saveProjectFile.
 * loadProject decodes the whole file before it touches the model. Only then does it clear the
 * content, show each decode warning, re-add the peer records, rebuild each usable mesh from its
 * saved sculpt path, and rebuild the image list once. A LoadingProject guard keeps the model's
 * loading flag set for the whole call, early return included.
 */
#include "viewer/panel/project_io.h"

#include "platform/dialogs/dialogs.h"
#include "viewer/panel/mesh_texture.h"

namespace kestrel {
namespace {

// An id of -1, or an id the scene cannot find, gives the default reference (source -1, "NONE",
// "NONE"), so a mesh without a texture is saved that way.
ImageRef imageRefOf(const Scene& scene, int32_t imageId) {
    const ImageBuffer* image = imageId == -1 ? nullptr : scene.findImage(imageId);
    if (!image) {
        return {};
    }
    return {static_cast<int32_t>(image->source), image->name, image->path};
}

// Keeps loadingProject true until the load ends, however it ends.
class LoadingProject {
public:
    // Copying is deleted so that only one guard clears the flag, and it does so exactly once, in
    // its destructor.
    explicit LoadingProject(PanelModel& model) : model_(model) { model_.setLoadingProject(true); }
    ~LoadingProject() { model_.setLoadingProject(false); }
    LoadingProject(const LoadingProject&) = delete;
    LoadingProject& operator=(const LoadingProject&) = delete;

private:
    PanelModel& model_;
};

// The mesh is created by loading the saved sculpt path again. A negative id means that load
// failed, and the entry is dropped here without a message. After that, the saved transform, stitch
// options and names replace whatever the load set.
void addProjectMesh(PanelModel& model, const ProjectMesh& entry) {
    const int32_t meshId = model.addSculptFromFile(entry.sculpt.path);
    if (meshId < 0) {
        return;
    }
    Scene& scene = model.scene();
    Mesh& mesh = *scene.findMesh(meshId);
    mesh.move = entry.move;
    mesh.rotate = entry.rotate;
    mesh.scale = entry.scale;
    // Default options are not applied, so such a mesh keeps whatever stitch state
    // addSculptFromFile gave it.
    if (!entry.stitch.isDefault()) {
        model.setMeshStitch(meshId, entry.stitch);
    }
    scene.findImage(mesh.sculptImageId)->name = entry.sculpt.name;
    // The texture is loaded only for a saved source other than -1, and its name is restored only
    // when the load succeeds; otherwise the mesh stays untextured.
    if (entry.texture.source != -1 && setTextureFromFile(scene, meshId, entry.texture.path)) {
        scene.findImage(mesh.textureId)->name = entry.texture.name;
    }
}

}  // namespace

ProjectFile gatherProject(const PanelModel& model) {
    ProjectFile project;
    for (const auto& record : model.peerRecords().syncList()) {
        project.syncRecords.push_back(*record);
    }
    const Scene& scene = model.scene();
    // Index 0 is skipped, and meshes of any other kind are left out of the file.
    for (int32_t i = 1; i < scene.meshCount(); ++i) {
        const Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind != MeshKind::Sculpt) {
            continue;
        }
        project.meshes.push_back({mesh.name, mesh.selectFlags, mesh.move, mesh.rotate, mesh.scale,
                                  imageRefOf(scene, mesh.sculptImageId),
                                  imageRefOf(scene, mesh.textureId), mesh.stitch});
    }
    return project;
}

bool saveProject(const PanelModel& model, const std::string& path, std::string& error) {
    return saveProjectFile(path, gatherProject(model), error);
}

bool loadProject(PanelModel& model, const std::string& path, std::string& error) {
    LoadingProject loading(model);
    ProjectFile project;
    // Returning here, before clearContent, is what leaves the scene unchanged when a file is
    // unreadable.
    if (!loadProjectFile(path, project, error)) {
        return false;
    }
    model.clearContent();
    for (const std::string& warning : project.warnings) {
        dialogs().showMessage(kMeshOptionsLeftOutMessage, warning);
    }
    for (const SyncData& record : project.syncRecords) {
        model.peerRecords().add(record);
    }
    // A sculpt source of WindowCapture is reported and skipped; File and PeerImage are rebuilt;
    // any other value, such as -1, is skipped without a message.
    for (const ProjectMesh& entry : project.meshes) {
        if (entry.sculpt.source == static_cast<int32_t>(ImageSource::WindowCapture)) {
            dialogs().showMessage(kIllegalMeshTypeMessage, "");
        } else if (entry.sculpt.source == static_cast<int32_t>(ImageSource::File) ||
                   entry.sculpt.source == static_cast<int32_t>(ImageSource::PeerImage)) {
            addProjectMesh(model, entry);
        }
    }
    model.imageList().rebuildImageList();
    return true;
}

}  // namespace kestrel
