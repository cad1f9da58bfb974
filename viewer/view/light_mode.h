#pragma once
// How the lit picture is lit. Classic: the one light at the origin, as
// always. Studio: a light at the eye, both sides of a surface lit, so that
// curvature reads as shading.

#include <optional>
#include <string>

namespace kestrel {

enum class LightMode { Classic, Studio };

// "classic" / "studio", as the command line and the settings spell them.
inline const char* lightModeName(LightMode mode) {
    return mode == LightMode::Studio ? "studio" : "classic";
}

inline std::optional<LightMode> lightModeFromName(const std::string& name) {
    if (name == "classic") {
        return LightMode::Classic;
    }
    if (name == "studio") {
        return LightMode::Studio;
    }
    return std::nullopt;
}

}  // namespace kestrel
