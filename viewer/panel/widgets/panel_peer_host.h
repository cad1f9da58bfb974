#pragma once
// The panel's side of the peer link: what PeerLink asks of the panel (the
// scene, the peer's records, adding an item, the "DRAP Scale" field, "To
// top window") answered through the panel's widgets and model, and what it
// asks of the main frame forwarded to the frame's own operations.

#include <functional>

#include "viewer/panel/panel_model.h"
#include "viewer/peer/peer_host.h"
#include "viewer/scene/update_broadcast.h"

namespace kestrel {

class Ctmc012View;

// The main frame's operations the link uses; empty when there is no frame.
struct PeerFrameOperations {
    std::function<void(bool)> setTopMost;
    std::function<void()> raisePeerWindow;
};

class PanelPeerHost final : public PeerHost {
public:
    PanelPeerHost(Ctmc012View& panel, PanelModel& model, UpdateBroadcast& views,
                  PeerFrameOperations frame)
        : panel_(panel), model_(model), views_(views), frame_(std::move(frame)) {}

    Scene& scene() override { return model_.scene(); }
    PeerRecords& peerRecords() override { return model_.peerRecords(); }
    Mesh* selectedMesh() override { return model_.imageList().selectedMesh(); }
    int32_t addSculptFromFile(const std::string& path) override;
    void setPeerScaleText(const std::string& text) override;
    void broadcastSceneChanged() override;
    bool hasMainWindow() override { return static_cast<bool>(frame_.setTopMost); }
    bool keepsOnTop() override;
    void setTopMost(bool on) override;
    void raisePeerWindow() override;

private:
    Ctmc012View& panel_;
    PanelModel& model_;
    UpdateBroadcast& views_;
    PeerFrameOperations frame_;
};

}  // namespace kestrel
