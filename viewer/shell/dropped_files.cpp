/*
 * Sorts paths in one pass, putting each one into exactly one of three lists: projects, sculpts, or
 * refused with a reason. The file system is asked before the name is looked at, so a missing,
 * unreadable or folder path named ".krv" is refused rather than listed as a project.
 */
#include "viewer/shell/dropped_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace kestrel {
namespace {

// extension() keeps the dot and only the part after the last dot: "Map.tar.PNG" gives ".png". A
// name without a dot gives "", which matches nothing. Only A–Z are lowered.
std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return extension;
}

bool isImageName(const std::string& path) {
    constexpr std::array<std::string_view, 5> kExtensions = {".png", ".jpg", ".jpeg", ".bmp",
                                                             ".tga"};
    const std::string extension = lowerExtension(path);
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

DroppedFiles sortDroppedFiles(const std::vector<std::string>& paths) {
    DroppedFiles out;
    for (const std::string& path : paths) {
        std::error_code ec;
        // status() follows symbolic links, so a link to a readable regular file is accepted and a
        // dangling link is refused as not existing.
        const auto status = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(status)) {
            out.refused.push_back(path + ": the file does not exist");
        } else if (std::filesystem::is_directory(status)) {
            out.refused.push_back(path + ": a folder, not a file");
        } else if (!std::filesystem::is_regular_file(status) || ::access(path.c_str(), R_OK) != 0) {
            out.refused.push_back(path + ": the file cannot be read");
        } else if (lowerExtension(path) == ".krv") {
            out.projects.push_back(path);
        } else if (isImageName(path)) {
            out.sculpts.push_back(path);
        } else {
            out.refused.push_back(path + ": not a sculpt image (PNG, JPEG, BMP, TGA) or a project");
        }
    }
    return out;
}

}  // namespace kestrel
