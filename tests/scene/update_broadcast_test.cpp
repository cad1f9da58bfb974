// The document's update hints: every view but the sender is told, in the
// order the views were added, also when a handler broadcasts again or
// removes a view.

#include "viewer/scene/update_broadcast.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using Log = std::vector<std::string>;

class LoggingView : public DocumentView {
public:
    LoggingView(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void documentUpdated(int hint) override {
        log_.push_back(name_ + ":" + std::to_string(hint));
        if (onUpdate) {
            onUpdate(hint);
        }
    }
    std::function<void(int)> onUpdate;

private:
    std::string name_;
    Log& log_;
};

TEST(UpdateBroadcast, EveryViewButTheSenderInTheOrderAdded) {
    Log log;
    LoggingView panel("panel", log), view3d("view", log), other("other", log);
    UpdateBroadcast views;
    views.addView(panel);
    views.addView(view3d);
    views.addView(other);
    views.addView(panel);  // once only

    views.updateAllViews(&panel, kHintSceneChanged);
    views.updateAllViews(nullptr, 7);
    EXPECT_EQ(log, (Log{"view:1", "other:1", "panel:7", "view:7", "other:7"}));

    log.clear();
    views.removeView(view3d);
    views.updateAllViews(&other, kHintSceneChanged);
    EXPECT_EQ(log, (Log{"panel:1"}));
}

TEST(UpdateBroadcast, AHandlerMayBroadcastAgainWithoutHearingItself) {
    Log log;
    UpdateBroadcast views;
    LoggingView panel("panel", log), view3d("view", log);
    // The panel answers a selection made in the 3D view by showing it and
    // telling the others that the scene changed.
    panel.onUpdate = [&](int hint) {
        if (hint == kHintSelectionChanged) {
            views.updateAllViews(&panel, kHintSceneChanged);
        }
    };
    views.addView(panel);
    views.addView(view3d);

    views.updateAllViews(&view3d, kHintSelectionChanged);
    EXPECT_EQ(log, (Log{"panel:2", "view:1"}));
}

TEST(UpdateBroadcast, AViewRemovedDuringABroadcastIsNotTold) {
    Log log;
    UpdateBroadcast views;
    LoggingView first("first", log), second("second", log);
    first.onUpdate = [&](int) { views.removeView(second); };
    views.addView(first);
    views.addView(second);

    views.updateAllViews(nullptr, kHintSceneChanged);
    EXPECT_EQ(log, (Log{"first:1"}));
    EXPECT_FALSE(views.hasView(second));
}

}  // namespace
}  // namespace kestrel
