#pragma once
// What the viewer does with files dropped on its window (or named to it):
// ".krv" files load as projects, readable images as sculpt maps; anything
// else is refused with a reason for the user.

#include <string>
#include <vector>

namespace kestrel {

struct DroppedFiles {
    std::vector<std::string> projects;
    std::vector<std::string> sculpts;
    // One line per refused entry: the path and why.
    std::vector<std::string> refused;
};

// Sorts local paths, keeping their order within each kind. Image files are
// recognised by the extensions the viewer reads ("png", "jpg", "jpeg",
// "bmp", "tga", any case); directories and paths that are not readable
// files are refused.
DroppedFiles sortDroppedFiles(const std::vector<std::string>& paths);

}  // namespace kestrel
