/*
 * Carries out the camera steps that the panel buttons and the wheel ask for. Turns compose a step
 * after the committed orientation, and the front view replaces the orientation outright. The zoom
 * moves the eye distance within fixed limits, and applyDisplayButton sends each known control id
 * to one of these or to a pan step.
 */
#include "viewer/view/view_operations.h"

#include <algorithm>

namespace kestrel {

void rotateView(Camera& camera, float yaw, float pitch, float roll) {
    const Quaternion turned =
        quaternionCompose(camera.baseOrientation, quaternionFromYawPitchRoll(yaw, pitch, roll));
    // Writing both keeps them equal, so the next rotateView starts from this result.
    camera.baseOrientation = turned;
    camera.orientation = turned;
}

void setViewOrientation(Camera& camera, float yaw, float pitch, float roll) {
    const Quaternion set = quaternionFromYawPitchRoll(yaw, pitch, roll);
    camera.baseOrientation = set;
    camera.orientation = set;
}

void zoomByWheel(Camera& camera, int32_t wheelDelta) {
    // Example: one notch (120) at distance 5 gives 4.76, but at distance 1.1 it gives 0.86, which
    // the clamp raises to 1.
    const float distance = camera.distance - static_cast<float>(wheelDelta) * kDistancePerWheelUnit;
    camera.distance = std::clamp(distance, kMinDistance, kMaxDistance);
}

bool applyDisplayButton(Camera& camera, int32_t controlId) {
    switch (controlId) {
        case kDisplayX90:
            rotateView(camera, 0, kQuarterTurn, 0);
            return true;
        case kDisplayY90:
            rotateView(camera, kQuarterTurn, 0, 0);
            return true;
        case kDisplayZ90:
            rotateView(camera, 0, 0, kQuarterTurn);
            return true;
        case kDisplayFront:
            setViewOrientation(camera, 0, 0, 0);
            return true;
        case kDisplayUp:
            // Up and Down change pan.z because the view has +Z up.
            camera.pan.z += kPanStep;
            return true;
        case kDisplayDown:
            camera.pan.z -= kPanStep;
            return true;
        case kDisplayLeft:
            camera.pan.x += kPanStep;
            return true;
        case kDisplayRight:
            camera.pan.x -= kPanStep;
            return true;
        default:
            return false;
    }
}

}  // namespace kestrel
