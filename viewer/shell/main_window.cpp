#include "viewer/shell/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdio>

#include "platform/dialogs/qt_message_dialogs.h"
#include "platform/x11/x11_desktop_windows.h"
#include "platform/x11/x11_display.h"
#include "shared/texture_ini.h"
#include "viewer/imaging/desktop_capture_source.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/panel/widgets/panel_peer_host.h"
#include "viewer/peer/peer_protocol.h"
#include "viewer/shell/dropped_files.h"
#include "viewer/shell/file_follower.h"
#include "viewer/shell/peer_window_raise.h"
#include "viewer/shell/scene_assembly.h"
#include "viewer/shell/sculpt_check_dialog.h"
#include "viewer/shell/stitch_menu.h"
#include "viewer/shell/window_title.h"
#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

constexpr const char* kRecentFilesKey = "RecentFiles";
// The 3D view's choices: following saved files (on unless turned off) and
// the light ("classic" unless "studio").
constexpr const char* kFollowFilesKey = "FollowFiles";
constexpr const char* kLightKey = "Light";
// The two pages of the picture buttons; users may point them elsewhere in
// the settings.
constexpr const char* kWebPageKeys[2] = {"WebPage1", "WebPage2"};
constexpr const char* kWebPageDefaults[2] = {
    "https://en.wikipedia.org/wiki/Sculpted_prim",
    "https://wiki.secondlife.com/wiki/Sculpted_Prims",
};

QSettings settings() {
    return QSettings(QString::fromLatin1(kSettingsOrganisation),
                     QString::fromLatin1(kSettingsApplication));
}

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) {
        out.push_back(s.toStdString());
    }
    return out;
}

QStringList toQStrings(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) {
        out.append(QString::fromStdString(s));
    }
    return out;
}

// The level combo's index for a level (33, 17, 9).
int levelIndex(int level) {
    return level == 17 ? 1 : level == 9 ? 2 : 0;
}

}  // namespace

MainWindow::MainWindow(Document& document)
    : document_(document),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      panel_(new Ctmc012View(document.panel(), document.views(), splitter_)),
      view_(new GLView(document.scene(), document.camera(), &document.views())),
      viewContainer_(QWidget::createWindowContainer(view_, splitter_)),
      recent_(toStrings(settings().value(kRecentFilesKey).toStringList())),
      follower_(new FileFollower(document.scene(), document.views(), this)) {
    setWindowTitle(QString::fromStdString(windowTitleFor("")));
    setAccessibleName(QStringLiteral("krv"));
    setAcceptDrops(true);

    // Two fixed panes: the panel at its start width, the view a quarter of
    // the desktop; the divider does not move.
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    splitter_->addWidget(panel_);
    splitter_->addWidget(viewContainer_);
    viewContainer_->setAccessibleName(QStringLiteral("3D view"));
    viewContainer_->setFocusPolicy(Qt::StrongFocus);
    panel_->setFixedWidth(kPanelStartWidth);
    const QSize desktop = QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->size()
                              : QSize(1280, 1024);
    viewContainer_->setMinimumSize(1, 1);
    viewContainer_->resize(desktop.width() / 4, desktop.height() / 4);
    splitter_->setSizes({kPanelStartWidth, desktop.width() / 4});
    splitter_->handle(1)->setEnabled(false);
    setCentralWidget(splitter_);
    resize(kPanelStartWidth + desktop.width() / 4,
           std::max(panel_->sizeHint().height(), desktop.height() / 4));

    connect(panel_, &Ctmc012View::displayCommand, this, &MainWindow::applyDisplayCommand);
    connect(panel_, &Ctmc012View::topMostToggled, this, &MainWindow::setTopMost);
    connect(panel_, &Ctmc012View::webPageRequested, this, &MainWindow::openWebPage);
    connect(panel_, &Ctmc012View::projectFileChanged, this, &MainWindow::projectFileChanged);
    connect(this, &MainWindow::topMostChanged, panel_, &Ctmc012View::setTopMostChecked);
    // A double click in the view hands the foreground to the peer program:
    // the viewer stops staying on top.
    connect(view_, &GLView::doubleClicked, this, [this] {
        if (PeerLink* link = document_.peerLink()) {
            link->handOverToPeer();
        } else {
            setTopMost(false);
        }
    });
    createShortcuts();
    setUpCapture();
    createViewMenu();
}

MainWindow::~MainWindow() {
    // The panel's capture uses the grabbing objects below, and the link's
    // handlers reach into the panel: both go first.
    panel_->disableCapture(QString());
    panel_->setPeerLink(nullptr);
    document_.closePeerLink();
    document_.views().removeView(*view_);
    // The rendering contexts go while the view's native window still exists:
    // Mesa's GLX corrupts its heap when a context outlives its drawable.
    document_.scene().contextList().releaseAll();
}

void MainWindow::createViewMenu() {
    // The view is a native window of its own: it reports the right button,
    // and the menu opens where it went down.
    connect(view_, &GLView::contextMenuRequested, this, [this](QPoint at) {
        QMenu* menu = buildViewMenu().release();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    viewMenu_.add([this](QMenu& menu) {
        addCheckEntry(menu, QStringLiteral("Follow files"), follower_->isEnabled(),
                      [this](bool on) { setFollowFiles(on, true); });
    });
    viewMenu_.add([this](QMenu& menu) {
        addCheckEntry(
            menu, QStringLiteral("Studio light"), view_->lightMode == LightMode::Studio,
            [this](bool on) { setLightMode(on ? LightMode::Studio : LightMode::Classic, true); });
    });
    viewMenu_.add([this](QMenu& menu) { addStitchMenu(menu, document_); });
    viewMenu_.add([this](QMenu& menu) {
        addCheckSculptMapAction(menu, this, document_.scene(),
                                document_.panel().imageList().selectedMesh());
    });
    // A followed file renews meshes and maybe the texture the panel shows.
    connect(follower_, &FileFollower::meshesFollowed, this, [this] {
        panel_->refreshTexturePreview();
        view_->startRepaintTimer(0);
    });
}

std::unique_ptr<QMenu> MainWindow::buildViewMenu() {
    return viewMenu_.build(this);
}

void MainWindow::applyViewOptions(const CliOptions& options) {
    QSettings stored = settings();
    setFollowFiles(!options.noFollow && stored.value(kFollowFilesKey, true).toBool(), false);
    const LightMode storedLight =
        lightModeFromName(stored.value(kLightKey).toString().toStdString())
            .value_or(LightMode::Classic);
    setLightMode(options.light.value_or(storedLight), false);
}

void MainWindow::setFollowFiles(bool on, bool save) {
    follower_->setEnabled(on);
    if (save) {
        settings().setValue(kFollowFilesKey, on);
    }
}

void MainWindow::setLightMode(LightMode mode, bool save) {
    view_->lightMode = mode;
    view_->startRepaintTimer(0);
    if (save) {
        settings().setValue(kLightKey, QString::fromLatin1(lightModeName(mode)));
    }
}

void MainWindow::setUpCapture() {
    // A capture tick renews a texture: the view shows it at its next paint.
    connect(panel_, &Ctmc012View::viewRepaintRequested, this,
            [this] { view_->startRepaintTimer(0); });
    captureDisplay_ = X11Display::open();
    if (!captureDisplay_) {
        panel_->disableCapture(
            QStringLiteral("Capture needs a connection to the X display (DISPLAY), which the "
                           "viewer has not got."));
        return;
    }
    captureDesktop_ = std::make_unique<X11DesktopWindows>(*captureDisplay_);
    captureSource_ = std::make_unique<DesktopCaptureSource>(*captureDesktop_);
    panel_->setCapture(*captureSource_, captureRunner_, captureHost_, executableDirectory());
}

std::vector<std::string> MainWindow::openPeerLink(const PeerChannelNames& names) {
    peerHost_ = std::make_unique<PanelPeerHost>(
        *panel_, document_.panel(), document_.views(),
        PeerFrameOperations{[this](bool on) { setTopMost(on); },
                            [] { raiseWindowOfClass(peer::kPeerFrameClass); }});
    std::vector<std::string> problems;
    PeerLink* link = document_.openPeerLink(names, *peerHost_, problems);
    panel_->setPeerLink(link);
    if (link != nullptr) {
        MessageTransport* transport = document_.messageTransport();
        for (const int descriptor : link->descriptors()) {
            auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this,
                    [transport] { transport->dispatchPending(); });
        }
    }
    return problems;
}

void MainWindow::createShortcuts() {
    // Ctrl+N: the document starts anew, which re-runs the panel's initial
    // update (another axis marker joins the list); meshes and camera stay.
    auto* renew = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(renew, &QShortcut::activated, this, [this] {
        panel_->initialUpdate();
        document_.updateAllViews(nullptr, kHintSceneChanged);
    });
    // Ctrl+O and Ctrl+S are the panel's project Load and Save: they ask for
    // a file and never write an empty one.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, [this] {
        if (auto* button = qobject_cast<QPushButton*>(panel_->control(panel_id::kProjectLoad))) {
            button->click();
        }
    });
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] {
        if (auto* button = qobject_cast<QPushButton*>(panel_->control(panel_id::kProjectSave))) {
            button->click();
        }
    });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &MainWindow::switchPane);
    }
}

void MainWindow::switchPane() {
    // With two panes, the next and the previous pane are the same: the other.
    const bool inPanel = panel_->isAncestorOf(QApplication::focusWidget());
    if (inPanel) {
        viewContainer_->setFocus(Qt::OtherFocusReason);
        view_->requestActivate();
    } else {
        activateWindow();
        // The panel's first control in its tab order.
        QWidget* first = panel_->nextInFocusChain();
        while (first != panel_ && !(first->focusPolicy() & Qt::TabFocus)) {
            first = first->nextInFocusChain();
        }
        first->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::setTopMost(bool on) {
    if (isTopMost() != on) {
        // The flag goes to the existing native window, where Qt asks the
        // window manager for the "above" state; QWidget::setWindowFlags would
        // re-create (and unmap) the native windows, the 3D view's too, and
        // Mesa's software GLX corrupts its heap when a live context's
        // drawable goes away. The window keeps its place and size.
        const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
        overrideWindowFlags(flags);
        if (QWindow* handle = windowHandle()) {
            const QRect placed = geometry();
            handle->setFlags(flags);
            setGeometry(placed);
        }
    }
    show();
    emit topMostChanged(on);
}

bool MainWindow::isTopMost() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void MainWindow::openWebPage(int n) {
    if (n < 1 || n > 2) {
        return;
    }
    const QString address =
        settings()
            .value(kWebPageKeys[n - 1], QString::fromLatin1(kWebPageDefaults[n - 1]))
            .toString();
    QDesktopServices::openUrl(QUrl(address));
}

void MainWindow::applyDisplayCommand(int controlId) {
    view_->applyDisplayCommand(controlId);
}

void MainWindow::projectFileChanged(const QString& path) {
    setWindowTitle(QString::fromStdString(windowTitleFor(path.toStdString())));
    recent_.add(path.toStdString());
    settings().setValue(kRecentFilesKey, toQStrings(recent_.paths()));
}

void MainWindow::openFiles(const QStringList& paths) {
    const DroppedFiles sorted = sortDroppedFiles(toStrings(paths));
    for (const std::string& project : sorted.projects) {
        panel_->loadProjectFile(QString::fromStdString(project));
    }
    if (!sorted.sculpts.empty()) {
        panel_->loadSculptFiles(toQStrings(sorted.sculpts));
    }
    for (const std::string& refused : sorted.refused) {
        dialogs().showMessage("The file cannot be opened.", refused);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    openFiles(paths);
}

int runViewer(const char* programName, Document& document, const CliOptions& options) {
    // The application name becomes the windows' WM_CLASS class, by which
    // other programs find the viewer.
    QCoreApplication::setApplicationName(QString::fromLatin1(kMainFrameClass));
    // Qt gets no arguments of ours to parse; its settings come from the environment.
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    QApplication app(argc, argv);
    QtMessageDialogs messageBoxes(QString::fromLatin1(kApplicationTitle));
    ScopedDialogs useMessageBoxes(messageBoxes);
    int status = 0;
    {
        MainWindow window(document);
        // Without its peer link the viewer works alone; the reason goes to the log.
        for (const std::string& problem : window.openPeerLink(peerChannelNamesFromEnvironment())) {
            std::fprintf(stderr, "kestrelview: peer link: %s\n", problem.c_str());
        }
        window.panel().initialUpdate();
        if (auto* level = qobject_cast<QComboBox*>(window.panel().control(panel_id::kLevel))) {
            level->setCurrentIndex(levelIndex(options.level));
        }
        std::vector<std::string> warnings;
        std::string error;
        const bool read = readInputs(document.panel(), options.inputs, warnings, error);
        window.panel().rebuildImageList();
        window.applyViewOptions(options);
        window.show();
        // The messages once the window is up, each in its own box.
        if (!read) {
            warnings.push_back(error);
        }
        QTimer::singleShot(0, &window, [warnings] {
            for (const std::string& warning : warnings) {
                dialogs().showMessage("The file cannot be opened.", warning);
            }
        });
        status = QApplication::exec();
    }
    document.scene().contextList().releaseAll();
    return status;
}

}  // namespace kestrel
