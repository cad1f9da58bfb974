/*
 * Writes and reads the MeshOption payload with local little-endian helpers. The decoder walks
 * entries by their length fields and skips unknown tags. Every length is checked against the bytes
 * left before anything is read.
 */
#include "viewer/panel/mesh_option_payload.h"

namespace kestrel {
namespace {

constexpr uint8_t kMirrorBit = 1;
constexpr uint8_t kInvertBit = 2;
// Type byte plus flags byte, the only part of a stitching entry this code writes or reads.
constexpr uint32_t kStitchEntryBytes = 2;

void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    putU16(out, static_cast<uint16_t>(value));
    putU16(out, static_cast<uint16_t>(value >> 16));
}

uint16_t getU16(const uint8_t* at) {
    // Low byte first: bytes 0x02 0x01 read as 0x0102.
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t getU32(const uint8_t* at) {
    return getU16(at) | static_cast<uint32_t>(getU16(at + 2)) << 16;
}

}  // namespace

// Always 10 bytes. A mirrored plane gives 01 00 01 00 02 00 00 00 03 01.
std::vector<uint8_t> encodeMeshOptions(const StitchOptions& stitch) {
    std::vector<uint8_t> out;
    putU16(out, kMeshOptionVersion);
    putU16(out, kMeshOptionStitchTag);
    putU32(out, kStitchEntryBytes);
    out.push_back(static_cast<uint8_t>(stitch.type));
    out.push_back(
        static_cast<uint8_t>((stitch.mirror ? kMirrorBit : 0) | (stitch.invert ? kInvertBit : 0)));
    return out;
}

bool decodeMeshOptions(const uint8_t* data, size_t size, StitchOptions& stitch,
                       std::string& warning) {
    if (size < 2) {
        warning = "the mesh options end before their version";
        return false;
    }
    const uint16_t version = getU16(data);
    if (version != kMeshOptionVersion) {
        warning = "the mesh options have version " + std::to_string(version) +
                  ", which this viewer does not know";
        return false;
    }
    StitchOptions read;
    bool stitchSeen = false;
    size_t at = 2;
    while (at < size) {
        // Inside the loop at is below size, so this subtraction cannot wrap.
        if (size - at < 6) {
            warning = "the mesh options end inside an entry's header at byte " + std::to_string(at);
            return false;
        }
        const uint16_t tag = getU16(data + at);
        const uint32_t length = getU32(data + at + 2);
        at += 6;
        // Compared with the remainder rather than at + length, so a huge length cannot overflow.
        if (length > size - at) {
            warning = "a mesh option entry at byte " + std::to_string(at - 6) + " claims " +
                      std::to_string(length) + " bytes; " + std::to_string(size - at) + " are left";
            return false;
        }
        if (tag == kMeshOptionStitchTag) {
            // Bytes past the two known ones belong to a later writer.
            const uint8_t type = length >= 1 ? data[at] : 0xFF;
            if (stitchSeen || length < kStitchEntryBytes || type > 3) {
                warning =
                    "the mesh options' stitching entry is repeated, short or names no "
                    "known stitching type";
                return false;
            }
            const uint8_t flags = data[at + 1];
            read.type = static_cast<StitchType>(type);
            read.mirror = (flags & kMirrorBit) != 0;
            read.invert = (flags & kInvertBit) != 0;
            stitchSeen = true;
        }
        at += length;
    }
    // Results reach stitch only here; a payload holding only a version succeeds with default
    // options.
    stitch = read;
    return true;
}

}  // namespace kestrel
