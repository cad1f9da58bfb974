#include "viewer/scene/update_broadcast.h"

#include <algorithm>

namespace kestrel {

void UpdateBroadcast::addView(DocumentView& view) {
    if (!hasView(view)) {
        views_.push_back(&view);
    }
}

void UpdateBroadcast::removeView(DocumentView& view) {
    views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
}

bool UpdateBroadcast::hasView(const DocumentView& view) const {
    return std::find(views_.begin(), views_.end(), &view) != views_.end();
}

void UpdateBroadcast::updateAllViews(DocumentView* sender, int hint) {
    // A copy, since a handler may add or remove views while we go.
    const std::vector<DocumentView*> views = views_;
    for (DocumentView* view : views) {
        if (view != sender && hasView(*view)) {
            view->documentUpdated(hint);
        }
    }
}

}  // namespace kestrel
