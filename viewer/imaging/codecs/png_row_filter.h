#pragma once
// Choice of a PNG row filter by the usual heuristic: the filter whose output
// bytes, read as signed, have the smallest sum of magnitudes; the lowest
// filter number wins a tie. libspng chooses the same way but slowly; picking
// here and handing it the one filter per row gives the same file faster.

#include <cstddef>
#include <cstdint>

namespace kestrel {

enum class PngRowFilter : uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// `row` and `previous` (all zero for the first row) hold `length` bytes of
// whole pixels of `bytesPerPixel` bytes each.
PngRowFilter cheapestPngRowFilter(const uint8_t* row, const uint8_t* previous, size_t length,
                                  size_t bytesPerPixel);

}  // namespace kestrel
