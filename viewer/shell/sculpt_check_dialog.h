#pragma once
// "Check sculpt map...": the check's report on the selected mesh's sculpt
// map and stitching, in a small dialog with the sample picture beside it.

class QMenu;
class QWidget;

namespace kestrel {

class Mesh;
class Scene;

// Adds the entry to `menu`; disabled unless `mesh` is a sculpt mesh whose
// sculpt image has pixels. Choosing it opens the dialog over `parent`.
void addCheckSculptMapAction(QMenu& menu, QWidget* parent, const Scene& scene, const Mesh* mesh);

// The dialog itself, modal over `parent`; returns when it is closed.
void showSculptCheckDialog(QWidget* parent, const Scene& scene, const Mesh& mesh);

}  // namespace kestrel
