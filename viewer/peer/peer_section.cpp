/*
 * Every copy into or out of the shared section first passes allows(), which refuses a missing
 * section and any span reaching the section's end; the 32-bit slots are built on those copies,
 * least significant byte first.
 */
#include "viewer/peer/peer_section.h"

#include <cstring>

namespace kestrel {

// With section size S, offset S-4 and length 4 gives 4 < 4, which is false, so a word ending at
// the last byte is refused.
bool PeerSection::allows(size_t offset, size_t length) const {
    // Written so that no sum can wrap around.
    return section_ != nullptr && offset < kSharedSectionSize &&
           length < kSharedSectionSize - offset;
}

int PeerSection::readShared(size_t offset, size_t length, void* destination) const {
    if (!allows(offset, length)) {
        return kSharedRefused;
    }
    if (length > 0) {  // an empty copy may come with no buffer at all
        std::memcpy(destination, section_->bytes().data() + offset, length);
    }
    return kSharedDone;
}

int PeerSection::writeShared(size_t offset, size_t length, const void* source) {
    if (!allows(offset, length)) {
        return kSharedRefused;
    }
    if (length > 0) {
        std::memcpy(section_->bytes().data() + offset, source, length);
    }
    return kSharedDone;
}

uint32_t PeerSection::readWord(size_t offset) const {
    uint8_t bytes[4] = {};
    // Its result is ignored: a refused read leaves the zeroed bytes, so the word reads 0.
    readShared(offset, sizeof bytes, bytes);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PeerSection::writeWord(size_t offset, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    // A refused write is dropped without a report.
    writeShared(offset, sizeof bytes, bytes);
}

}  // namespace kestrel
