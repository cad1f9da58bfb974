#pragma once
// Notice of changes to a set of files, through inotify on their folders: a
// folder's watch reports a file written in place, renamed over, or deleted
// and made again, where a watch on the file itself would end with the file.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

// The absolute, lexically normal form of a path, by which watched files are
// named and compared; empty for an empty path.
std::string normalFilePath(const std::string& path);

class FileWatch {
public:
    // A watch on no files yet; nullptr with the reason when inotify refuses.
    static std::unique_ptr<FileWatch> open(std::string& error);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches exactly these files from now on (any spelling; empty paths
    // are skipped). A folder that cannot be watched (gone, no permission)
    // adds a line to `problems`; the other files are still watched, and a
    // later call tries that folder again.
    void setFiles(const std::vector<std::string>& paths, std::vector<std::string>& problems);

    // Readable when changes are pending; for poll() or a socket notifier.
    int descriptor() const { return fd_; }

    // The watched files (in normal form) that changed since the last call,
    // each once, without waiting.
    std::vector<std::string> takeChanges();

private:
    explicit FileWatch(int fd) : fd_(fd) {}

    int fd_;
    std::set<std::string> files_;
    std::map<std::string, int> folderWatches_;  // folder -> watch descriptor
    std::map<int, std::string> watchFolders_;   // watch descriptor -> folder
};

}  // namespace kestrel
