#pragma once
// The pictures of the two web-page buttons, drawn in code: a vertical
// gradient (each row its own colour) with a white ring (first, 52 x 36) or
// a white triangle (second, 84 x 63).

#include <cstdint>
#include <vector>

namespace kestrel {

struct WebButtonPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // image words: red in bits 0-7
};

// n is 1 or 2; another n gives the first picture.
WebButtonPicture webButtonPicture(int n);

}  // namespace kestrel
