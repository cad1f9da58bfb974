#include "tools/sculptgen/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace kestrel::sculptgen {
namespace {

constexpr double kPi = std::numbers::pi;

struct Point {
    double x, y, z;
};

// A solid of revolution about Z: the profile gives radius and height for
// v from 0 (bottom pole) to 1 (top pole).
struct Profile {
    double radius, z;
};

uint32_t channel(double value) {
    return static_cast<uint32_t>(std::clamp(std::floor((value + 0.5) * 256.0), 0.0, 255.0));
}

Picture fill(int32_t width, int32_t height, const std::function<Point(double u, double v)>& at) {
    Picture picture{width, height, {}};
    picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        double v = height > 1 ? static_cast<double>(height - 1 - row) / (height - 1) : 0.5;
        for (int32_t column = 0; column < width; ++column) {
            Point p = at(static_cast<double>(column) / width, v);
            picture.pixels.push_back(encodePosition(p.x, p.y, p.z));
        }
    }
    return picture;
}

// Longitude runs counter-clockwise seen from above (north at the top of the
// picture), so the grid's triangles turn counter-clockwise seen from outside:
// the side the viewer draws.
Point revolve(double u, Profile profile) {
    double angle = 2.0 * kPi * u;
    return {profile.radius * std::cos(angle), profile.radius * std::sin(angle), profile.z};
}

// Piecewise-linear profile through the given points, spread evenly over v.
Profile polyline(const std::vector<Profile>& points, double v) {
    double at = v * static_cast<double>(points.size() - 1);
    size_t index = std::min(static_cast<size_t>(at), points.size() - 2);
    double t = at - static_cast<double>(index);
    const Profile& a = points[index];
    const Profile& b = points[index + 1];
    return {a.radius + (b.radius - a.radius) * t, a.z + (b.z - a.z) * t};
}

Profile sphere(double v) {
    double latitude = (v - 0.5) * kPi;
    return {0.45 * std::cos(latitude), 0.45 * std::sin(latitude)};
}

Point torus(double u, double v) {
    // The tube starts on its inner side, where the pinch of the stitched
    // poles shows least.
    double tube = kPi + 2.0 * kPi * v;
    return revolve(u, {0.3 + 0.15 * std::cos(tube), 0.15 * std::sin(tube)});
}

Profile cone(double v) {
    // Base disc from the bottom pole to the rim, then the side up to the tip.
    return polyline({{0.0, -0.45}, {0.45, -0.45}, {0.3, -0.15}, {0.15, 0.15}, {0.0, 0.45}}, v);
}

Profile mushroom(double v) {
    if (v < 0.5) {
        // Stem: foot disc, side, and the underside of the cap.
        return polyline({{0.0, -0.45}, {0.12, -0.45}, {0.1, -0.2}, {0.1, 0.05}, {0.45, 0.0}},
                        v / 0.5);
    }
    double angle = (v - 0.5) / 0.5 * kPi / 2.0;  // the cap's dome
    return {0.45 * std::cos(angle), 0.45 * std::sin(angle)};
}

Profile egg(double v) {
    Profile p = sphere(v);
    double widening = p.z < 0.0 ? 1.0 : 0.8;  // narrower towards the top
    return {p.radius * widening * 0.85, p.z};
}

Picture checker(int32_t width, int32_t height) {
    Picture picture{width, height, {}};
    picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            int32_t squareRow = row * 8 / height;
            int32_t squareColumn = column * 8 / width;
            if (squareRow == 0 && squareColumn == 0) {
                picture.pixels.push_back(0x000000FFu);  // red: marks the top-left corner
            } else {
                bool light = (squareRow + squareColumn) % 2 == 0;
                picture.pixels.push_back(light ? 0x00E0F0FFu : 0x00803020u);
            }
        }
    }
    return picture;
}

}  // namespace

uint32_t encodePosition(double x, double y, double z) {
    return channel(x) | (channel(y) << 8) | (channel(z) << 16);
}

std::optional<Picture> makeShape(std::string_view shape, int32_t width, int32_t height) {
    if (width < 1 || height < 1) {
        return std::nullopt;
    }
    auto revolved = [&](Profile (*profile)(double)) {
        return fill(width, height,
                    [profile](double u, double v) { return revolve(u, profile(v)); });
    };
    if (shape == "sphere") {
        return revolved(sphere);
    }
    if (shape == "torus") {
        return fill(width, height, torus);
    }
    if (shape == "cone") {
        return revolved(cone);
    }
    if (shape == "mushroom") {
        return revolved(mushroom);
    }
    if (shape == "egg") {
        return revolved(egg);
    }
    if (shape == "checker") {
        return checker(width, height);
    }
    return std::nullopt;
}

}  // namespace kestrel::sculptgen
