#pragma once
// The viewer's document: the one owner of the scene, the camera, the
// panel's state and the peer link's shared section and message transport,
// and the one place update hints go through. Free of Qt, so that a test
// drives it without a display.

#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/posix_shared_section.h"
#include "platform/ipc/unix_message_transport.h"
#include "viewer/panel/panel_model.h"
#include "viewer/peer/peer_link.h"
#include "viewer/peer/peer_pause.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/update_broadcast.h"
#include "viewer/shell/peer_channels.h"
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

    // The interactive viewer's link with the peer editor, served by `host`
    // (the panel). A section that cannot be made leaves the link without
    // one; a message directory that is refused, or endpoints that cannot be
    // opened, leave no link at all. Each such problem is added to
    // `problems`. Returns the link, or nullptr.
    PeerLink* openPeerLink(const PeerChannelNames& names, PeerHost& host,
                           std::vector<std::string>& problems) {
        std::string error;
        section_ = PosixSharedSection::create(names.sectionName, error);
        if (!section_) {
            problems.push_back(error);
        }
        transport_ = UnixMessageTransport::open(names.messageDirectory, error);
        if (!transport_) {
            problems.push_back(error);
            return nullptr;
        }
        pause_ = std::make_unique<ServingPause>(*transport_);
        link_ = std::make_unique<PeerLink>(PeerSection(section_.get()), *transport_, host, *pause_);
        if (!link_->listen(error)) {
            problems.push_back(error);
            link_.reset();
        }
        return link_.get();
    }
    // Ends the link before its host goes; the section stays until the document goes.
    void closePeerLink() { link_.reset(); }

    PeerLink* peerLink() { return link_.get(); }
    MessageTransport* messageTransport() { return transport_.get(); }

private:
    // Declared first, so that it goes last: everything else points into it.
    Scene scene_;
    Camera camera_;
    PanelModel panel_{scene_};
    UpdateBroadcast views_;
    // The link uses the section, the transport and the pause: it goes first.
    std::unique_ptr<PosixSharedSection> section_;
    std::unique_ptr<UnixMessageTransport> transport_;
    std::unique_ptr<ServingPause> pause_;
    std::unique_ptr<PeerLink> link_;
};

}  // namespace kestrel
