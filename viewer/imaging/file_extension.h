#pragma once
// How the imaging code tells formats apart by name: the last three
// characters of the path, lower-cased, whatever comes before them ("a.JPG"
// gives "jpg", "a.jpeg" gives "peg").

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrel {

inline std::string lastThreeLower(std::string_view path) {
    std::string tail(path.substr(path.size() > 3 ? path.size() - 3 : 0));
    std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return tail;
}

}  // namespace kestrel
