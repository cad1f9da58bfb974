#include "viewer/panel/project_file.h"

#include <algorithm>

#include "shared/file_io.h"
#include "shared/utf16.h"
#include "viewer/panel/archive.h"
#include "viewer/panel/mesh_option_payload.h"

namespace kestrel {
namespace {

constexpr std::u16string_view kSyncStart = u"<<SyncData::Start>>";
constexpr std::u16string_view kSyncEnd = u"<<SyncData::End>>";
constexpr std::u16string_view kMeshStart = u"<<Mesh::Start>>";
constexpr std::u16string_view kMeshEnd = u"<<Mesh::End>>";
constexpr std::u16string_view kOptionStart = u"<<MeshOption::Start>>";
constexpr std::u16string_view kOptionEnd = u"<<MeshOption::End>>";

// A project is at most a few megabytes (a SyncData block is 16.5 KB); a file
// far beyond that is not one, and is refused before it is read into memory.
constexpr uint64_t kMaxProjectFileBytes = uint64_t{512} << 20;

// The smallest bytes a block can take (every string a single length byte),
// which bounds the counts a file of a given size can really hold.
constexpr uint64_t kMinSyncBlockBytes = 1 + 1 + 4 * kSyncPixelCount + 3 * 4 + 4 + 1;
constexpr uint64_t kMinImageRefBytes = 4 + 1 + 1;
constexpr uint64_t kMinMeshBlockBytes = 1 + 1 + 4 + 9 * 4 + 2 * kMinImageRefBytes + 1 + 4;

void writeVec3(ArchiveWriter& out, const Vec3& v) {
    out.writeF32(v.x);
    out.writeF32(v.y);
    out.writeF32(v.z);
}

void writeImageRef(ArchiveWriter& out, const ImageRef& ref) {
    out.writeI32(ref.source);
    out.writeString(utf8ToUtf16(ref.name));
    out.writeString(utf8ToUtf16(ref.path));
}

bool readVec3(ArchiveReader& in, Vec3& v) {
    return in.readF32(v.x) && in.readF32(v.y) && in.readF32(v.z);
}

bool readUtf8(ArchiveReader& in, std::string& text) {
    std::u16string units;
    if (!in.readString(units)) {
        return false;
    }
    text = utf16ToUtf8(units);
    return true;
}

bool readImageRef(ArchiveReader& in, ImageRef& ref) {
    return in.readI32(ref.source) && readUtf8(in, ref.name) && readUtf8(in, ref.path);
}

// Markers are read but not compared: files are recognised by their layout.
bool skipMarker(ArchiveReader& in) {
    std::u16string ignored;
    return in.readString(ignored);
}

// Refuses a count of blocks that the remaining bytes cannot hold, before any
// storage is reserved for it.
bool checkCount(ArchiveReader& in, uint32_t count, uint64_t minBlockBytes, const char* what) {
    const uint64_t fits = in.remaining() / minBlockBytes;
    if (count > fits) {
        in.fail(ArchiveReader::Fault::PastEnd,
                "the file announces " + std::to_string(count) + " " + what + " blocks, but its " +
                    std::to_string(in.remaining()) + " remaining bytes hold at most " +
                    std::to_string(fits));
        return false;
    }
    return true;
}

bool readSyncBlock(ArchiveReader& in, SyncData& record) {
    std::u16string path;
    if (!skipMarker(in)) {
        return false;
    }
    const size_t pathAt = in.position();
    if (!in.readString(path)) {
        return false;
    }
    // Cutting a longer path would silently change which peer item the
    // meshes of this project refer to.
    if (path.size() >= static_cast<size_t>(kSyncPathUnits)) {
        in.fail(ArchiveReader::Fault::Invalid,
                "the SyncData path at byte " + std::to_string(pathAt) + " has " +
                    std::to_string(path.size()) + " UTF-16 units; at most " +
                    std::to_string(kSyncPathUnits - 1) + " fit");
        return false;
    }
    std::copy(path.begin(), path.end(), record.path);
    for (uint32_t& pixel : record.pixels) {
        if (!in.readU32(pixel)) {
            return false;
        }
    }
    for (float& scale : record.peerScale) {
        if (!in.readF32(scale)) {
            return false;
        }
    }
    return in.readI32(record.tag) && skipMarker(in);
}

// A bad option payload costs only the options: the mesh keeps the default
// ones and the problem goes to `warnings`.
bool readMeshBlock(ArchiveReader& in, ProjectMesh& mesh, std::vector<std::string>& warnings) {
    uint32_t optionFlag = 0;
    if (!skipMarker(in) || !readUtf8(in, mesh.name) || !in.readU32(mesh.selectFlags) ||
        !readVec3(in, mesh.move) || !readVec3(in, mesh.rotate) || !readVec3(in, mesh.scale) ||
        !readImageRef(in, mesh.sculpt) || !readImageRef(in, mesh.texture) || !skipMarker(in) ||
        !in.readU32(optionFlag)) {
        return false;
    }
    if (optionFlag == 0) {
        return true;
    }
    uint32_t byteCount = 0;
    std::span<const uint8_t> payload;
    if (!skipMarker(in) || !in.readU32(byteCount) || !in.readBytes(byteCount, payload) ||
        !skipMarker(in)) {
        return false;
    }
    std::string warning;
    if (!decodeMeshOptions(payload.data(), payload.size(), mesh.stitch, warning)) {
        warnings.push_back("the options of mesh '" + mesh.name + "' were left out: " + warning);
    }
    return true;
}

bool readProject(ArchiveReader& in, ProjectFile& project) {
    uint32_t syncCount = 0;
    if (!readUtf8(in, project.version) || !in.readU32(syncCount) ||
        !checkCount(in, syncCount, kMinSyncBlockBytes, "SyncData")) {
        return false;
    }
    project.syncRecords.resize(syncCount);
    for (SyncData& record : project.syncRecords) {
        if (!readSyncBlock(in, record)) {
            return false;
        }
    }

    uint32_t meshCount = 0;
    if (!in.readU32(meshCount) || !checkCount(in, meshCount, kMinMeshBlockBytes, "Mesh")) {
        return false;
    }
    project.meshes.resize(meshCount);
    for (ProjectMesh& mesh : project.meshes) {
        if (!readMeshBlock(in, mesh, project.warnings)) {
            return false;
        }
    }
    // Bytes after the announced blocks mean the count is wrong or the file is
    // something else; loading only part of it would lose the rest at the next
    // save.
    if (in.remaining() > 0) {
        in.fail(ArchiveReader::Fault::Invalid,
                std::to_string(in.remaining()) + " unexpected bytes follow the last Mesh block");
        return false;
    }
    return true;
}

// Decodes into `out` only when the whole buffer parsed. `fileName`, when
// known, names the file in the error text.
bool decode(std::span<const uint8_t> bytes, ProjectFile& out, std::string& error,
            const std::string* fileName) {
    ArchiveReader in(bytes);
    ProjectFile project;
    if (readProject(in, project)) {
        out = std::move(project);
        return true;
    }
    const std::string& reason = in.faultReason();
    if (in.fault() == ArchiveReader::Fault::PastEnd) {
        const std::string detail = reason.empty() ? "" : " (" + reason + ")";
        error = fileName
                    ? withFileName("An attempt was made to access %1 past its end", *fileName) +
                          detail + "."
                    : "the project data ends too early at byte " + std::to_string(bytes.size()) +
                          detail;
    } else {
        error = (fileName ? *fileName + " is not a valid project file: "
                          : std::string("invalid project data: ")) +
                reason + ".";
    }
    return false;
}

}  // namespace

std::vector<uint8_t> encodeProject(const ProjectFile& project) {
    ArchiveWriter out;
    out.reserve(64 + project.syncRecords.size() * (sizeof(SyncData) + 128) +
                project.meshes.size() * 512);
    out.writeString(utf8ToUtf16(project.version));
    out.writeU32(static_cast<uint32_t>(project.syncRecords.size()));
    for (const SyncData& record : project.syncRecords) {
        out.writeString(kSyncStart);
        out.writeString(terminatedView(record.path));
        for (uint32_t pixel : record.pixels) {
            out.writeU32(pixel);
        }
        for (float scale : record.peerScale) {
            out.writeF32(scale);
        }
        out.writeI32(record.tag);
        out.writeString(kSyncEnd);
    }
    // The number of blocks that really follow (the AxisMarker is never stored).
    out.writeU32(static_cast<uint32_t>(project.meshes.size()));
    for (const ProjectMesh& mesh : project.meshes) {
        out.writeString(kMeshStart);
        out.writeString(utf8ToUtf16(mesh.name));
        out.writeU32(mesh.selectFlags);
        writeVec3(out, mesh.move);
        writeVec3(out, mesh.rotate);
        writeVec3(out, mesh.scale);
        writeImageRef(out, mesh.sculpt);
        writeImageRef(out, mesh.texture);
        out.writeString(kMeshEnd);
        // optionFlag, and the MeshOption block only for options that differ
        // from the default: projects without them stay as they always were.
        if (mesh.stitch.isDefault()) {
            out.writeU32(0);
            continue;
        }
        out.writeU32(1);
        out.writeString(kOptionStart);
        const std::vector<uint8_t> payload = encodeMeshOptions(mesh.stitch);
        out.writeU32(static_cast<uint32_t>(payload.size()));
        out.writeBytes(payload);
        out.writeString(kOptionEnd);
    }
    return out.take();
}

bool decodeProject(std::span<const uint8_t> bytes, ProjectFile& out, std::string& error) {
    return decode(bytes, out, error, nullptr);
}

bool saveProjectFile(const std::string& path, const ProjectFile& project, std::string& error) {
    return writeFileAtomically(path, encodeProject(project), error);
}

bool loadProjectFile(const std::string& path, ProjectFile& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, kMaxProjectFileBytes, bytes, error)) {
        return false;
    }
    return decode(bytes, out, error, &path);
}

}  // namespace kestrel
