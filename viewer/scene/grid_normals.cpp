#include "viewer/scene/grid_normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrel {
namespace {

// The largest float below kMinNormalLength: for a float f, "double(f) <
// kMinNormalLength" is exactly "f <= belowMinNormalLength()", which a
// vector compare can test without widening.
float belowMinNormalLength() {
    auto f = static_cast<float>(kMinNormalLength);
    while (static_cast<double>(f) >= kMinNormalLength) {
        f = std::nextafter(f, 0.0f);
    }
    while (static_cast<double>(std::nextafter(f, 1.0f)) < kMinNormalLength) {
        f = std::nextafter(f, 1.0f);
    }
    return f;
}

// Component arrays: x[k], y[k], z[k] of element k.
struct Components {
    float* x;
    float* y;
    float* z;
};

// The scratch space of one thread, grown as needed and kept for the next call.
Components scratch(std::vector<float>& storage, size_t count) {
    if (storage.size() < 3 * count) {
        storage.resize(3 * count);
    }
    return {storage.data(), storage.data() + count, storage.data() + 2 * count};
}

float lengthOf(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

// Replaces each vector by itself divided by its length, or by zero when
// `zeroShort` and the length is below kMinNormalLength; without
// `zeroShort`, a vector whose length is not at least kMinNormalLength (or
// NaN) stays as it is.
void divideByLength(Components v, size_t count, bool zeroShort) {
    static const float belowMin = belowMinNormalLength();
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(belowMin);
    for (; k + 4 <= count; k += 4) {
        const __m128 x = _mm_loadu_ps(v.x + k);
        const __m128 y = _mm_loadu_ps(v.y + k);
        const __m128 z = _mm_loadu_ps(v.z + k);
        const __m128 len = _mm_sqrt_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
        if (zeroShort) {
            const __m128 keep = _mm_cmpnle_ps(len, limit);
            _mm_storeu_ps(v.x + k, _mm_and_ps(keep, _mm_div_ps(x, len)));
            _mm_storeu_ps(v.y + k, _mm_and_ps(keep, _mm_div_ps(y, len)));
            _mm_storeu_ps(v.z + k, _mm_and_ps(keep, _mm_div_ps(z, len)));
        } else {
            const __m128 divide = _mm_cmpgt_ps(len, limit);
            auto pick = [divide](__m128 divided, __m128 kept) {
                return _mm_or_ps(_mm_and_ps(divide, divided), _mm_andnot_ps(divide, kept));
            };
            _mm_storeu_ps(v.x + k, pick(_mm_div_ps(x, len), x));
            _mm_storeu_ps(v.y + k, pick(_mm_div_ps(y, len), y));
            _mm_storeu_ps(v.z + k, pick(_mm_div_ps(z, len), z));
        }
    }
#endif
    for (; k < count; ++k) {
        const float len = lengthOf(v.x[k], v.y[k], v.z[k]);
        if (zeroShort ? !(len <= belowMin) : len > belowMin) {
            v.x[k] /= len;
            v.y[k] /= len;
            v.z[k] /= len;
        } else if (zeroShort) {
            v.x[k] = v.y[k] = v.z[k] = 0.0f;
        }
    }
}

// target[k] += source[k] for k below count.
void addInto(float* __restrict target, const float* __restrict source, size_t count) {
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4) {
        _mm_storeu_ps(target + k, _mm_add_ps(_mm_loadu_ps(target + k), _mm_loadu_ps(source + k)));
    }
#endif
    for (; k < count; ++k) {
        target[k] += source[k];
    }
}

// Each component of `source` from `from` on into `target` from `at` on.
void addInto(Components target, size_t at, Components source, size_t from, size_t count) {
    addInto(target.x + at, source.x + from, count);
    addInto(target.y + at, source.y + from, count);
    addInto(target.z + at, source.z + from, count);
}

}  // namespace

void computeGridNormals(const Vec3* vertices, Vec3* normals, int32_t n, bool reversed) {
    const auto side = static_cast<size_t>(n);
    const size_t cellsPerRow = side - 1;
    const size_t cells = cellsPerRow * cellsPerRow;
    const size_t vertexCount = side * side;
    // The first and the second triangle of each cell, by cell.
    thread_local std::vector<float> firstStorage;
    thread_local std::vector<float> secondStorage;
    thread_local std::vector<float> sumStorage;
    const Components first = scratch(firstStorage, cells);
    const Components second = scratch(secondStorage, cells);
    const Components sum = scratch(sumStorage, vertexCount);

    for (size_t r = 0; r < cellsPerRow; ++r) {
        for (size_t c = 0; c < cellsPerRow; ++c) {
            const size_t m = r * side + c;
            const size_t cell = r * cellsPerRow + c;
            const Vec3 corner = vertices[m];
            const Vec3 right = vertices[m + 1];
            const Vec3 across = vertices[m + side + 1];
            const Vec3 up = vertices[m + side];
            // The cross products as computeVertexNormals takes them.
            const Vec3 a = reversed ? cross(subtract(across, corner), subtract(corner, right))
                                    : cross(subtract(right, corner), subtract(corner, across));
            const Vec3 b = reversed ? cross(subtract(up, corner), subtract(corner, across))
                                    : cross(subtract(across, corner), subtract(corner, up));
            first.x[cell] = a.x;
            first.y[cell] = a.y;
            first.z[cell] = a.z;
            second.x[cell] = b.x;
            second.y[cell] = b.y;
            second.z[cell] = b.z;
        }
    }
    // A collapsed triangle's zero leaves a sum as it was: sums start at +0
    // and never become -0, the one value adding +0 would change.
    divideByLength(first, cells, true);
    divideByLength(second, cells, true);

    // Vertex (i, j) lies on both triangles of the cell below-left of it, the
    // second of the cell below, the first of the cell to its left and both
    // of its own cell; in that order its triangles come in the list, and in
    // that order each row takes them, a whole row at a time.
    std::fill_n(sum.x, 3 * vertexCount, 0.0f);
    for (size_t i = 0; i < side; ++i) {
        const size_t row = i * side;
        if (i > 0) {
            const size_t below = (i - 1) * cellsPerRow;
            addInto(sum, row + 1, first, below, cellsPerRow);
            addInto(sum, row + 1, second, below, cellsPerRow);
            addInto(sum, row, second, below, cellsPerRow);
        }
        if (i + 1 < side) {
            const size_t own = i * cellsPerRow;
            addInto(sum, row + 1, first, own, cellsPerRow);
            addInto(sum, row, first, own, cellsPerRow);
            addInto(sum, row, second, own, cellsPerRow);
        }
    }
    divideByLength(sum, vertexCount, false);
    for (size_t k = 0; k < vertexCount; ++k) {
        normals[k] = {sum.x[k], sum.y[k], sum.z[k]};
    }
}

}  // namespace kestrel
