#pragma once
// The viewer's main window: titled "krv - Untitled", holding the 3D view of
// the scene (the control panel joins it on the left later).

#include <QMainWindow>

#include "viewer/scene/scene.h"
#include "viewer/view/camera.h"

namespace kestrel {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Scene& scene, Camera& camera);
};

// Shows the window over the assembled scene and runs the event loop; the
// scene's contexts are released before Qt goes. Returns the exit status.
int runViewer(const char* programName, Scene& scene);

}  // namespace kestrel
