#pragma once
// Byte access to the shared section of the peer link. The section belongs to
// its owner (the document), which may have none when it could not be made;
// then every read and write does nothing and reports so, and reads leave
// their destination as it was.

#include <cstddef>
#include <cstdint>

#include "platform/ipc/shared_section.h"

namespace kestrel {

// The results of readShared and writeShared. The section stays mapped while
// its owner holds it, so the original's "cannot be opened" (-1) and "cannot
// be mapped" (-2) never occur here.
inline constexpr int kSharedDone = 1;
inline constexpr int kSharedRefused = 0;

class PeerSection {
public:
    // `section` may be nullptr (no section); it must outlive this object.
    explicit PeerSection(SharedSection* section) : section_(section) {}

    bool present() const { return section_ != nullptr; }

    // Copies `length` bytes at `offset` out of / into the section.
    // kSharedRefused without a section or when offset + length reaches the
    // section's size: no access may end at its last byte.
    int readShared(size_t offset, size_t length, void* destination) const;
    int writeShared(size_t offset, size_t length, const void* source);

    // A little-endian 32-bit slot; 0 when it cannot be read.
    uint32_t readWord(size_t offset) const;
    void writeWord(size_t offset, uint32_t value);

private:
    bool allows(size_t offset, size_t length) const;

    SharedSection* section_;
};

}  // namespace kestrel
