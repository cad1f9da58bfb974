#include "viewer/view/screen_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/scene/model_transform.h"

namespace kestrel {
namespace {

using MatrixD = std::array<double, 16>;

// GL computes in single precision and rasterises on a sub-pixel grid; a
// pixel of slack around the box's picture covers both.
constexpr double kSlackPixels = 1.0;
// A corner this close to the eye's plane is treated as reaching behind it.
constexpr double kMinimumDepth = 1e-6;

// modelMatrix is for row vectors (p * M); read row by row it is the
// column-major matrix GL applies to column vectors.
MatrixD columnMajor(const Matrix4& rowVector) {
    MatrixD m{};
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = 0; j < 4; ++j) {
            m[i * 4 + j] = rowVector.m[i][j];
        }
    }
    return m;
}

}  // namespace

MatrixD columnMajorProduct(const MatrixD& a, const MatrixD& b) {
    MatrixD product{};
    for (size_t column = 0; column < 4; ++column) {
        for (size_t row = 0; row < 4; ++row) {
            for (size_t k = 0; k < 4; ++k) {
                product[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
            }
        }
    }
    return product;
}

ScreenReach::ScreenReach(const MatrixD& clipFromWorld, int32_t width, int32_t height, Rect region)
    : clipFromWorld_(clipFromWorld),
      width_(width),
      height_(height),
      left_(region.x),
      right_(region.right()),
      bottom_(height - region.bottom()),
      top_(height - region.y) {}

bool ScreenReach::mayCover(Mesh& mesh) const {
    if (mesh.vertices.empty()) {
        return true;
    }
    Vec3 low = mesh.vertices.front();
    Vec3 high = low;
    for (const Vec3& v : mesh.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            return true;
        }
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    const MatrixD clipFromModel =
        columnMajorProduct(clipFromWorld_, columnMajor(modelMatrix(mesh)));
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    double bottom = left;
    double top = -left;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[4] = {(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                             (corner & 4) ? high.z : low.z, 1.0};
        double clip[4] = {0, 0, 0, 0};
        for (size_t row = 0; row < 4; ++row) {
            for (size_t k = 0; k < 4; ++k) {
                clip[row] += clipFromModel[k * 4 + row] * p[k];
            }
        }
        if (!(clip[3] > kMinimumDepth) || !std::isfinite(clip[0]) || !std::isfinite(clip[1])) {
            return true;
        }
        const double windowX = (clip[0] / clip[3] + 1) * width_ / 2;
        const double windowY = (clip[1] / clip[3] + 1) * height_ / 2;
        left = std::min(left, windowX);
        right = std::max(right, windowX);
        bottom = std::min(bottom, windowY);
        top = std::max(top, windowY);
    }
    return right + kSlackPixels >= left_ && left - kSlackPixels <= right_ &&
           top + kSlackPixels >= bottom_ && bottom - kSlackPixels <= top_;
}

}  // namespace kestrel
