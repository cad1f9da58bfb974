#pragma once
// The payload of a project file's per-mesh MeshOption block: a little-endian
// u16 version, then entries of {u16 tag, u32 length, length bytes}. Readers
// skip entries whose tag they do not know, and read only the part of a
// known entry they know, so later writers can add both. Version 1 knows:
//   tag 1, stitching: u8 type (0 sphere, 1 torus, 2 cylinder, 3 plane),
//                     u8 flags (bit 0 mirror, bit 1 invert).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/scene/stitching.h"

namespace kestrel {

inline constexpr uint16_t kMeshOptionVersion = 1;
inline constexpr uint16_t kMeshOptionStitchTag = 1;

std::vector<uint8_t> encodeMeshOptions(const StitchOptions& stitch);

// true with the options read into `stitch`; false with a one-line reason in
// `warning` (a truncated payload, an unknown version, an entry longer than
// the bytes left, a repeated or unusable stitching entry), `stitch` then
// untouched.
bool decodeMeshOptions(const uint8_t* data, size_t size, StitchOptions& stitch,
                       std::string& warning);

}  // namespace kestrel
