/*
 * Reads the /proc/self/exe link to give the directory holding the running executable, or an empty
 * string when that fails.
 */
#include "platform/process/executable_directory.h"

#include <filesystem>
#include <system_error>

namespace kestrel {

std::string executableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) {
        return {};
    }
    return exe.parent_path().string();
}

}  // namespace kestrel
