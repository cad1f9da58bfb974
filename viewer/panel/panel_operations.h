#pragma once
// The control panel's button and list operations without their widgets:
// the rows the image list shows, the read-only peer-scale text, "Erase",
// "Update" and the Level choice. The Qt panel forwards to these; tests
// drive them without a display.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/panel/panel_model.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

// The texts of one image-list row and the mesh it shows.
struct ImageListRow {
    int32_t meshId = -1;
    std::string fileName;  // lower-cased name after the last '/' or '\'
    std::string id;        // the sculpt image's id
    std::string name;      // the sculpt image's name
    std::string size;      // "W x H"
    friend bool operator==(const ImageListRow&, const ImageListRow&) = default;
};

// The list's headings, left to right.
inline constexpr const char* kImageListHeadings[4] = {"FileName", "ID", "Name", "W x H"};
inline constexpr int kImageListColumnWidths[4] = {100, 30, 60, 80};

// The text shown to the user for a path: lower-cased whole code points.
std::string lowerCaseForShowing(const std::string& text);
// The lower-cased part after the last separator ('/' or '\'), or the whole
// lower-cased path without one.
std::string displayFileName(const std::string& path);

// One row per mesh of the list's last rebuild, in list order. A mesh whose
// sculpt image is gone keeps its row with empty texts.
std::vector<ImageListRow> imageListRows(PanelModel& model);

// The read-only field's text before the first selection.
inline constexpr const char* kPeerScaleCaption = "DRAP-Scale(x,y,z)";
// "DRAP Scale(x,y,z)" with the peer scale in percent, truncated.
std::string peerScaleText(const Mesh& mesh);

// True when the mesh's texture follows a window (its preview is refreshed
// while the mesh is selected).
bool hasLiveTexture(const Scene& scene, const Mesh& mesh);

// The Yes/No question "Erase" asks about a sculpt image.
std::string eraseQuestion(const std::string& sculptPath);

// "Erase": with no selected mesh nothing happens (false). Otherwise asks
// eraseQuestion() through dialogs() when the mesh has a sculpt image; on Yes
// the peer records of that path (ignoring case) and the mesh with its
// images go. Either way the image list is rebuilt (true).
bool eraseSelectedSculpt(PanelModel& model);

// "Update": every Sculpt mesh, in list order, re-reads its sculpt image and
// texture from their sources and is rebuilt at its own level. The list and
// the selection stay.
void updateAllSculpts(PanelModel& model);

// The level of a Level combo index (0: 33, 1: 17, 2: 9); nothing for
// another index.
std::optional<int32_t> levelForComboIndex(int index);

}  // namespace kestrel
