#include "viewer/shell/main_window.h"

#include <QApplication>

#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 720;

}  // namespace

MainWindow::MainWindow(Scene& scene, Camera& camera) {
    setWindowTitle(QStringLiteral("krv - Untitled"));
    // The container takes ownership of the view window.
    setCentralWidget(QWidget::createWindowContainer(new GLView(scene, camera), this));
    resize(kInitialWidth, kInitialHeight);
}

int runViewer(const char* programName, Scene& scene) {
    // Qt gets no arguments of ours to parse; its settings come from the environment.
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    QApplication app(argc, argv);
    Camera camera;
    int status = 0;
    {
        MainWindow window(scene, camera);
        window.show();
        status = QApplication::exec();
    }
    scene.contextList().releaseAll();
    return status;
}

}  // namespace kestrel
