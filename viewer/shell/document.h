#pragma once
// The viewer's document: the one owner of the scene, the camera and the
// panel's state (and, with the peer link, its shared section and
// endpoints), and the one place update hints go through. Free of Qt, so
// that a test drives it without a display.

#include "viewer/panel/panel_model.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/update_broadcast.h"
#include "viewer/view/camera.h"

namespace kestrel {

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Scene& scene() { return scene_; }
    Camera& camera() { return camera_; }
    PanelModel& panel() { return panel_; }
    UpdateBroadcast& views() { return views_; }

    // Every registered view but `sender` gets `hint` (kHintSceneChanged,
    // kHintSelectionChanged, or another value for a plain redraw).
    void updateAllViews(DocumentView* sender, int hint) { views_.updateAllViews(sender, hint); }

private:
    // Declared first, so that it goes last: everything else points into it.
    Scene scene_;
    Camera camera_;
    PanelModel panel_{scene_};
    UpdateBroadcast views_;
};

}  // namespace kestrel
