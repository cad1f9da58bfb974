/*
 * Encodes and decodes the fixed-size request and reply packets of the message transport, least
 * significant byte first whatever the host's own order. Each packet begins with the magic word and
 * a kind. The decoders return nothing when the size, magic or kind does not match.
 */
#include "platform/ipc/message_wire.h"

namespace kestrel {
namespace {

// Least significant byte first: 0x11223344 is written as 44 33 22 11.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void put64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t get32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

uint64_t get64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    }
    return value;
}

// The size must match exactly, so a truncated or longer packet is refused before any field is
// read.
bool hasHeader(std::span<const uint8_t> packet, size_t size, uint32_t kind) {
    return packet.size() == size && get32(packet.data()) == kMessageMagic &&
           get32(packet.data() + 4) == kind;
}

}  // namespace

// Layout: magic at byte 0, kind at 4, message at 8, sender at 12, wParam at 16 and lParam at 24.
std::array<uint8_t, kRequestSize> encodeRequest(const Message& message) {
    std::array<uint8_t, kRequestSize> packet{};
    put32(&packet[0], kMessageMagic);
    put32(&packet[4], kRequestKind);
    put32(&packet[8], message.message);
    put32(&packet[12], message.sender);
    put64(&packet[16], message.wParam);
    // lParam travels as its two's-complement bits: -1 is written as eight 0xFF bytes and decodes
    // back to -1.
    put64(&packet[24], static_cast<uint64_t>(message.lParam));
    return packet;
}

std::optional<Message> decodeRequest(std::span<const uint8_t> packet) {
    if (!hasHeader(packet, kRequestSize, kRequestKind)) {
        return std::nullopt;
    }
    Message message;
    message.message = get32(&packet[8]);
    message.sender = get32(&packet[12]);
    message.wParam = get64(&packet[16]);
    message.lParam = static_cast<int64_t>(get64(&packet[24]));
    return message;
}

std::array<uint8_t, kReplySize> encodeReply(int64_t result) {
    std::array<uint8_t, kReplySize> packet{};
    put32(&packet[0], kMessageMagic);
    put32(&packet[4], kReplyKind);
    // The result sits at byte 8, right after the 8-byte header.
    put64(&packet[8], static_cast<uint64_t>(result));
    return packet;
}

std::optional<int64_t> decodeReply(std::span<const uint8_t> packet) {
    if (!hasHeader(packet, kReplySize, kReplyKind)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(get64(&packet[8]));
}

}  // namespace kestrel
