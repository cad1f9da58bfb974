#include "viewer/shell/recent_files.h"

#include <algorithm>

namespace kestrel {

RecentFiles::RecentFiles(const std::vector<std::string>& stored) {
    // Oldest first, so that the first stored entry ends on top.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        add(*it);
    }
}

void RecentFiles::add(const std::string& path) {
    if (path.empty()) {
        return;
    }
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kRecentFileCount) {
        paths_.resize(kRecentFileCount);
    }
}

}  // namespace kestrel
