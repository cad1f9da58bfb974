#pragma once
// Plain rectangles and points of the capture tool's arithmetic, in pixels.

#include <cstdint>

namespace kestrel {

struct CapturePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CapturePoint&, const CapturePoint&) = default;
};

struct CaptureRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const CaptureRect&, const CaptureRect&) = default;
};

}  // namespace kestrel
