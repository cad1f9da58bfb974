#pragma once
// Whether two arrays hold the same bytes: how kept copies of a mesh's arrays
// are checked against the mesh. A float compare would call a NaN changed
// every time.

#include <cstring>
#include <type_traits>
#include <vector>

namespace kestrel {

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    static_assert(std::is_trivially_copyable_v<T>, "compared as bytes");
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace kestrel
