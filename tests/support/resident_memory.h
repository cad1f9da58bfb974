#pragma once
// The resident memory of this process, for tests that watch it stay flat
// over a long run.

#include <unistd.h>

#include <cstdint>
#include <fstream>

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

}  // namespace kestrel::test
