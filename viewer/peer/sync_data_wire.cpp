/*
 * Writes each field little-endian at its SyncData offset, so the bytes follow the struct's layout
 * whatever the host's byte order; decoding reads them back the same way, and peerItemFault screens
 * the decoded item.
 */
#include "viewer/peer/sync_data_wire.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kestrel {
namespace {

// Least significant byte first: 0x11223344 becomes 44 33 22 11.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

constexpr size_t kTagAt = offsetof(SyncData, tag);
constexpr size_t kScaleAt = offsetof(SyncData, peerScale);
constexpr size_t kPixelsAt = offsetof(SyncData, pixels);

}  // namespace

std::array<uint8_t, kSyncDataBytes> encodeSyncData(const SyncData& record) {
    std::array<uint8_t, kSyncDataBytes> bytes{};
    for (int i = 0; i < kSyncPathUnits; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(record.path[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(record.path[i] >> 8);
    }
    put32(&bytes[kTagAt], static_cast<uint32_t>(record.tag));
    for (int i = 0; i < 3; ++i) {
        // Floats travel as their raw bits, so NaN and infinity arrive unchanged for peerItemFault
        // to refuse.
        put32(&bytes[kScaleAt + 4 * i], std::bit_cast<uint32_t>(record.peerScale[i]));
    }
    for (int i = 0; i < kSyncPixelCount; ++i) {
        put32(&bytes[kPixelsAt + 4 * i], record.pixels[i]);
    }
    return bytes;
}

std::optional<SyncData> decodeSyncData(std::span<const uint8_t> bytes) {
    // Only the length is checked here; the content is judged by peerItemFault.
    if (bytes.size() != kSyncDataBytes) {
        return std::nullopt;
    }
    SyncData record{};
    for (int i = 0; i < kSyncPathUnits; ++i) {
        // Unit i comes from bytes 2i (low) and 2i+1 (high).
        record.path[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    record.tag = static_cast<int32_t>(get32(&bytes[kTagAt]));
    for (int i = 0; i < 3; ++i) {
        record.peerScale[i] = std::bit_cast<float>(get32(&bytes[kScaleAt + 4 * i]));
    }
    for (int i = 0; i < kSyncPixelCount; ++i) {
        record.pixels[i] = get32(&bytes[kPixelsAt + 4 * i]);
    }
    return record;
}

std::string peerItemFault(const SyncData& record) {
    const auto end = std::begin(record.path) + kSyncPathUnits;
    // With no zero among the 256 units, anything reading the path as terminated text would run
    // past the array.
    if (std::find(std::begin(record.path), end, u'\0') == end) {
        return "Its path does not end within 256 characters.";
    }
    if (record.path[0] == u'\0') {
        return "Its path is empty.";
    }
    for (float factor : record.peerScale) {
        // NaN fails the comparison too.
        if (!(std::fabs(factor) <= kMaxPeerScale)) {
            return "Its scale is not a number between -1000 and 1000.";
        }
    }
    return {};
}

}  // namespace kestrel
