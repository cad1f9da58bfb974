#pragma once
// The viewer's side of the link with the peer sculpt editor (DRAP): the
// panel's and the main frame's message endpoints, the heartbeat, the
// handshake, taking an item from the inbox, publishing the selection, the
// keep-on-top request and the double click's hand-over. Everything runs on
// the user-interface thread; the waits keep answering incoming messages, so
// every handler may be entered again while an earlier one waits.

#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/message_transport.h"
#include "shared/math3d.h"
#include "viewer/peer/peer_host.h"
#include "viewer/peer/peer_pause.h"
#include "viewer/peer/peer_section.h"

namespace kestrel {

// "DRAP Scale(x,y,z)" with each factor times 100, truncated toward zero.
std::string peerScaleText(const Vec3& scale);

class PeerLink {
public:
    // `transport`, `host` and `pause` must outlive the link.
    PeerLink(PeerSection section, MessageTransport& transport, PeerHost& host, PeerPause& pause)
        : section_(section), transport_(transport), host_(host), pause_(pause) {}
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    // Opens the panel's endpoint (class "Ctmc012View", takes kWmPeerData)
    // and the main frame's ("CKRVMainFrame", takes kWmPeerTopmost). False
    // with `error` set when either cannot be made; the link then only
    // sends.
    bool listen(std::string& error);
    // The descriptors an event loop watches to call the transport's
    // dispatchPending().
    std::vector<int> descriptors() const;

    WindowHandle panelWindow() const { return panelEndpoint_ ? panelEndpoint_->handle() : 0; }
    // DRAP's handle as last read from the handle slot; 0 until then.
    WindowHandle peerWindow() const { return peerWindow_; }

    // Timer 1010: the panel's handle into the handle slot.
    void heartbeat();

    // Asks `peerFrame` for its handle and polls the handle slot (200 x 30
    // ms). On success peerWindow() is that handle. Otherwise the failure
    // message, peerWindow() unchanged; a WM_PEER_CONNECT that is not
    // answered within the transport's limit fails at once.
    bool peerHandshake(WindowHandle peerFrame);

    // The panel's WM_PEER_DATA: takes the item in the inbox. An item whose
    // path has no terminator or whose scale is not finite or beyond
    // kMaxPeerScale is refused with a message, not acknowledged and changes
    // nothing else. Returns 0 (the peer does not use the result).
    int64_t onPeerData();

    // Writes `path`, lower-cased, into the selection slot, sends
    // WM_PEER_SELECT to peerWindow() and waits up to about 6 s for the peer
    // to clear the slot, the frame off the top level meanwhile when "To top
    // window" is checked. When the peer did not take it (or did not answer
    // the message) and its frame still exists: a new handshake.
    void sendSelectionToPeer(const std::string& path);

    // The selection handling's peer step: publishes the path of the
    // selected mesh's sculpt image when that came from the peer, the peer's
    // frame exists and no project is being loaded.
    void publishSelection(const Mesh& selected, bool loadingProject);

    // The main frame's WM_PEER_TOPMOST: on top when wParam is not 0. Returns 0.
    int64_t onPeerTopmost(const Message& message);

    // The 3D view's double click: the viewer off the top level, the peer's
    // window (when it runs) to the front.
    void handOverToPeer();

    // Step one of loading a project: a handshake when the peer's frame
    // exists, else peerWindow() becomes 0.
    void connectForProjectLoad();

private:
    // Publishes what was taken: the panel's handle, then the acknowledgement.
    void acknowledge(bool taken);
    void updateKnownItem(const SyncData& received);

    PeerSection section_;
    MessageTransport& transport_;
    PeerHost& host_;
    PeerPause& pause_;
    std::unique_ptr<MessageEndpoint> panelEndpoint_;
    std::unique_ptr<MessageEndpoint> frameEndpoint_;
    WindowHandle peerWindow_ = kNoHandle;
};

}  // namespace kestrel
