#pragma once
// The packets of the message transport, little-endian whatever the machine:
//   request (32 bytes): u32 magic, u32 kind = 1, u32 message,
//                       u32 sender handle, u64 wParam, i64 lParam
//   reply   (16 bytes): u32 magic, u32 kind = 2, i64 result
// Packets of any other size, magic or kind are not messages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/ipc/message_transport.h"

namespace kestrel {

inline constexpr uint32_t kMessageMagic = 0x47534D4B;  // "KMSG" in memory
inline constexpr uint32_t kRequestKind = 1;
inline constexpr uint32_t kReplyKind = 2;
inline constexpr size_t kRequestSize = 32;
inline constexpr size_t kReplySize = 16;

std::array<uint8_t, kRequestSize> encodeRequest(const Message& message);
std::optional<Message> decodeRequest(std::span<const uint8_t> packet);

std::array<uint8_t, kReplySize> encodeReply(int64_t result);
std::optional<int64_t> decodeReply(std::span<const uint8_t> packet);

}  // namespace kestrel
