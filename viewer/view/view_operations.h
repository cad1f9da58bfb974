#pragma once
// The camera steps the control panel's Display buttons and the mouse wheel
// make: quarter turns that accumulate after the current orientation, the
// front view, pan steps of 0.2 and the zoom. GUI-free; the 3D view applies
// them and repaints.

#include <cstdint>

#include "viewer/view/camera.h"

namespace kestrel {

// Control ids of the Display buttons, as the panel reports its clicks.
inline constexpr int32_t kDisplayX90 = 1029;
inline constexpr int32_t kDisplayY90 = 1030;
inline constexpr int32_t kDisplayZ90 = 1031;
inline constexpr int32_t kDisplayFront = 1032;
inline constexpr int32_t kDisplayUp = 1043;
inline constexpr int32_t kDisplayDown = 1044;
inline constexpr int32_t kDisplayLeft = 1045;
inline constexpr int32_t kDisplayRight = 1046;

// A quarter turn in single precision, as the buttons use it.
inline constexpr float kQuarterTurn = 1.5707964f;
// What one Up/Down/Left/Right press adds to or takes from the pan.
inline constexpr float kPanStep = 0.2f;

// The wheel keeps the eye between these distances.
inline constexpr float kMinDistance = 1.0f;
inline constexpr float kMaxDistance = 100.0f;
// Distance per wheel unit; one notch (120) is 0.24.
inline constexpr float kDistancePerWheelUnit = 0.002f;

// Turns the camera by a step (radians) after its committed orientation and
// commits the result: baseOrientation = orientation = base then the step.
void rotateView(Camera& camera, float yaw, float pitch, float roll);

// Sets both orientations outright; distance and pan stay.
void setViewOrientation(Camera& camera, float yaw, float pitch, float roll);

// The wheel: a positive delta (turned away from the user) brings the eye
// closer. The distance stays within kMinDistance..kMaxDistance.
void zoomByWheel(Camera& camera, int32_t wheelDelta);

// Applies the Display button with that control id. False, camera unchanged,
// for any other id.
bool applyDisplayButton(Camera& camera, int32_t controlId);

}  // namespace kestrel
