#include "viewer/shell/main_window.h"

#include <QApplication>

#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 720;

}  // namespace

MainWindow::MainWindow(Document& document)
    : document_(document), view_(new GLView(document.scene(), document.camera())) {
    setWindowTitle(QStringLiteral("krv - Untitled"));
    // The container takes ownership of the view window.
    QWidget* container = QWidget::createWindowContainer(view_, this);
    container->setAccessibleName(QStringLiteral("3D view"));
    setCentralWidget(container);
    document_.views().addView(*view_);
    resize(kInitialWidth, kInitialHeight);
}

MainWindow::~MainWindow() {
    document_.views().removeView(*view_);
}

int runViewer(const char* programName, Document& document) {
    // Qt gets no arguments of ours to parse; its settings come from the environment.
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    QApplication app(argc, argv);
    int status = 0;
    {
        MainWindow window(document);
        window.show();
        status = QApplication::exec();
    }
    document.scene().contextList().releaseAll();
    return status;
}

}  // namespace kestrel
