#pragma once
// Following the files a scene is built from: which files those are, which
// meshes use a changed file, rebuilding those meshes as "Update" does, and
// waiting for a file's changes to settle before reading it.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "viewer/scene/scene.h"

namespace kestrel {

// The sculpt images and textures of the Sculpt meshes that were read from
// files, in normal form (normalFilePath), sorted, each once. Capture and
// peer images have no file to follow.
std::vector<std::string> followedFiles(const Scene& scene);

// The ids of the Sculpt meshes whose sculpt image or texture was read from
// `file` (normal form), in list order.
std::vector<int32_t> meshesUsingFile(const Scene& scene, const std::string& file);

// For every mesh using one of `files`: what "Update" does for it (its
// images re-read from their sources, the mesh rebuilt at its level;
// selection, move, rotate and scale stay). A file that cannot be read now
// (half written, gone) leaves its image, and so the mesh, as it was; the
// reason is dropped instead of shown, since the next save brings another
// try. Returns the ids of the meshes rebuilt.
std::vector<int32_t> followChangedFiles(Scene& scene, const std::vector<std::string>& files);

// Changes wait until their file has been quiet for a while: an editor's
// save is many writes, and reading between them finds half a file.
class ChangeSettling {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kQuiet = std::chrono::milliseconds(200);

    explicit ChangeSettling(Clock::duration quiet = kQuiet) : quiet_(quiet) {}

    // A change of `file` at `now`: its wait starts again.
    void noteChange(const std::string& file, Clock::time_point now);
    // The files quiet for the whole wait at `now`, taken out of the waiting
    // set, sorted.
    std::vector<std::string> takeSettled(Clock::time_point now);
    // When the next waiting file settles; nothing when none waits.
    std::optional<Clock::time_point> nextSettle() const;
    void clear() { lastChange_.clear(); }

private:
    Clock::duration quiet_;
    std::map<std::string, Clock::time_point> lastChange_;
};

}  // namespace kestrel
