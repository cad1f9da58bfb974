#pragma once
// The list of recently used project and sculpt files: newest first, each
// path once, at most ten, kept in the user's settings between runs.

#include <string>
#include <vector>

namespace kestrel {

inline constexpr size_t kRecentFileCount = 10;

class RecentFiles {
public:
    RecentFiles() = default;
    // A list read back from the settings; blanks and repeats are dropped
    // and the list cut to ten.
    explicit RecentFiles(const std::vector<std::string>& stored);

    // Puts `path` at the top (moving it there when it is already listed).
    void add(const std::string& path);
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

}  // namespace kestrel
