/*
 * Carries out the panel's widget-free operations on a PanelModel: the lower-cased names and rows
 * of the image list, the peer-scale text, the live-texture test, the Erase question and action,
 * Update, and the level-combo mapping. Display text goes from UTF-8 to UTF-16, through a
 * case-folding helper, and back. Erase removes the mesh first, then the peer records of its path,
 * detaching image pointers into each record before it is dropped. It finally rebuilds the image
 * list.
 */
#include "viewer/panel/panel_operations.h"

#include <cmath>

#include "platform/dialogs/dialogs.h"
#include "shared/text_case.h"
#include "shared/utf16.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {

std::string lowerCaseForShowing(const std::string& text) {
    std::u16string lowered;
    // lowerCaseForComparing yields whole code points. Those above U+FFFF are split back into a
    // surrogate pair.
    for (const wchar_t point : lowerCaseForComparing(utf8ToUtf16(text))) {
        const auto code = static_cast<char32_t>(point);
        if (code >= 0x10000) {
            // Example: U+1F600 leaves 0xF600, giving the high unit 0xD800 + 0x3D = 0xD83D and the
            // low unit 0xDC00 + 0x200 = 0xDE00.
            lowered.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            lowered.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            lowered.push_back(static_cast<char16_t>(code));
        }
    }
    return utf16ToUtf8(lowered);
}

std::string displayFileName(const std::string& path) {
    // Both separators are searched, so a backslash path is cut the same way on any platform. A
    // trailing separator leaves an empty name.
    const size_t separator = path.find_last_of("/\\");
    return lowerCaseForShowing(separator == std::string::npos ? path : path.substr(separator + 1));
}

std::vector<ImageListRow> imageListRows(PanelModel& model) {
    std::vector<ImageListRow> rows;
    for (const int32_t meshId : model.imageList().rowMeshIds()) {
        ImageListRow row;
        row.meshId = meshId;
        const Mesh* mesh = model.scene().findMesh(meshId);
        // Without the mesh or its sculpt image, the row keeps only meshId and empty texts.
        if (const ImageBuffer* image =
                mesh ? model.scene().findImage(mesh->sculptImageId) : nullptr) {
            row.fileName = displayFileName(image->path);
            row.id = std::to_string(image->id);
            row.name = image->name;
            row.size = std::to_string(image->width) + " x " + std::to_string(image->height);
        }
        rows.push_back(row);
    }
    return rows;
}

std::string peerScaleText(const Mesh& mesh) {
    // trunc cuts toward zero, so a scale of 1.239 shows as 123 and -0.005 shows as 0.
    const auto percent = [](float v) {
        return std::to_string(static_cast<int64_t>(std::trunc(v * 100)));
    };
    return "DRAP Scale(" + percent(mesh.peerScale.x) + "," + percent(mesh.peerScale.y) + "," +
           percent(mesh.peerScale.z) + ")";
}

bool hasLiveTexture(const Scene& scene, const Mesh& mesh) {
    const ImageBuffer* texture = scene.findImage(mesh.textureId);
    return texture && texture->source == ImageSource::WindowCapture;
}

namespace {

// Another mesh loaded from the same peer path keeps its pixels but no longer
// points into the record that goes.
void forgetPeerPixels(Scene& scene, const uint32_t* pixels) {
    for (int32_t i = 0; i < scene.imageCount(); ++i) {
        // Images are matched by address, so only those pointing into this record's pixel array are
        // cleared.
        if (scene.imageAt(i)->peerPixels == pixels) {
            scene.imageAt(i)->peerPixels = nullptr;
        }
    }
}

}  // namespace

std::string eraseQuestion(const std::string& sculptPath) {
    return "The item(" + lowerCaseForShowing(sculptPath) +
           ") is removed \nfrom Sculpted image list.\nexecute it?";
}

bool eraseSelectedSculpt(PanelModel& model) {
    Mesh* mesh = model.imageList().selectedMesh();
    if (!mesh) {
        return false;
    }
    Scene& scene = model.scene();
    if (const ImageBuffer* sculpt = scene.findImage(mesh->sculptImageId)) {
        const std::string path = sculpt->path;
        // On No nothing is removed, yet the list is still rebuilt and true is returned.
        if (dialogs().askYesNo(eraseQuestion(path))) {
            // The mesh and its images go first: the sculpt image points into
            // the peer record of its path.
            scene.removeMesh(mesh->id);
            const std::u16string wanted = utf8ToUtf16(path);
            // Every record whose path matches, ignoring case, is dropped. Before each one goes,
            // any image still pointing at its pixels is detached.
            std::erase_if(model.peerRecords().syncList(), [&](const auto& record) {
                if (!equalIgnoringCase(utf8ToUtf16(record->pathUtf8()), wanted)) {
                    return false;
                }
                forgetPeerPixels(scene, record->pixels);
                return true;
            });
        }
    }
    // This is also reached when the mesh has no sculpt image; in that case nothing is asked or
    // removed.
    model.imageList().rebuildImageList();
    return true;
}

void updateAllSculpts(PanelModel& model) {
    Scene& scene = model.scene();
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        // Meshes of other kinds, such as the axis marker, are left untouched.
        if (scene.meshAt(i)->kind == MeshKind::Sculpt) {
            rebuildFromSources(*scene.meshAt(i), scene);
        }
    }
}

// The guard limits the index to the three entries that setLevel also accepts.
std::optional<int32_t> levelForComboIndex(int index) {
    if (index < 0 || index > 2) {
        return std::nullopt;
    }
    return kLevels[index];
}

}  // namespace kestrel
