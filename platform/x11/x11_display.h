#pragma once
// An owned connection to the X server, with the atoms the window queries use.
// The public headers of the X11 layer leave Xlib's macros (None, Status,
// Bool, ...) out, so that Qt code can include them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/desktop/desktop_windows.h"
#include "shared/geometry.h"

typedef struct _XDisplay Display;

namespace kestrel {

class X11Display {
public:
    // Connects to `name` (nullptr: $DISPLAY). nullptr when no server answers.
    static std::unique_ptr<X11Display> open(const char* name = nullptr);

    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    Display* get() const { return display_; }
    WindowId root() const;
    // Size of the default screen (the desktop).
    Size screenSize() const;
    // The atom of `name`, interned once per connection.
    unsigned long atom(const char* name);

private:
    explicit X11Display(Display* display) : display_(display) {}

    Display* display_;
    std::unordered_map<std::string, unsigned long> atoms_;
};

// Frees memory handed out by Xlib.
struct XFreeDeleter {
    void operator()(void* p) const;
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

}  // namespace kestrel
