#pragma once
// What the peer link's tests put in the panel's place: a PeerHost over the
// real GUI-free panel (scene, image list, peer records), which records what
// the link asks of the panel and the main frame, and a pause that lets no
// time pass but counts the waits.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "viewer/panel/panel_model.h"
#include "viewer/peer/peer_host.h"
#include "viewer/peer/peer_link.h"
#include "viewer/peer/peer_pause.h"

namespace kestrel::test {

class PanelPeerHost : public PeerHost {
public:
    PanelPeerHost() { model.createAxisMarker(); }

    Scene scene_;
    PanelModel model{scene_};
    PeerLink* link = nullptr;  // the selection handling's peer step, when set
    std::vector<std::string> scaleTexts;
    int broadcasts = 0;
    bool mainWindow = true;
    bool onTop = false;
    std::vector<bool> topMostCalls;
    int raised = 0;

    Scene& scene() override { return scene_; }
    PeerRecords& peerRecords() override { return model.peerRecords(); }
    Mesh* selectedMesh() override { return model.imageList().selectedMesh(); }
    int32_t addSculptFromFile(const std::string& path) override {
        const int32_t id = model.addSculptFromFile(path);
        if (id >= 0) {
            // As the panel's list: rebuilt, the new last row selected.
            model.imageList().rebuildImageList();
            Mesh* selected = selectedMesh();
            if (link != nullptr && selected != nullptr) {
                link->publishSelection(*selected, model.loadingProject());
            }
        }
        return id;
    }
    void setPeerScaleText(const std::string& text) override { scaleTexts.push_back(text); }
    void broadcastSceneChanged() override { ++broadcasts; }
    bool hasMainWindow() override { return mainWindow; }
    bool keepsOnTop() override { return onTop; }
    void setTopMost(bool on) override {
        onTop = on;
        topMostCalls.push_back(on);
    }
    void raisePeerWindow() override { ++raised; }

    // The Sculpt meshes, in list order.
    std::vector<Mesh*> sculptMeshes() const {
        std::vector<Mesh*> meshes;
        for (int32_t i = 0; i < scene_.meshCount(); ++i) {
            if (scene_.meshAt(i)->kind == MeshKind::Sculpt) {
                meshes.push_back(scene_.meshAt(i));
            }
        }
        return meshes;
    }
};

// Lets no time pass; `onPause` (may be empty) runs at each wait, e.g. to
// play the peer or to handle waiting messages.
class CountingPause : public PeerPause {
public:
    int pauses = 0;
    std::chrono::milliseconds total{0};
    std::function<void(int)> onPause;

    void pause(std::chrono::milliseconds duration) override {
        ++pauses;
        total += duration;
        if (onPause) {
            onPause(pauses);
        }
    }
};

}  // namespace kestrel::test
