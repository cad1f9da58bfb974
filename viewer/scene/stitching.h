#pragma once
// How a sculpt map's grid is closed into a surface. Sphere is the classic
// conversion; the other types serve maps made for other shapes. Mirror and
// invert reverse the winding so that the outside stays the lit side.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

enum class StitchType : uint8_t { Sphere = 0, Torus = 1, Cylinder = 2, Plane = 3 };

struct StitchOptions {
    StitchType type = StitchType::Sphere;
    bool mirror = false;  // x negated
    bool invert = false;  // surface turned inside out

    bool isDefault() const { return type == StitchType::Sphere && !mirror && !invert; }
    bool operator==(const StitchOptions&) const = default;
};

// "sphere", "torus", "cylinder", "plane".
std::string_view stitchTypeName(StitchType type);
std::optional<StitchType> stitchTypeFromName(std::string_view name);

// "TYPE[,mirror][,invert]" both ways; parsing accepts the flags in any order,
// each once, names in lower case only.
std::string stitchOptionsText(const StitchOptions& options);
std::optional<StitchOptions> parseStitchOptions(std::string_view text);

// The map pixel (column, row counted from the map's bottom) that grid row i,
// column j of an n x n grid samples on a width x height map. The sphere's
// first and last grid rows gather at the middle column of the bottom and top
// rows (the poles); the column that falls on the width wraps to 0 (sphere,
// torus, cylinder) or clamps to the last column (plane); the row that falls
// on the height wraps to 0 (torus) or clamps to the last row (the others).
struct GridSample {
    int64_t column = 0;
    int64_t row = 0;
};
GridSample gridSample(int64_t i, int64_t j, int64_t n, int64_t width, int64_t height,
                      StitchType type);

// gridSample in halves, for callers that sample whole rows: the row half
// depends on grid row i alone, the column half on grid column j alone, and
// a row that gathers at a pole samples gridPoleColumn in every column.
struct GridRow {
    int64_t row = 0;
    bool pole = false;
};
GridRow gridRow(int64_t i, int64_t n, int64_t height, StitchType type);
int64_t gridColumn(int64_t j, int64_t n, int64_t width, StitchType type);
int64_t gridPoleColumn(int64_t width, StitchType type);

}  // namespace kestrel
