#include "viewer/panel/panel_model.h"

#include <locale>
#include <stdexcept>
#include <string_view>

#include "platform/dialogs/dialogs.h"
#include "shared/utf16.h"
#include "viewer/panel/spin_conversions.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

// Lower-casing for comparing paths: locale-aware on whole code points, using
// the UTF-8 locale when the system has one, without touching the global locale.
const std::ctype<wchar_t>& caseFacet() {
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

std::wstring lowerCaseForComparing(std::u16string_view text) {
    const auto& facet = caseFacet();
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(facet.tolower(static_cast<wchar_t>(unit)));
    }
    return out;
}

ImageRef imageRefOf(const Scene& scene, int32_t imageId) {
    const ImageBuffer* image = imageId == -1 ? nullptr : scene.findImage(imageId);
    if (!image) {
        return {};
    }
    return {static_cast<int32_t>(image->source), image->name, image->path};
}

// Puts loadingProject back to false however the load ends.
class LoadingFlag {
public:
    explicit LoadingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~LoadingFlag() { flag_ = false; }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

PanelModel::PanelModel(Scene& scene) : scene_(scene) {}

int32_t PanelModel::createAxisMarker() {
    const int32_t id = scene_.createMesh();
    buildAxisMarker(*scene_.findMesh(id));
    return id;
}

int32_t PanelModel::addSculptFromFile(const std::string& path) {
    if (path.empty()) {
        return -1;
    }
    const int32_t imageId = scene_.createImage();
    ImageBuffer& image = *scene_.findImage(imageId);
    const int32_t syncIndex = findSyncIndex(path);
    const SyncData* record =
        syncIndex < 0 ? nullptr : syncList_[static_cast<size_t>(syncIndex)].get();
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
    mesh.peerScale = record ? Vec3{record->peerScale[0], record->peerScale[1], record->peerScale[2]}
                            : Vec3{1, 1, 1};
    return meshId;
}

int32_t PanelModel::findSyncIndex(const std::string& path) const {
    const std::wstring wanted = lowerCaseForComparing(utf8ToUtf16(path));
    for (size_t i = 0; i < syncList_.size(); ++i) {
        if (lowerCaseForComparing(terminatedView(syncList_[i]->path)) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void PanelModel::selectLastSculptMesh() {
    selectedMeshId_ = -1;
    // Check boxes survive a rebuild by row position: row r keeps the state of
    // the r-th row still shown, and rows beyond the old ones start checked.
    std::vector<bool> oldChecks;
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
        for (int32_t i = 1; i < scene_.meshCount(); ++i) {
            Mesh& mesh = *scene_.meshAt(i);
            mesh.selectFlags = mesh.id == lastId ? (mesh.selectFlags | kSelectedBit)
                                                 : (mesh.selectFlags & ~kSelectedBit);
        }
        applyMeshToSpins(*scene_.findMesh(lastId));
    }
    selectedMesh();
}

Mesh* PanelModel::selectedMesh() {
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

bool PanelModel::setLevel(int32_t level) {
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

bool PanelModel::setTextureFromFile(int32_t meshId, const std::string& path) {
    Mesh* mesh = scene_.findMesh(meshId);
    if (!mesh || path.empty()) {
        return false;
    }
    const int32_t imageId = scene_.createImage();
    if (!scene_.findImage(imageId)->loadImageFile(path)) {
        scene_.removeImage(imageId);
        return false;
    }
    const int32_t previous = mesh->textureId;
    mesh->textureId = imageId;
    if (previous != -1) {
        scene_.removeImage(previous);
    }
    return true;
}

ProjectFile PanelModel::gatherProject() const {
    ProjectFile project;
    for (const auto& record : syncList_) {
        project.syncRecords.push_back(*record);
    }
    for (int32_t i = 1; i < scene_.meshCount(); ++i) {
        const Mesh& mesh = *scene_.meshAt(i);
        if (mesh.kind != MeshKind::Sculpt) {
            continue;
        }
        project.meshes.push_back({mesh.name, mesh.selectFlags, mesh.move, mesh.rotate, mesh.scale,
                                  imageRefOf(scene_, mesh.sculptImageId),
                                  imageRefOf(scene_, mesh.textureId)});
    }
    return project;
}

bool PanelModel::saveProject(const std::string& path, std::string& error) const {
    return saveProjectFile(path, gatherProject(), error);
}

bool PanelModel::loadProject(const std::string& path, std::string& error) {
    LoadingFlag loading(loadingProject_);
    ProjectFile project;
    if (!loadProjectFile(path, project, error)) {
        return false;
    }
    clearProjectContent();
    for (const SyncData& record : project.syncRecords) {
        syncList_.push_back(std::make_unique<SyncData>(record));
    }
    for (const ProjectMesh& entry : project.meshes) {
        if (entry.sculpt.source == static_cast<int32_t>(ImageSource::WindowCapture)) {
            dialogs().showMessage(kIllegalMeshTypeMessage, "");
        } else if (entry.sculpt.source == static_cast<int32_t>(ImageSource::File) ||
                   entry.sculpt.source == static_cast<int32_t>(ImageSource::PeerImage)) {
            addProjectMesh(entry);
        }
    }
    selectLastSculptMesh();
    return true;
}

void PanelModel::clearProjectContent() {
    for (int32_t i = scene_.meshCount() - 1; i >= 0; --i) {
        if (scene_.meshAt(i)->kind != MeshKind::AxisMarker) {
            scene_.removeMesh(scene_.meshAt(i)->id);
        }
    }
    for (int32_t i = 0; i < scene_.imageCount();) {
        if (scene_.removeImage(scene_.imageAt(i)->id) < 0) {
            ++i;
        }
    }
    // The images that pointed into these records are gone now.
    syncList_.clear();
    rowMeshIds_.clear();
}

void PanelModel::addProjectMesh(const ProjectMesh& entry) {
    const int32_t meshId = addSculptFromFile(entry.sculpt.path);
    if (meshId < 0) {
        return;
    }
    Mesh& mesh = *scene_.findMesh(meshId);
    mesh.move = entry.move;
    mesh.rotate = entry.rotate;
    mesh.scale = entry.scale;
    scene_.findImage(mesh.sculptImageId)->name = entry.sculpt.name;
    if (entry.texture.source != -1 && setTextureFromFile(meshId, entry.texture.path)) {
        scene_.findImage(mesh.textureId)->name = entry.texture.name;
    }
}

}  // namespace kestrel
