/*
 * Converts a mesh's move, rotate and scale to the integer positions of the panel's nine spin
 * fields, and converts those positions back. spinPositionsFromMesh followed by applySpinPositions
 * is the round trip that applyMeshToSpins runs. applySpinComponent writes back a single field. The
 * field index 0..8 picks the group by range (below 3, below 6, the rest) and the component by
 * field % 3.
 */
#include "viewer/panel/spin_conversions.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

int32_t hundredthsSpinPosition(float value) {
    const float hundredths = value * 100;
    if (std::isnan(hundredths)) {
        return 0;
    }
    // Example: a product of 122.9999 becomes 123.0049 and truncates to 123; -122.9999 becomes
    // -123.0049 and truncates to -123. A value of 400 gives 40000, which the clamp cuts to 30000.
    const double nudged = hundredths >= 0 ? hundredths + 0.005 : hundredths - 0.005;
    // Clamp before converting: out-of-range floats have no int value, and
    // the spin would not hold them anyway.
    const double clamped =
        std::clamp(std::trunc(nudged), double{kHundredthsSpinMin}, double{kHundredthsSpinMax});
    return static_cast<int32_t>(clamped);
}

int32_t rotateSpinPosition(float degrees) {
    // Examples: -30.5 shifts to 329.5, floors to 329 and gives 329. -400 shifts to -40 and fmod
    // leaves -40, which the next step turns into 320. 720.7 shifts to 1080.7, floors to 1080 and
    // gives 0.
    const float shifted = degrees + 360;
    if (!std::isfinite(shifted)) {
        return 0;
    }
    // floor, not truncation, so that angles at or below -360 land on the
    // same whole degree as their equivalent above -360.
    double wrapped = std::fmod(std::floor(double{shifted}), 360.0);
    // fmod keeps the dividend's sign, so a negative remainder is moved into 0..359 here.
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    return static_cast<int32_t>(wrapped);
}

float hundredthsSpinValue(int32_t position) {
    return static_cast<float>(position) * 0.01f;
}

float rotateSpinValue(int32_t position) {
    return static_cast<float>(position);
}

SpinPositions spinPositionsFromMesh(const Mesh& mesh) {
    return {{hundredthsSpinPosition(mesh.move.x), hundredthsSpinPosition(mesh.move.y),
             hundredthsSpinPosition(mesh.move.z)},
            {rotateSpinPosition(mesh.rotate.x), rotateSpinPosition(mesh.rotate.y),
             rotateSpinPosition(mesh.rotate.z)},
            {hundredthsSpinPosition(mesh.scale.x), hundredthsSpinPosition(mesh.scale.y),
             hundredthsSpinPosition(mesh.scale.z)}};
}

void applySpinPositions(const SpinPositions& positions, Mesh& mesh) {
    mesh.move = {hundredthsSpinValue(positions.move[0]), hundredthsSpinValue(positions.move[1]),
                 hundredthsSpinValue(positions.move[2])};
    mesh.rotate = {rotateSpinValue(positions.rotate[0]), rotateSpinValue(positions.rotate[1]),
                   rotateSpinValue(positions.rotate[2])};
    mesh.scale = {hundredthsSpinValue(positions.scale[0]), hundredthsSpinValue(positions.scale[1]),
                  hundredthsSpinValue(positions.scale[2])};
}

SpinRange spinRange(int field) {
    // Only fields 3..5 get the rotate range; every other value, including one outside 0..8, gets
    // the hundredths range.
    const bool rotate = field >= 3 && field < 6;
    return rotate ? SpinRange{kRotateSpinMin, kRotateSpinMax}
                  : SpinRange{kHundredthsSpinMin, kHundredthsSpinMax};
}

int32_t spinPositionAt(const SpinPositions& positions, int field) {
    // The field is not checked here; callers pass 0..8.
    const auto& group = field < 3 ? positions.move : field < 6 ? positions.rotate : positions.scale;
    return group[static_cast<size_t>(field % 3)];
}

int32_t signedSpinPosition(int32_t raw) {
    // Example: 65436 gives -100. 32768 itself is returned unchanged.
    return raw > 32768 ? raw - 65536 : raw;
}

void applySpinComponent(Mesh& mesh, int field, int32_t position) {
    if (field < 0 || field >= kSpinFieldCount) {
        return;
    }
    Vec3& vector = field < 3 ? mesh.move : field < 6 ? mesh.rotate : mesh.scale;
    // Only Move and Scale positions pass through signedSpinPosition. Example: field 7 (Scale Y) at
    // 65486 gives -50, stored as -50 * 0.01f. Rotate positions are stored as they come.
    const float value = field >= 3 && field < 6 ? rotateSpinValue(position)
                                                : hundredthsSpinValue(signedSpinPosition(position));
    float* components[3] = {&vector.x, &vector.y, &vector.z};
    *components[field % 3] = value;
}

void applyMeshToSpins(Mesh& mesh) {
    // After this call, each value equals what the spins would display.
    applySpinPositions(spinPositionsFromMesh(mesh), mesh);
}

}  // namespace kestrel
