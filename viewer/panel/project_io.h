#pragma once
// Saving the panel's scene as a project file and loading one into it.

#include <string>

#include "viewer/panel/panel_model.h"
#include "viewer/panel/project_file.h"

namespace kestrel {

inline constexpr const char* kIllegalMeshTypeMessage =
    "The mesh of an illegal mesh type was read. ScMode=1";
inline constexpr const char* kMeshOptionsLeftOutMessage =
    "The options of a mesh could not be read; it keeps the default options.";

// The project content of the scene: the peer records and every Sculpt mesh
// after the axis marker with the images it refers to.
ProjectFile gatherProject(const PanelModel& model);

// Writes gatherProject() atomically.
bool saveProject(const PanelModel& model, const std::string& path, std::string& error);

// Reads and checks the whole file first; a file that cannot be read or
// parsed returns false with the reason and leaves the scene as it was.
// Otherwise replaces the Sculpt meshes, the images and the peer records by
// the file's content and rebuilds the image list (selecting the last mesh).
// Meshes whose sculpt image cannot be loaded are left out (reported through
// dialogs()), as are meshes that came from a live capture ("ScMode=1"
// message). Mesh options that cannot be read are reported the same way,
// each mesh keeping the default ones.
bool loadProject(PanelModel& model, const std::string& path, std::string& error);

}  // namespace kestrel
