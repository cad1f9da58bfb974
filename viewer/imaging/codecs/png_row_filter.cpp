/*
 * Scores one row under each of the five PNG filters and returns the one whose output bytes have
 * the smallest sum of signed magnitudes. A single loop forms every filter's output byte from the
 * byte to the left, the byte above and the byte above-left; paethPredictor and magnitude serve
 * only that loop.
 */
#include "viewer/imaging/codecs/png_row_filter.h"

#include <array>
#include <cstdlib>

namespace kestrel {
namespace {

// Ties go to left, then up. For example, left 10, up 20 and upLeft 15 give an estimate of 15 and
// distances 5, 5 and 0, so upLeft is chosen.
uint8_t paethPredictor(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Magnitude of a filtered byte read as a signed value.
uint32_t magnitude(uint8_t filtered) {
    // Bytes 0x80 and above count as negative, so 0xFF counts as 1 and 0x80 counts as 128.
    return static_cast<uint32_t>(std::abs(static_cast<int>(static_cast<int8_t>(filtered))));
}

}  // namespace

PngRowFilter cheapestPngRowFilter(const uint8_t* row, const uint8_t* previous, size_t length,
                                  size_t bytesPerPixel) {
    // All five sums in one pass over the row.
    std::array<uint32_t, 5> sums{};
    for (size_t i = 0; i < length; ++i) {
        const uint8_t value = row[i];
        const uint8_t up = previous[i];
        const uint8_t left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
        const uint8_t upLeft = i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
        sums[0] += magnitude(value);
        sums[1] += magnitude(static_cast<uint8_t>(value - left));
        sums[2] += magnitude(static_cast<uint8_t>(value - up));
        sums[3] += magnitude(static_cast<uint8_t>(value - ((left + up) >> 1)));
        sums[4] += magnitude(static_cast<uint8_t>(value - paethPredictor(left, up, upLeft)));
    }
    // Strict less-than keeps the lowest filter number on a tie.
    size_t best = 0;
    for (size_t filter = 1; filter < sums.size(); ++filter) {
        if (sums[filter] < sums[best]) {
            best = filter;
        }
    }
    return static_cast<PngRowFilter>(best);
}

}  // namespace kestrel
