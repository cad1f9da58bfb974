#pragma once
// The viewer's main window (window class "CKRVMainFrame"): a fixed two-pane
// layout with the control panel on the left and the 3D view on the right,
// no menu, tool or status bar. It owns the keep-on-top state, the keyboard
// accelerators, dropped files, the title and the recent-file list, and
// forwards the panel's Display buttons to the view.

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "platform/process/spawn_process_runner.h"
#include "viewer/panel/widgets/window_capture_host.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/document.h"
#include "viewer/shell/peer_channels.h"
#include "viewer/shell/recent_files.h"
#include "viewer/shell/view_context_menu.h"

class QMenu;
class QSplitter;

namespace kestrel {

class Ctmc012View;
class DesktopCaptureSource;
class FileFollower;
class GLView;
class X11DesktopWindows;
class X11Display;
class PanelPeerHost;

// The class name other programs find the viewer by; Qt gives it to the
// window as its WM_CLASS class through the application name.
inline constexpr const char* kMainFrameClass = "CKRVMainFrame";
// The name message boxes carry.
inline constexpr const char* kApplicationTitle = "KRV ( Kestrel )";
// Settings: organisation and application of QSettings.
inline constexpr const char* kSettingsOrganisation = "Kestrel";
inline constexpr const char* kSettingsApplication = "KRV";
inline constexpr int kPanelStartWidth = 136;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Document& document);
    ~MainWindow() override;

    Ctmc012View& panel() { return *panel_; }
    GLView& view() { return *view_; }

    // Keeps the window above others (or not) without moving or resizing it,
    // shows it, and keeps the panel's "To top window" box in step.
    void setTopMost(bool on);
    bool isTopMost() const;

    // Opens the n-th configured web page (1 or 2); failures are ignored.
    static void openWebPage(int n);

    // Dropped files: projects load as projects, images as sculpt meshes;
    // anything else gets a message.
    void openFiles(const QStringList& paths);

    const RecentFiles& recentFiles() const { return recent_; }

    // Opens the document's link with the peer editor at `names`, served by
    // the panel and this frame, and watches its endpoints in the event
    // loop. Call before the panel's initial update. Returns what could not
    // be made (the viewer works on without it).
    std::vector<std::string> openPeerLink(const PeerChannelNames& names);

    // Following files and the light, from the settings unless the command
    // line says otherwise for this run (--no-follow, --light); what the
    // command line chose is not saved.
    void applyViewOptions(const CliOptions& options);

    // The 3D view's context menu as it would open now; other entries join
    // it with one viewMenu_.add call in createViewMenu.
    std::unique_ptr<QMenu> buildViewMenu();
    FileFollower& fileFollower() { return *follower_; }

signals:
    void topMostChanged(bool on);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createShortcuts();
    void switchPane();
    void projectFileChanged(const QString& path);
    void applyDisplayCommand(int controlId);
    // Gives the panel the live capture on the desktop's own X connection,
    // or disables "Capture" when there is none.
    void setUpCapture();
    void createViewMenu();
    void setFollowFiles(bool on, bool save);
    void setLightMode(LightMode mode, bool save);

    Document& document_;
    QSplitter* splitter_;
    Ctmc012View* panel_;
    GLView* view_;
    QWidget* viewContainer_;
    RecentFiles recent_;
    ViewContextMenu viewMenu_;
    FileFollower* follower_;

    // Live capture: grabs go through a connection of their own; the capture
    // tool runs from the viewer's directory while the viewer waits.
    std::unique_ptr<X11Display> captureDisplay_;
    std::unique_ptr<X11DesktopWindows> captureDesktop_;
    std::unique_ptr<DesktopCaptureSource> captureSource_;
    SpawnProcessRunner captureRunner_;
    WindowCaptureHost captureHost_{*this};
    std::unique_ptr<PanelPeerHost> peerHost_;
};

// Shows the main window over the document, reads the command line's inputs
// into it at its level (a file that cannot be read gets a message box; the
// viewer stays open) and runs the event loop; the scene's contexts are
// released before Qt goes. Returns the exit status.
int runViewer(const char* programName, Document& document, const CliOptions& options);

}  // namespace kestrel
