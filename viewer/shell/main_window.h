#pragma once
// The viewer's main window: titled "krv - Untitled", holding the 3D view of
// the document's scene (the control panel joins it on the left later).

#include <QMainWindow>

#include "viewer/shell/document.h"

namespace kestrel {

class GLView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Document& document);
    // Takes the views off the document before they go with the window.
    ~MainWindow() override;

private:
    Document& document_;
    GLView* view_;
};

// Shows the window over the document and runs the event loop; the scene's
// contexts are released before Qt goes. Returns the exit status.
int runViewer(const char* programName, Document& document);

}  // namespace kestrel
