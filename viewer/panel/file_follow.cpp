/*
 * Maps a scene's Sculpt meshes to the image files they were read from and back, rebuilds those
 * meshes when the files change, and debounces change notices per file. Paths are compared in
 * normalFilePath form. A ChangeSettling instance holds file names until they have been quiet long
 * enough to be passed to followChangedFiles.
 */
#include "viewer/panel/file_follow.h"

#include <algorithm>
#include <set>

#include "platform/dialogs/dialogs.h"
#include "platform/watch/file_watch.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

// The normal form of the file an image was read from; empty for an image
// that does not come from a file.
std::string fileOf(const ImageBuffer* image) {
    if (image == nullptr || image->source != ImageSource::File) {
        return {};
    }
    return normalFilePath(image->path);
}

}  // namespace

std::vector<std::string> followedFiles(const Scene& scene) {
    std::set<std::string> files;
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        const Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind != MeshKind::Sculpt) {
            continue;
        }
        // Both the sculpt image and the texture are checked; the set sorts the names and keeps a
        // file shared by several meshes once.
        for (const int32_t imageId : {mesh.sculptImageId, mesh.textureId}) {
            if (std::string file = fileOf(scene.findImage(imageId)); !file.empty()) {
                files.insert(std::move(file));
            }
        }
    }
    return {files.begin(), files.end()};
}

std::vector<int32_t> meshesUsingFile(const Scene& scene, const std::string& file) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        const Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind == MeshKind::Sculpt && (fileOf(scene.findImage(mesh.sculptImageId)) == file ||
                                              fileOf(scene.findImage(mesh.textureId)) == file)) {
            ids.push_back(mesh.id);
        }
    }
    return ids;
}

std::vector<int32_t> followChangedFiles(Scene& scene, const std::vector<std::string>& files) {
    // All affected ids are gathered before any rebuild, so a mesh using several changed files is
    // rebuilt once.
    std::set<int32_t> affected;
    for (const std::string& file : files) {
        for (const int32_t id : meshesUsingFile(scene, file)) {
            affected.insert(id);
        }
    }
    MessageCollector dropped;
    // For the rest of this call, dialogs() messages go into dropped instead of to the user.
    ScopedDialogs quiet(dropped);
    std::vector<int32_t> rebuilt;
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        Mesh& mesh = *scene.meshAt(i);
        // Only a zero result from rebuildFromSources counts as rebuilt.
        if (affected.count(mesh.id) != 0 && rebuildFromSources(mesh, scene) == 0) {
            rebuilt.push_back(mesh.id);
        }
    }
    return rebuilt;
}

void ChangeSettling::noteChange(const std::string& file, Clock::time_point now) {
    // Overwrites any earlier time, so each new write restarts that file's wait.
    lastChange_[file] = now;
}

std::vector<std::string> ChangeSettling::takeSettled(Clock::time_point now) {
    std::vector<std::string> settled;
    for (auto it = lastChange_.begin(); it != lastChange_.end();) {
        // A file settles once the whole quiet span has passed: noted at t with 200 ms, it is taken
        // at t + 200 ms. erase returns the next iterator, and map order keeps the result sorted.
        if (now - it->second >= quiet_) {
            settled.push_back(it->first);
            it = lastChange_.erase(it);
        } else {
            ++it;
        }
    }
    return settled;
}

std::optional<ChangeSettling::Clock::time_point> ChangeSettling::nextSettle() const {
    if (lastChange_.empty()) {
        return std::nullopt;
    }
    // The map is ordered by name, not time, so finding the earliest change needs a full scan.
    auto earliest = lastChange_.begin()->second;
    for (const auto& [file, when] : lastChange_) {
        earliest = std::min(earliest, when);
    }
    return earliest + quiet_;
}

}  // namespace kestrel
