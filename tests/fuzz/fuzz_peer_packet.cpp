// The message transport's packets on arbitrary bytes: a request decodes only
// from 32 bytes with the magic and kind 1, a reply only from 16 bytes with
// kind 2; whatever decodes encodes back to the very same bytes, and no input
// is taken for both kinds.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ipc/message_wire.h"

namespace {

uint32_t word(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

bool isPacket(const uint8_t* data, size_t size, size_t expectedSize, uint32_t kind) {
    return size == expectedSize && word(data) == kestrel::kMessageMagic && word(data + 4) == kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto request = kestrel::decodeRequest(bytes);
    const auto reply = kestrel::decodeReply(bytes);
    if (request.has_value() != isPacket(data, size, kestrel::kRequestSize, kestrel::kRequestKind) ||
        reply.has_value() != isPacket(data, size, kestrel::kReplySize, kestrel::kReplyKind) ||
        (request && reply)) {
        std::abort();
    }
    if (request) {
        const auto encoded = kestrel::encodeRequest(*request);
        if (!std::equal(encoded.begin(), encoded.end(), data)) {
            std::abort();
        }
    }
    if (reply) {
        const auto encoded = kestrel::encodeReply(*reply);
        if (!std::equal(encoded.begin(), encoded.end(), data)) {
            std::abort();
        }
    }
    return 0;
}
