#pragma once
// The SyncData record as the bytes of the section's inbox (little-endian,
// field by field), and the checks an item from the peer must pass before the
// viewer builds a mesh from it: the record comes from another program, so
// any 16912 bytes may arrive.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "viewer/peer/sync_data.h"

namespace kestrel {

inline constexpr size_t kSyncDataBytes = sizeof(SyncData);

// Largest peer scale factor (by magnitude) the viewer takes; beyond it the
// mesh would leave any sensible view and its products overflow float.
inline constexpr float kMaxPeerScale = 1000.0f;

std::array<uint8_t, kSyncDataBytes> encodeSyncData(const SyncData& record);
// Any kSyncDataBytes bytes decode; another size does not.
std::optional<SyncData> decodeSyncData(std::span<const uint8_t> bytes);

// Why an item cannot be taken, or empty when it can: a path with no
// terminator in its 256 units, an empty path, a scale factor that is not
// finite or beyond kMaxPeerScale.
std::string peerItemFault(const SyncData& record);

}  // namespace kestrel
