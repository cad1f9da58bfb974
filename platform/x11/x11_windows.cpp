/*
 * Answers window questions for the desktop layer from X11 window properties and the window tree:
 * titles from _NET_WM_NAME or WM_NAME, minimised state from WM_STATE or _NET_WM_STATE, and the
 * top-level list from the window manager's client lists or else from the root's children. Requests
 * that name a window run under an X11ErrorTrap, so a window that vanished gives an empty or
 * missing result. Tree walks are capped in depth, and window lists and titles in length.
 */
#include "platform/x11/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/x11/x11_error_trap.h"

namespace kestrel {
namespace {

// Bounds every walk through the window tree, so a tree that changes under
// us cannot keep a loop going.
constexpr int kMaxTreeDepth = 64;
// How deep a window manager's frame may hide the application's window.
constexpr int kMaxFrameDepth = 3;
// Longest title read, in bytes.
constexpr long kMaxTitleBytes = 4096;
// Compared with the first word of WM_STATE in isMinimised().
constexpr long kIconicState = 3;

// The result of one XGetWindowProperty: the data, freed through XFree, with its actual type, item
// format and item count.
struct Property {
    XPtr<unsigned char> data;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
};

// Reads up to `maxLongs` 32-bit units of a property; an empty Property when
// it is missing or the window is gone. Format-32 items come back from Xlib
// as `long`s, whatever their size on the wire.
Property readProperty(X11Display& display, WindowId window, Atom name, Atom type, long maxLongs) {
    Property p;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display.get());
    // Reads from offset 0 without deleting; a property longer than maxLongs is cut, and `after`,
    // the amount left unread, is ignored.
    int status = XGetWindowProperty(display.get(), window, name, 0, maxLongs, False, type, &p.type,
                                    &p.format, &p.count, &after, &data);
    // The buffer is owned before the checks, so it is freed on every return path.
    p.data.reset(data);
    // A missing property comes back as Success with type None, so that case joins the failures.
    if (status != Success || trap.failed() || p.data == nullptr || p.type == None) {
        return {};
    }
    return p;
}

std::vector<WindowId> windowListProperty(X11Display& display, WindowId window, Atom name,
                                         size_t limit) {
    // The limit doubles as the request length, since each window id is one 32-bit unit.
    Property p = readProperty(display, window, name, XA_WINDOW, static_cast<long>(limit));
    std::vector<WindowId> list;
    // A property of another format cannot hold window ids and gives an empty list.
    if (p.format != 32) {
        return list;
    }
    const auto* items = reinterpret_cast<const unsigned long*>(p.data.get());
    for (unsigned long i = 0; i < p.count && list.size() < limit; ++i) {
        list.push_back(static_cast<WindowId>(items[i]));
    }
    return list;
}

std::string textUpToNul(const unsigned char* data, unsigned long count) {
    const auto* begin = reinterpret_cast<const char*>(data);
    // Text ends at the first NUL inside the property or after its count of bytes, whichever comes
    // first.
    return std::string(begin, std::find(begin, begin + count, '\0'));
}

std::string netWmName(X11Display& display, WindowId window) {
    // The length argument is in 32-bit units, so 4096 bytes is asked for as 1024 units; only
    // UTF8_STRING data of format 8 is accepted.
    Property p = readProperty(display, window, display.atom("_NET_WM_NAME"),
                              display.atom("UTF8_STRING"), kMaxTitleBytes / 4);
    if (p.format != 8) {
        return {};
    }
    return textUpToNul(p.data.get(), p.count);
}

// WM_NAME may be Latin-1, compound text or UTF-8; Xlib converts all of them.
std::string wmName(X11Display& display, WindowId window) {
    Property p = readProperty(display, window, XA_WM_NAME, AnyPropertyType, kMaxTitleBytes / 4);
    // An empty WM_NAME gives an empty title without a conversion attempt.
    if (p.format != 8 || p.count == 0) {
        return {};
    }
    XTextProperty text{p.data.get(), p.type, p.format, p.count};
    char** list = nullptr;
    int n = 0;
    std::string title;
    // Success or a positive count of characters that had no UTF-8 form both mean a list was made;
    // negative values are errors.
    if (Xutf8TextPropertyToTextList(display.get(), &text, &list, &n) >= Success &&
        list != nullptr) {
        if (n > 0 && list[0] != nullptr) {
            title = list[0];
        }
        XFreeStringList(list);
    } else if (p.type == XA_STRING || p.type == display.atom("UTF8_STRING")) {
        title = textUpToNul(p.data.get(), p.count);
    }
    return title;
}

bool hasWmState(X11Display& display, WindowId window) {
    Atom wmState = display.atom("WM_STATE");
    // WM_STATE is read with its own atom as type and must be format 32; its presence marks the
    // window as a managed client.
    return readProperty(display, window, wmState, wmState, 2).format == 32;
}

// A window's place in the tree: its parent and its children, bottom of the
// stacking order first; nullopt when the window is gone.
struct TreeLinks {
    WindowId parent = kNoWindow;
    std::vector<WindowId> children;
};

std::optional<TreeLinks> queryTree(X11Display& display, WindowId window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    X11ErrorTrap trap(display.get());
    Status ok = XQueryTree(display.get(), window, &root, &parent, &children, &n);
    // Children are owned at once, so they are freed even when the call failed.
    XPtr<Window> owned(children);
    // A zero Status or a trapped error both mean the window is gone.
    if (ok == 0 || trap.failed()) {
        return std::nullopt;
    }
    TreeLinks links;
    links.parent = static_cast<WindowId>(parent);
    links.children.assign(children, children + n);
    return links;
}

// The window carrying WM_STATE at or below `window` (a reparenting window
// manager's frame holds the application's window inside), or kNoWindow.
WindowId clientInside(X11Display& display, WindowId window, int depth) {
    if (hasWmState(display, window)) {
        return window;
    }
    // Windows down to depth 3 below the root's child are tested for WM_STATE; only those above
    // that depth are searched for children.
    if (depth >= kMaxFrameDepth) {
        return kNoWindow;
    }
    std::optional<TreeLinks> links = queryTree(display, window);
    if (!links) {
        return kNoWindow;
    }
    // The reversed loop visits the topmost child first, so the visible client wins when a frame
    // holds several.
    for (auto child = links->children.rbegin(); child != links->children.rend(); ++child) {
        WindowId found = clientInside(display, *child, depth + 1);
        if (found != kNoWindow) {
            return found;
        }
    }
    return kNoWindow;
}

std::vector<WindowId> rootChildrenClients(X11Display& display, size_t limit) {
    std::vector<WindowId> list;
    std::optional<TreeLinks> links = queryTree(display, display.root());
    if (!links) {
        return list;
    }
    // Root children come bottom of the stacking order first, and the list keeps that order.
    for (size_t i = 0; i < links->children.size() && list.size() < limit; ++i) {
        WindowId child = links->children[i];
        WindowId client = clientInside(display, child, 0);
        // A root child without a managed client inside is listed as itself, so there is one entry
        // per root child up to the limit.
        list.push_back(client != kNoWindow ? client : child);
    }
    return list;
}

// Where the pointer is on the screen, and the child of `window` it is over
// (None when over no child); nullopt when it is on another screen.
struct PointerQuery {
    Point screen;
    Window child = None;
};

std::optional<PointerQuery> queryPointer(X11Display& display, Window window) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // XQueryPointer returns False when the pointer is on another screen than `window`.
    if (!XQueryPointer(display.get(), window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        return std::nullopt;
    }
    return PointerQuery{Point{rootX, rootY}, child};
}

}  // namespace

std::optional<Point> pointerPosition(X11Display& display) {
    std::optional<PointerQuery> pointer = queryPointer(display, display.root());
    if (!pointer) {
        return std::nullopt;
    }
    return pointer->screen;
}

// Descends from the root through the child under the pointer at each level until none is under it,
// giving the deepest window; one trap covers all levels, so an error anywhere in the walk makes
// the result kNoWindow.
WindowId windowAtPointer(X11Display& display) {
    X11ErrorTrap trap(display.get());
    Window window = display.root();
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        std::optional<PointerQuery> pointer = queryPointer(display, window);
        if (!pointer) {
            return kNoWindow;
        }
        if (pointer->child == None) {
            break;
        }
        window = pointer->child;
    }
    // A pointer over no window but the root gives kNoWindow.
    if (trap.failed() || window == display.root()) {
        return kNoWindow;
    }
    return static_cast<WindowId>(window);
}

std::string windowTitle(X11Display& display, WindowId window) {
    if (window == kNoWindow) {
        return {};
    }
    std::string title = netWmName(display, window);
    // _NET_WM_NAME is preferred; WM_NAME is read only when that is missing or empty.
    return title.empty() ? wmName(display, window) : title;
}

WindowId parentWindow(X11Display& display, WindowId window) {
    if (window == kNoWindow) {
        return kNoWindow;
    }
    std::optional<TreeLinks> links = queryTree(display, window);
    return links ? links->parent : kNoWindow;
}

// Walks up from `window` to the first window with a title, stopping at the root, so an untitled
// child resolves to its titled ancestor.
std::optional<TitledWindow> titledAncestor(X11Display& display, WindowId window) {
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        if (window == kNoWindow || window == display.root()) {
            return std::nullopt;
        }
        std::string title = windowTitle(display, window);
        if (!title.empty()) {
            return TitledWindow{window, std::move(title)};
        }
        // A failed tree query gives kNoWindow, which ends the walk on the next pass.
        window = parentWindow(display, window);
    }
    return std::nullopt;
}

std::optional<TitledWindow> titledWindowAtPointer(X11Display& display) {
    return titledAncestor(display, windowAtPointer(display));
}

std::optional<Rect> clientRect(X11Display& display, WindowId window) {
    if (window == kNoWindow) {
        return std::nullopt;
    }
    X11ErrorTrap trap(display.get());
    XWindowAttributes attributes{};
    // Width and height are the window's inside size; the position comes from translating its
    // origin to the root.
    if (!XGetWindowAttributes(display.get(), window, &attributes)) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display.get(), window, display.root(), 0, 0, &x, &y, &child) ||
        trap.failed()) {
        return std::nullopt;
    }
    return Rect{x, y, attributes.width, attributes.height};
}

std::optional<Point> screenToClient(X11Display& display, WindowId window, Point point) {
    if (window == kNoWindow) {
        return std::nullopt;
    }
    X11ErrorTrap trap(display.get());
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translates from root to window coordinates, the inverse of clientRect's translation: point
    // (110, 220) on a window at (100, 200) gives (10, 20).
    if (!XTranslateCoordinates(display.get(), display.root(), window, point.x, point.y, &x, &y,
                               &child) ||
        trap.failed()) {
        return std::nullopt;
    }
    return Point{x, y};
}

bool windowExists(X11Display& display, WindowId window) {
    if (window == kNoWindow) {
        return false;
    }
    // One round trip, where XGetWindowAttributes takes two.
    X11ErrorTrap trap(display.get());
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // Succeeds only when the server knows the window; its geometry is not used.
    return XGetGeometry(display.get(), window, &root, &x, &y, &width, &height, &border, &depth) !=
               0 &&
           !trap.failed();
}

bool isMinimised(X11Display& display, WindowId window) {
    if (window == kNoWindow) {
        return false;
    }
    Atom wmState = display.atom("WM_STATE");
    Property state = readProperty(display, window, wmState, wmState, 2);
    // An iconic WM_STATE counts as minimised without looking further.
    if (state.format == 32 && state.count >= 1 &&
        reinterpret_cast<const unsigned long*>(state.data.get())[0] == kIconicState) {
        return true;
    }
    Atom hidden = display.atom("_NET_WM_STATE_HIDDEN");
    // Up to 64 state atoms are read; _NET_WM_STATE_HIDDEN among them also counts as minimised.
    Property net = readProperty(display, window, display.atom("_NET_WM_STATE"), XA_ATOM, 64);
    if (net.format != 32) {
        return false;
    }
    const auto* atoms = reinterpret_cast<const unsigned long*>(net.data.get());
    return std::find(atoms, atoms + net.count, hidden) != atoms + net.count;
}

std::vector<TitledWindow> topLevelWindows(X11Display& display, size_t limit) {
    // The stacking list is tried first, then the plain client list, then the root's children for
    // window managers that set neither.
    std::vector<WindowId> ids = windowListProperty(
        display, display.root(), display.atom("_NET_CLIENT_LIST_STACKING"), limit);
    if (ids.empty()) {
        ids = windowListProperty(display, display.root(), display.atom("_NET_CLIENT_LIST"), limit);
    }
    if (ids.empty()) {
        ids = rootChildrenClients(display, limit);
    }
    std::vector<TitledWindow> windows;
    windows.reserve(ids.size());
    // Each window's title is read here; a window without one is kept with an empty title.
    for (WindowId id : ids) {
        windows.push_back({id, windowTitle(display, id)});
    }
    return windows;
}

}  // namespace kestrel
