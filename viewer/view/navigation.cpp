/*
 * Turns left-button events into camera turns, mesh selection and marker moves, and keeps the press
 * point, the hover pick and the selected mesh's move at the press between calls. Idle moves decode
 * the pick word into hoverMeshIndex_ and hoverTriangle_. A press fixes the kind of drag from that
 * hover, because moves during a drag do not pick again. Moves then preview the turn or the marker
 * move from the press point, and release commits it and clears hover. Each event recomputes from
 * values taken at the press, so only the latest cursor point counts.
 */
#include "viewer/view/navigation.h"

#include <cmath>

#include "viewer/scene/mesh.h"
#include "viewer/scene/scene.h"

namespace kestrel {

// Every other mesh has its bit cleared, so at most one entry stays selected; an index past the
// list's end clears them all.
void selectOnly(Scene& scene, int32_t index) {
    if (index < 0) {
        return;
    }
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        Mesh& mesh = *scene.meshAt(i);
        mesh.selectFlags =
            i == index ? (mesh.selectFlags | kSelectedBit) : (mesh.selectFlags & ~kSelectedBit);
    }
}

Mesh* selectedSculptMesh(const Scene& scene) {
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        Mesh* mesh = scene.meshAt(i);
        if (mesh->kind == MeshKind::Sculpt && mesh->isSelected()) {
            return mesh;
        }
    }
    return nullptr;
}

namespace {

// Both the turn and the marker move divide by width and height, so each caller checks this first.
bool hasArea(ClientSize client) {
    return client.width > 0 && client.height > 0;
}

}  // namespace

void Navigation::clearHover() {
    hoverMeshIndex_ = -1;
    hoverTriangle_ = -1;
}

// Always starts from baseOrientation, which only release updates, so each move replaces the
// previous move's turn instead of adding to it.
Quaternion Navigation::turnedOrientation(int32_t dx, int32_t dy, ClientSize client) const {
    // A drag over the whole height pitches by one radian; across the whole
    // width it rolls by one radian.
    const float pitch = static_cast<float>(dy) / static_cast<float>(client.height);
    const float roll = -static_cast<float>(dx) / static_cast<float>(client.width);
    return quaternionCompose(camera_.baseOrientation, quaternionFromYawPitchRoll(0, pitch, roll));
}

bool Navigation::mouseMove(ClientPoint point, ClientSize client, const PickFunction& pickAt) {
    cursorPoint_ = point;
    const int32_t dx = pressPoint_.x - point.x;
    const int32_t dy = pressPoint_.y - point.y;
    if (!dragging_) {
        clearHover();
        // Example: word 0x030201 gives mesh byte 0x01, list index 0, and triangle 0x03 * 256 +
        // 0x02 = 770. With no pick function, or a zero word, hover stays cleared.
        const uint32_t word = pickAt ? pickAt(point.x, point.y) : 0;
        if (word != 0) {
            hoverMeshIndex_ = static_cast<int32_t>(word & 0xFFu);
            hoverTriangle_ =
                static_cast<int32_t>(((word >> 16) & 0xFFu) * 256 + ((word >> 8) & 0xFFu));
        }
        return false;
    }
    if (!hasArea(client)) {
        return false;
    }
    // Hover is not re-picked during a drag, so this still holds what was under the press; -1 or 0
    // means a background turn.
    if (hoverMeshIndex_ < 1) {
        camera_.orientation = turnedOrientation(dx, dy, client);
        return true;
    }
    const Mesh* entry = scene_.meshAt(hoverMeshIndex_ - 1);
    Mesh* selected = selectedSculptMesh(scene_);
    // A drag that began on a sculpt mesh arrives here and changes nothing until the release.
    if (entry == nullptr || entry->kind != MeshKind::AxisMarker || selected == nullptr) {
        return false;
    }
    moveByMarker(*entry, *selected, dx, dy, client);
    return true;
}

void Navigation::focusTakenOnMove(ClientPoint point) {
    cursorPoint_ = point;
    clearHover();
}

Navigation::PressResult Navigation::press(ClientPoint point) {
    pressPoint_ = point;
    PressResult result;
    if (hoverMeshIndex_ > 0) {
        const Mesh* entry = scene_.meshAt(hoverMeshIndex_ - 1);
        // The base every marker move adds to; with no selected sculpt mesh it keeps its earlier
        // value.
        if (const Mesh* selected = selectedSculptMesh(scene_)) {
            dragStartMove_ = selected->move;
        }
        // Pressing an entry that is neither sculpt nor marker starts no drag.
        if (entry == nullptr ||
            (entry->kind != MeshKind::Sculpt && entry->kind != MeshKind::AxisMarker)) {
            return result;
        }
        // A press during a drag does not ask for the grab a second time.
        if (!dragging_) {
            dragging_ = true;
            result.takeGrab = true;
        }
        if (entry->kind == MeshKind::Sculpt) {
            selectOnly(scene_, hoverMeshIndex_ - 1);
            result.selectionChanged = true;
        }
        return result;
    }
    if (!dragging_) {
        dragging_ = true;
        result.takeGrab = true;
    }
    return result;
}

Navigation::ReleaseResult Navigation::release(ClientPoint point, ClientSize client) {
    releasePoint_ = point;
    const int32_t dx = pressPoint_.x - point.x;
    const int32_t dy = pressPoint_.y - point.y;
    ReleaseResult result;
    if (hoverMeshIndex_ < 1 && dragging_) {
        // Without an area the last move's orientation is the one committed.
        const Quaternion committed =
            hasArea(client) ? turnedOrientation(dx, dy, client) : camera_.orientation;
        camera_.orientation = committed;
        camera_.baseOrientation = committed;
    }
    // Only a press on a sculpt mesh reports a click; a marker drag applies its final move from the
    // release point.
    if (hoverMeshIndex_ >= 1 && dragging_) {
        if (const Mesh* entry = scene_.meshAt(hoverMeshIndex_ - 1)) {
            if (entry->kind == MeshKind::Sculpt) {
                result.meshClicked = true;
            } else if (entry->kind == MeshKind::AxisMarker) {
                if (Mesh* selected = selectedSculptMesh(scene_)) {
                    moveByMarker(*entry, *selected, dx, dy, client);
                }
            }
        }
    }
    // A release without a drag returns an empty result.
    if (dragging_) {
        dragging_ = false;
        result.releaseGrab = true;
        clearHover();
    }
    return result;
}

void Navigation::moveByMarker(const Mesh& marker, Mesh& selected, int32_t dx, int32_t dy,
                              ClientSize client) {
    // The marker's index array holds three arrows of equal size, one after
    // the other; the pressed triangle's number tells which.
    const int32_t trianglesPerArrow = marker.indexCount() / 9;
    if (trianglesPerArrow <= 0 || !hasArea(client)) {
        return;
    }
    const float fx = static_cast<float>(dx) / static_cast<float>(client.width);
    const float fy = static_cast<float>(dy) / static_cast<float>(client.height);
    // Farther away a pixel covers more of the scene, so the move grows with the distance.
    const float k = 3.0f / camera_.distance;
    const Vec3 start = dragStartMove_;
    switch (hoverTriangle_ / trianglesPerArrow) {
        case 0:  // along x: the cursor going left raises x
            selected.move = {start.x + 2 * fx / k, start.y, start.z};
            break;
        case 1: {  // along y, by the drag's length: down and to the left lowers y
            float r = 2 * std::sqrt(fx * fx + fy * fy) / k;
            // Every other direction, including straight up or to the right, raises y.
            if (dx >= 0 && dy < 0) {
                r = -r;
            }
            selected.move = {start.x, start.y + r, start.z};
            break;
        }
        case 2:  // along z: the cursor going up raises z
            selected.move = {start.x, start.y, start.z + 2 * fy / k};
            break;
        default:
            break;
    }
}

}  // namespace kestrel
