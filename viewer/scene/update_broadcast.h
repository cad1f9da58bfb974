#pragma once
// The document's update hints and the views that receive them. The panel
// and the 3D view change the scene directly and then broadcast a hint, so
// that the other views show the change; the sender is never told of its
// own broadcast.

#include <vector>

namespace kestrel {

// 1: the scene was changed by the panel (or on its behalf).
inline constexpr int kHintSceneChanged = 1;
// 2: the selection was changed in the 3D view.
inline constexpr int kHintSelectionChanged = 2;

class DocumentView {
public:
    virtual ~DocumentView() = default;
    virtual void documentUpdated(int hint) = 0;
};

class UpdateBroadcast {
public:
    // Views are told in the order they were added; a view added twice is
    // told once.
    void addView(DocumentView& view);
    void removeView(DocumentView& view);
    bool hasView(const DocumentView& view) const;

    // Tells every registered view but `sender` (nullptr: all of them). A
    // view may broadcast again from its handler (the panel answers hint 2
    // with hint 1) or remove a view: a view removed meanwhile is not told.
    void updateAllViews(DocumentView* sender, int hint);

private:
    std::vector<DocumentView*> views_;
};

}  // namespace kestrel
