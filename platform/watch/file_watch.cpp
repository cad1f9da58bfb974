/*
 * Reports which files of a chosen set got new contents. It watches their folders with inotify
 * rather than the files, so files that are created, replaced by rename or deleted are seen too.
 * setFiles() stores normalised paths and keeps folderWatches_ and watchFolders_ as two maps of the
 * same folder/watch pairs. takeChanges() drains pending events and joins each folder with the
 * event's file name, keeping it only when it matches a stored path exactly.
 */
#include "platform/watch/file_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kestrel {
namespace {

// Everything by which a file in the folder can get new contents.
constexpr uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

std::string folderOf(const std::string& normalPath) {
    return std::filesystem::path(normalPath).parent_path().string();
}

}  // namespace

// The path is made absolute against the current directory and normalised without touching the
// filesystem, so links stay unresolved: "a/../b.txt" in "/home/u" gives "/home/u/b.txt". If
// absolute() fails, the path is normalised as given.
std::string normalFilePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

std::unique_ptr<FileWatch> FileWatch::open(std::string& error) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot watch files: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(fd));
}

FileWatch::~FileWatch() {
    ::close(fd_);
}

void FileWatch::setFiles(const std::vector<std::string>& paths,
                         std::vector<std::string>& problems) {
    files_.clear();
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        // Empty paths are skipped. The folder set merges the files of one folder into a single
        // watch.
        if (const std::string normal = normalFilePath(path); !normal.empty()) {
            files_.insert(normal);
            folders.insert(folderOf(normal));
        }
    }
    // Folders no longer needed lose their watch, and their entries in both maps are removed
    // together.
    for (auto it = folderWatches_.begin(); it != folderWatches_.end();) {
        if (folders.count(it->first) == 0) {
            inotify_rm_watch(fd_, it->second);
            watchFolders_.erase(it->second);
            it = folderWatches_.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& folder : folders) {
        if (folderWatches_.count(folder) != 0) {
            continue;
        }
        // A folder that cannot be watched is reported in `problems`, which is appended to and
        // never cleared. The next setFiles tries that folder again.
        const int wd = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
        if (wd < 0) {
            problems.push_back("cannot watch " + folder + ": " + std::strerror(errno));
            continue;
        }
        folderWatches_[folder] = wd;
        watchFolders_[wd] = folder;
    }
}

std::vector<std::string> FileWatch::takeChanges() {
    std::set<std::string> changed;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // EAGAIN: nothing more pending
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header plus `len` bytes of padded name, so this steps to
            // the next record.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_IGNORED) != 0) {
                // The folder went: its watch is gone, and the next setFiles
                // arms it again if the folder is back.
                if (auto folder = watchFolders_.find(event->wd); folder != watchFolders_.end()) {
                    folderWatches_.erase(folder->second);
                    watchFolders_.erase(folder);
                }
                continue;
            }
            const auto folder = watchFolders_.find(event->wd);
            // Events without a name concern the folder itself, not a file in it.
            if (folder == watchFolders_.end() || event->len == 0) {
                continue;
            }
            const std::string file = (std::filesystem::path(folder->second) / event->name).string();
            if (files_.count(file) != 0) {
                changed.insert(file);
            }
        }
    }
    // The set removes repeats and sorts, so a file written many times appears once.
    return {changed.begin(), changed.end()};
}

}  // namespace kestrel
