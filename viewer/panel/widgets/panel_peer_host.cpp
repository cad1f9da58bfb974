/*
 * Answers the peer link's requests through the panel's widgets, the model and the frame's optional
 * operations. Widgets are looked up by control id, and a missing widget or one of another type is
 * skipped.
 */
#include "viewer/panel/widgets/panel_peer_host.h"

#include <QCheckBox>
#include <QLineEdit>

#include "viewer/panel/panel_layout.h"
#include "viewer/panel/widgets/ctmc012_view.h"

namespace kestrel {

int32_t PanelPeerHost::addSculptFromFile(const std::string& path) {
    const int32_t meshId = model_.addSculptFromFile(path);
    // A negative id means the model added nothing, so the list is left as it was.
    if (meshId >= 0) {
        // Selects the new mesh, whose selection handling publishes it to the peer.
        panel_.rebuildImageList();
    }
    return meshId;
}

void PanelPeerHost::setPeerScaleText(const std::string& text) {
    if (auto* field = qobject_cast<QLineEdit*>(panel_.control(panel_id::kPeerScale))) {
        field->setText(QString::fromStdString(text));
    }
}

void PanelPeerHost::broadcastSceneChanged() {
    views_.updateAllViews(&panel_, kHintSceneChanged);
}

bool PanelPeerHost::keepsOnTop() {
    const auto* box = qobject_cast<QCheckBox*>(panel_.control(panel_id::kTopWindow));
    return box != nullptr && box->isChecked();
}

void PanelPeerHost::setTopMost(bool on) {
    // Without a frame operation, only the panel's box is set to match.
    if (frame_.setTopMost) {
        frame_.setTopMost(on);
    } else {
        panel_.setTopMostChecked(on);
    }
}

void PanelPeerHost::raisePeerWindow() {
    if (frame_.raisePeerWindow) {
        frame_.raisePeerWindow();
    }
}

}  // namespace kestrel
