#pragma once
// What the peer link asks of the control panel and the main frame that it
// serves. The panel implements it; the link's handlers work through it, so
// they run without any window (tests drive them with a small host).

#include <cstdint>
#include <string>

#include "viewer/peer/peer_records.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/scene.h"

namespace kestrel {

class PeerHost {
public:
    virtual ~PeerHost() = default;

    virtual Scene& scene() = 0;
    // The panel's records of the peer's items (its "syncList").
    virtual PeerRecords& peerRecords() = 0;
    // The panel's selected mesh, or nullptr.
    virtual Mesh* selectedMesh() = 0;

    // The panel's addSculptFromFile with the list refreshed: a new Sculpt
    // mesh at the current level (a peer path takes its picture from the
    // matching record), then the list rebuilt so that it selects the new
    // mesh, whose selection handling calls PeerLink::publishSelection.
    // The mesh id, or -1.
    virtual int32_t addSculptFromFile(const std::string& path) = 0;

    // Text of the read-only "DRAP Scale" edit (1041).
    virtual void setPeerScaleText(const std::string& text) = 0;
    // The document update with hint 1.
    virtual void broadcastSceneChanged() = 0;

    // Whether the main window exists, and whether its "To top window" box
    // (1042) is checked.
    virtual bool hasMainWindow() = 0;
    virtual bool keepsOnTop() = 0;
    // The main frame's setTopMost: changes the stacking and sets 1042 to match.
    virtual void setTopMost(bool on) = 0;
    // Brings the peer program's main window to the front without leaving
    // it on top (the desktop's window of class "CDrapMainFrame").
    virtual void raisePeerWindow() = 0;
};

}  // namespace kestrel
