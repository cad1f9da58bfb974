/*
 * Maps stitching types to and from lower-case names and "TYPE[,flag...]" text, and turns grid
 * indices into map pixels. gridRow and gridColumn scale an index by side / (n - 1) and then fold
 * the index that lands exactly on the side back onto the map, as each type requires. gridSample
 * joins the two halves and sends a sphere's pole rows to a single middle column.
 */
#include "viewer/scene/stitching.h"

#include <array>

namespace kestrel {
namespace {

constexpr std::array<std::string_view, 4> kTypeNames = {"sphere", "torus", "cylinder", "plane"};

}  // namespace

std::string_view stitchTypeName(StitchType type) {
    // The enum value indexes kTypeNames directly, so the enumerators must stay 0 to 3 in the
    // array's order.
    return kTypeNames[static_cast<size_t>(type)];
}

std::optional<StitchType> stitchTypeFromName(std::string_view name) {
    for (size_t k = 0; k < kTypeNames.size(); ++k) {
        if (kTypeNames[k] == name) {
            return static_cast<StitchType>(k);
        }
    }
    return std::nullopt;
}

std::string stitchOptionsText(const StitchOptions& options) {
    std::string text(stitchTypeName(options.type));
    if (options.mirror) {
        text += ",mirror";
    }
    if (options.invert) {
        text += ",invert";
    }
    return text;
}

std::optional<StitchOptions> parseStitchOptions(std::string_view text) {
    const size_t comma = text.find(',');
    const auto type = stitchTypeFromName(text.substr(0, comma));
    if (!type) {
        return std::nullopt;
    }
    StitchOptions options;
    options.type = *type;
    // "sphere" alone sets no flags, while "sphere," yields one empty flag, which matches neither
    // name and fails.
    std::string_view rest = comma == std::string_view::npos ? "" : text.substr(comma + 1);
    bool more = comma != std::string_view::npos;
    while (more) {
        const size_t next = rest.find(',');
        const std::string_view flag = rest.substr(0, next);
        bool* target = flag == "mirror"   ? &options.mirror
                       : flag == "invert" ? &options.invert
                                          : nullptr;
        // An unknown flag, or a repeated one such as "plane,mirror,mirror", rejects the whole
        // text.
        if (!target || *target) {
            return std::nullopt;
        }
        *target = true;
        more = next != std::string_view::npos;
        rest = more ? rest.substr(next + 1) : "";
    }
    return options;
}

GridRow gridRow(int64_t i, int64_t n, int64_t height, StitchType type) {
    // Integer scaling needs n >= 2. With n 33 and height 64, i = 16 gives row 32 and i = 32 gives
    // 64, one past the map, which is folded below.
    const int64_t row = (i * height) / (n - 1);
    const bool pole = type == StitchType::Sphere && (row == 0 || row == height);
    if (row == height) {
        return {type == StitchType::Torus ? 0 : height - 1, pole};
    }
    return {row, pole};
}

namespace {

int64_t closeColumn(int64_t column, int64_t width, StitchType type) {
    if (column == width) {
        // With width 64 and n 33, j = 32 gives column 64, which wraps to 0 for closed types and
        // becomes 63 for plane.
        return type == StitchType::Plane ? width - 1 : 0;
    }
    return column;
}

}  // namespace

int64_t gridColumn(int64_t j, int64_t n, int64_t width, StitchType type) {
    return closeColumn((j * width) / (n - 1), width, type);
}

int64_t gridPoleColumn(int64_t width, StitchType type) {
    // The middle column is width / 2, so 32 for a width of 64 and 0 for a width of 1.
    return closeColumn(width / 2, width, type);
}

GridSample gridSample(int64_t i, int64_t j, int64_t n, int64_t width, int64_t height,
                      StitchType type) {
    const GridRow at = gridRow(i, n, height, type);
    return {at.pole ? gridPoleColumn(width, type) : gridColumn(j, n, width, type), at.row};
}

}  // namespace kestrel
