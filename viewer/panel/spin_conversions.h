#pragma once
// The panel's nine spin fields and the mesh values they stand for: Move and
// Scale in hundredths (-30000..30000), Rotate in whole degrees (0..359).
// Selecting a mesh sends its values through the spins and back, so a
// selected mesh keeps only what the spins can show.

#include <array>
#include <cstdint>

#include "viewer/scene/mesh.h"

namespace kestrel {

inline constexpr int32_t kHundredthsSpinMin = -30000;
inline constexpr int32_t kHundredthsSpinMax = 30000;
inline constexpr int32_t kRotateSpinMin = 0;
inline constexpr int32_t kRotateSpinMax = 359;

// x, y, z of Move, Rotate and Scale.
struct SpinPositions {
    std::array<int32_t, 3> move{};
    std::array<int32_t, 3> rotate{};
    std::array<int32_t, 3> scale{};
    friend bool operator==(const SpinPositions&, const SpinPositions&) = default;
};

// v * 100 moved 0.005 away from zero (absorbing float error), truncated, and
// clamped to the spin range; NaN gives 0.
int32_t hundredthsSpinPosition(float value);
// The angle's whole degrees in 0..359: floor(r + 360) modulo 360, which for
// r > -360 is the truncation of r + 360; non-finite angles give 0.
int32_t rotateSpinPosition(float degrees);

// position * 0.01 with the single-precision factor.
float hundredthsSpinValue(int32_t position);
float rotateSpinValue(int32_t position);

SpinPositions spinPositionsFromMesh(const Mesh& mesh);
// Writes all nine values back into the mesh.
void applySpinPositions(const SpinPositions& positions, Mesh& mesh);

// The nine spin fields in the panel's order: Move X, Y, Z, Rotate X, Y, Z,
// Scale X, Y, Z.
inline constexpr int kSpinFieldCount = 9;

struct SpinRange {
    int32_t min;
    int32_t max;
};
// The range of a field (0..8).
SpinRange spinRange(int field);
// The field's position in `positions`.
int32_t spinPositionAt(const SpinPositions& positions, int field);

// A spin position as a signed 16-bit value: a raw position above 32768
// stands for the raw value minus 65536.
int32_t signedSpinPosition(int32_t raw);

// What the panel does when one field's text changes: stores that field's
// value (Move and Scale: the signed position * 0.01; Rotate: the position in
// degrees) into its one component of the mesh; the other eight stay.
void applySpinComponent(Mesh& mesh, int field, int32_t position);

// The round trip a newly selected mesh goes through: its move and scale are
// truncated to hundredths, its rotation to whole degrees in 0..359.
void applyMeshToSpins(Mesh& mesh);

}  // namespace kestrel
