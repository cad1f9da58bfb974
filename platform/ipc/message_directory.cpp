/*
 * Picks the per-user directory for message endpoints and checks it, reporting any problem as a
 * single sentence for the user.
 */
#include "platform/ipc/message_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kestrel {

std::string defaultMessageDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        return std::string(runtime) + "/kestrel-msg";
    }
    // Without XDG_RUNTIME_DIR, the effective uid in the name keeps each user's directory apart:
    // for example /tmp/kestrel-msg-1000 for uid 1000.
    return "/tmp/kestrel-msg-" + std::to_string(geteuid());
}

bool prepareMessageDirectory(const std::string& path, std::string& error) {
    const std::string prefix = "The message directory " + path + " cannot be used: ";
    // EEXIST is accepted because an existing path is checked below, though mode 0700 is not
    // applied to it then.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = prefix + std::strerror(errno) + ".";
        return false;
    }
    struct stat info {};
    // lstat rather than stat, so a symbolic link fails the directory test instead of being
    // followed.
    if (lstat(path.c_str(), &info) != 0) {
        error = prefix + std::strerror(errno) + ".";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = prefix + "it is not a directory.";
        return false;
    }
    if (info.st_uid != geteuid()) {
        error = prefix + "it belongs to another user.";
        return false;
    }
    // 077 covers every group and other bit: 0700 passes, and 0750 fails.
    if ((info.st_mode & 077) != 0) {
        error = prefix + "group or others can reach it.";
        return false;
    }
    return true;
}

}  // namespace kestrel
