#pragma once
// The project file (".krv"): a little-endian stream of counted UTF-16
// strings and 32-bit items, with text markers around each block:
//   String "0.0.3.0", u32 syncCount, syncCount SyncData blocks,
//   u32 meshCount, meshCount Mesh blocks.
// This is the codec between that byte layout and plain records; putting the
// records into a scene (and taking them out of one) is the caller's.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shared/math3d.h"
#include "viewer/peer/sync_data.h"
#include "viewer/scene/stitching.h"

namespace kestrel {

inline constexpr const char* kProjectVersion = "0.0.3.0";

// One image a mesh refers to: source (0 File, 1 WindowCapture, 2 PeerImage,
// -1 none), name and path ("NONE" and "NONE" with source -1).
struct ImageRef {
    int32_t source = -1;
    std::string name = "NONE";
    std::string path = "NONE";
    friend bool operator==(const ImageRef&, const ImageRef&) = default;
};

struct ProjectMesh {
    std::string name;
    uint32_t selectFlags = 0;
    Vec3 move{0, 0, 0};
    Vec3 rotate{0, 0, 0};
    Vec3 scale{1, 1, 1};
    ImageRef sculpt;
    ImageRef texture;
    // Kept in the mesh's MeshOption block, which is written only when the
    // options differ from the default.
    StitchOptions stitch;
};

struct ProjectFile {
    std::string version = kProjectVersion;
    std::vector<SyncData> syncRecords;
    std::vector<ProjectMesh> meshes;
    // Read, not written: one line for each part of the file that was
    // unusable and left out (a mesh's options that could not be read).
    std::vector<std::string> warnings;
};

// The exact bytes of the file. The mesh count written is the number of Mesh
// blocks that follow.
std::vector<uint8_t> encodeProject(const ProjectFile& project);

// Parses the whole buffer; on any fault (truncation, a count or length
// larger than the bytes left, an odd UTF-16 byte count, a SyncData path of
// more than 255 units) returns false with a one-line reason in `error` and
// leaves `out` untouched.
bool decodeProject(std::span<const uint8_t> bytes, ProjectFile& out, std::string& error);

// Writes to a temporary file beside `path`, then renames it over `path`;
// a failed save leaves any earlier file as it was.
bool saveProjectFile(const std::string& path, const ProjectFile& project, std::string& error);

// Reads and decodes the whole file; `out` is changed only on success.
bool loadProjectFile(const std::string& path, ProjectFile& out, std::string& error);

}  // namespace kestrel
