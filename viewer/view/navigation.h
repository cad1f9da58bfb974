#pragma once
// What the left button and the cursor do in the 3D view, without the
// window: hover picking from the identification colour under the cursor,
// clicking a sculpt mesh to select it, dragging the background to turn the
// camera, and dragging an arrow of the axis marker to move the selected mesh
// along one axis. The view feeds it the mouse in client points (device
// pixels from the top left) with the client size, and does what the results
// ask: take or release the mouse grab, broadcast the selection, repaint.
//
// Zero sizes: a drag move while the client width or height is 0 changes
// nothing (the turn and the marker move divide by them); a release then
// ends the drag keeping what the last move showed, so the committed
// orientation is the one on screen. A press and release at one point turns
// by the identity and moves the mesh back to where the press found it.

#include <cstdint>
#include <functional>

#include "shared/math3d.h"
#include "viewer/view/camera.h"

namespace kestrel {

class Mesh;
class Scene;

struct ClientPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct ClientSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Sets the selection bit of the mesh at list index `index` and clears it on
// every other entry (the axis marker's too). A negative index changes nothing.
void selectOnly(Scene& scene, int32_t index);

// The first Sculpt mesh in list order whose selection bit is set, or nullptr.
Mesh* selectedSculptMesh(const Scene& scene);

// The left-button state machine: idle (every move picks) -> pressed (what a
// move does is fixed by what was under the cursor at the press) -> idle at
// the release, which commits the turn or the move.
class Navigation {
public:
    // The identification colour at a client point (red bits 0-7: mesh-list
    // index + 1, green and blue: triangle number).
    using PickFunction = std::function<uint32_t(int32_t x, int32_t y)>;

    // scene and camera must outlive the navigation.
    Navigation(Scene& scene, Camera& camera) : scene_(scene), camera_(camera) {}

    struct PressResult {
        bool takeGrab = false;          // a drag started: the view takes the mouse grab
        bool selectionChanged = false;  // a sculpt mesh was pressed and is now the selected one
    };

    struct ReleaseResult {
        bool releaseGrab = false;  // the drag ended
        bool meshClicked = false;  // the drag was a click on a sculpt mesh: broadcast the selection
    };

    // A mouse move. Without a drag it picks at the point (hover); during a
    // background drag it turns the camera's drawn orientation; during a
    // marker drag it moves the selected sculpt mesh. True when the picture
    // changed and the view must repaint.
    bool mouseMove(ClientPoint point, ClientSize client, const PickFunction& pickAt);

    // A mouse move that only took the keyboard focus to the view from
    // another window of the program: nothing is picked and hover is cleared.
    void focusTakenOnMove(ClientPoint point);

    PressResult press(ClientPoint point);
    ReleaseResult release(ClientPoint point, ClientSize client);

    // The arrow under the press (the marker's triangle hoverTriangle) moves
    // `selected` along one axis from dragStartMove by the drag deltas dx, dy
    // (press minus current point): the first arrow along x, the second along
    // y by the drag's length, the third along z. Screen directions are those
    // of the default camera whatever the orientation; the move is
    // proportional to the camera distance (twice the drag fraction at
    // distance 3). A marker with fewer than nine indices moves nothing.
    void moveByMarker(const Mesh& marker, Mesh& selected, int32_t dx, int32_t dy,
                      ClientSize client);

    bool dragging() const { return dragging_; }
    ClientPoint pressPoint() const { return pressPoint_; }
    ClientPoint cursorPoint() const { return cursorPoint_; }
    ClientPoint releasePoint() const { return releasePoint_; }
    // Mesh-list index + 1 under the cursor (0 or -1: nothing) and the
    // triangle within that mesh (-1: nothing).
    int32_t hoverMeshIndex() const { return hoverMeshIndex_; }
    int32_t hoverTriangle() const { return hoverTriangle_; }
    // The selected sculpt mesh's move at the press.
    Vec3 dragStartMove() const { return dragStartMove_; }

private:
    void clearHover();
    // Background drag: base orientation, then pitch dy / H and roll -dx / W.
    Quaternion turnedOrientation(int32_t dx, int32_t dy, ClientSize client) const;

    Scene& scene_;
    Camera& camera_;
    bool dragging_ = false;
    ClientPoint pressPoint_;
    ClientPoint cursorPoint_;
    ClientPoint releasePoint_;
    int32_t hoverMeshIndex_ = -1;
    int32_t hoverTriangle_ = -1;
    Vec3 dragStartMove_;
};

}  // namespace kestrel
