#pragma once
// The resident memory of this process, and under AddressSanitizer the heap
// it holds, for tests that watch it stay flat over a long run.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef KESTREL_TEST_ADDRESS_SANITIZER
// Exported by the sanitizer runtime; GCC ships no header declaring it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kestrel::test {

// Resident bytes from /proc/self/statm; 0 when it cannot be read.
inline int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t totalPages = 0;
    int64_t residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) {
        return 0;
    }
    return residentPages * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// The heap the program holds (allocated and not yet freed) as
// AddressSanitizer's allocator counts it; nullopt in a build without it.
inline std::optional<int64_t> heapBytesHeld() {
#ifdef KESTREL_TEST_ADDRESS_SANITIZER
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return std::nullopt;
#endif
}

}  // namespace kestrel::test
