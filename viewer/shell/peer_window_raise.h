#pragma once
// Bringing the peer editor's main window to the front on X11: the
// top-level window whose WM_CLASS class is the peer's frame class is
// raised (and activated through the window manager when one runs), without
// being kept on top. Nothing happens without an X display or such a
// window (the stand-in peer, drapsim, has none).

namespace kestrel {

void raiseWindowOfClass(const char* windowClass);

}  // namespace kestrel
