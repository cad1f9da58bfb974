#pragma once
// The live capture's host on a real top-level window: the window gets out
// of the capture tool's way while it runs, and the save question goes
// through the installed Dialogs.

#include <string>

#include "viewer/panel/capture_flow.h"

class QWidget;

namespace kestrel {

// "Text|pattern|Text|pattern||" (the form the capture flow names its file
// types in) as Qt's "Text;;Text" with each pattern in the text's
// parentheses: "BITMAP File(*.bmp)|*.bmp|All(*.*)|*.*||" gives
// "BITMAP File(*.bmp);;All(*)". A text without parentheses gets the
// pattern appended in them; "*.*" becomes "*", which also matches names
// without a dot.
std::string qtFileFilter(const std::string& pairs);

class WindowCaptureHost : public CaptureHost {
public:
    // `window` is the viewer's main window; it must outlive this object.
    explicit WindowCaptureHost(QWidget& window) : window_(window) {}

    // Minimises the window and lets the display server hear of it before
    // the capture tool starts (the viewer's thread then blocks in the wait).
    void minimiseMainWindow() override;
    // Shows the window normally again and gives it the focus.
    void restoreMainWindow() override;
    // A Save dialog of dialogs(); the user's path, or empty for a cancel.
    std::string askSavePath(const std::string& proposedName, const std::string& filter) override;

private:
    QWidget& window_;
};

}  // namespace kestrel
