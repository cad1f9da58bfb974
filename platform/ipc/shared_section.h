#pragma once
// The named shared memory section through which the viewer and its peer
// editor exchange records: a fixed-size block of bytes both programs map.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <sys/types.h>

namespace kestrel {

inline constexpr size_t kSharedSectionSize = 40960;

// The section's name for user `uid`: "/KRV_APP.<uid>", so that two users on
// one machine never meet.
std::string sharedSectionName(uid_t uid);

class SharedSection {
public:
    virtual ~SharedSection() = default;
    // The whole section, kSharedSectionSize bytes, readable and writable.
    virtual std::span<uint8_t> bytes() = 0;
};

}  // namespace kestrel
