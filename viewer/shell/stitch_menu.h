#pragma once
// The 3D view's "Stitching" submenu: the four stitching types (one checked)
// and the Mirror and Invert checks, showing and changing how the selected
// sculpt mesh closes its map. A change rebuilds that mesh alone (its move,
// rotate, scale, texture and selection stay) and tells every view.

class QMenu;

namespace kestrel {

class Document;

// Adds the submenu to `menu` and returns it; its entries show the selected
// mesh's options as they are now, and are disabled when no sculpt mesh is
// selected. Every entry's accessible name is its text.
QMenu* addStitchMenu(QMenu& menu, Document& document);

}  // namespace kestrel
