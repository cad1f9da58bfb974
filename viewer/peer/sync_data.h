#pragma once
// The record of one item of the peer sculpt editor (DRAP), the same layout in
// shared memory, in memory and, field by field, in project files; and the
// layout of the shared section it travels through.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

inline constexpr int32_t kSyncPixelCount = 64 * 64;
inline constexpr int32_t kSyncPathUnits = 256;

struct SyncData {
    char16_t path[kSyncPathUnits];     // zero-terminated UTF-16
    int32_t tag;                       // the peer's value, kept and stored
    float peerScale[3];                // x, y, z
    uint32_t pixels[kSyncPixelCount];  // 64 x 64, top row first, 0x00RRGGBB (device order)

    // Path up to its terminator, as UTF-8.
    std::string pathUtf8() const;
    // Sets the path from UTF-8: at most 255 units, zeros after.
    void setPath(const std::string& utf8);
};

static_assert(sizeof(SyncData) == 16912);
static_assert(offsetof(SyncData, tag) == 512);
static_assert(offsetof(SyncData, peerScale) == 516);
static_assert(offsetof(SyncData, pixels) == 528);

// The shared section "KRV_APP" (a POSIX shared memory object here).
namespace shared_section {
inline constexpr const char* kName = "/KRV_APP";
inline constexpr size_t kSize = 40960;
inline constexpr size_t kHandleSlot = 0;  // 4 bytes: a 32-bit window handle
inline constexpr size_t kAckSlot = 4;     // 4 bytes: 1 when the viewer took an item
inline constexpr size_t kSelectSlot = 8;  // 512 bytes: UTF-16 path of the selection
inline constexpr size_t kSelectSlotSize = 512;
inline constexpr size_t kInboxSlot = 16912;  // one SyncData record
static_assert(kInboxSlot + sizeof(SyncData) <= kSize);
}  // namespace shared_section

}  // namespace kestrel
