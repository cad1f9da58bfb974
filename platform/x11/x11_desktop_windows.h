#pragma once
// The desktop as X11 shows it: the window queries of x11_windows.h and a
// grabber of client-area pixels behind the DesktopWindows interface.

#include "platform/desktop/desktop_windows.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_grabber.h"

namespace kestrel {

class X11DesktopWindows : public DesktopWindows {
public:
    // `display` must outlive this object.
    explicit X11DesktopWindows(X11Display& display);

    Size screenSize() override;
    std::optional<Point> pointerPosition() override;
    std::optional<TitledWindow> titledWindowAtPointer() override;
    std::string windowTitle(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    std::optional<Point> screenToClient(WindowId window, Point point) override;
    bool windowExists(WindowId window) override;
    bool isMinimised(WindowId window) override;
    std::vector<TitledWindow> topLevelWindows(size_t limit) override;
    bool grab(WindowId window, Rect area, std::span<uint32_t> out) override;
    std::optional<Rect> grabClientArea(WindowId window, std::span<uint32_t> out) override;

private:
    X11Display& display_;
    X11WindowGrabber grabber_;
};

}  // namespace kestrel
