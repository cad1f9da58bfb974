/*
 * Makes the window title from a project path's file name, or "Untitled" when there is none.
 */
#include "viewer/shell/window_title.h"

#include <filesystem>

namespace kestrel {

std::string windowTitleFor(const std::string& projectPath) {
    const std::string name = std::filesystem::path(projectPath).filename().string();
    return "krv - " + (name.empty() ? std::string("Untitled") : name);
}

}  // namespace kestrel
