#pragma once
// The control panel beside the 3D view: project buttons, the "Sculpted
// Image" list, texture buttons and preview, the nine Move/Rotate/Scale
// fields, the Level choice, the peer-scale field and the Display buttons,
// laid out at the form's fixed positions. Every operation forwards to the
// GUI-free panel model; the panel then tells the other views (hint 1).
// Handlers run synchronously: selecting a row from inside a rebuild runs
// the selection handling before the rebuild returns.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/panel/panel_layout.h"
#include "viewer/panel/panel_model.h"
#include "viewer/scene/update_broadcast.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel {

class BitmapFrame;
class CaptureFlow;
class CaptureHost;
class CaptureSource;
class PeerLink;
class PanelSpinBox;
class ProcessRunner;
struct CaptureOutcome;
class TEXFrame;

class Ctmc012View : public QWidget, public DocumentView {
    Q_OBJECT
public:
    Ctmc012View(PanelModel& model, UpdateBroadcast& views, QWidget* parent = nullptr);
    ~Ctmc012View() override;
    Ctmc012View(const Ctmc012View&) = delete;
    Ctmc012View& operator=(const Ctmc012View&) = delete;

    // Once, after the frame has created the panel: the pictures, the
    // initial field texts and the axis marker (mesh-list entry 0).
    void initialUpdate();

    // Hint 2 (the 3D view changed the selection) selects the matching row;
    // other hints are ignored.
    void documentUpdated(int hint) override;

    // The widget with the form's control id, or nullptr.
    QWidget* control(int id) const;

    // Entry points of drag and drop and the main window's shortcuts; the
    // buttons use them too. A failure shows a message naming the file.
    void loadProjectFile(const QString& path);
    void saveProjectFile(const QString& path);
    void loadSculptFiles(const QStringList& paths);

    // Re-reads the list from the scene and selects its last row.
    void rebuildImageList();
    // Shows the selected mesh's texture as it is now in the preview.
    void refreshTexturePreview();

    // Live capture: "Capture" runs the capture tool from `executableDir`
    // through `runner` and the capture timer grabs through `source`; all
    // three must outlive the panel. Until this is called "Capture" is
    // disabled; disableCapture() keeps it so and says why in its tooltip.
    void setCapture(CaptureSource& source, ProcessRunner& runner, CaptureHost& host,
                    std::string executableDir);
    void disableCapture(const QString& reason);
    // The link with the peer editor, or nullptr without one. Set before
    // initialUpdate, which starts its heartbeat; it must outlive the panel
    // or be set back to nullptr first.
    void setPeerLink(PeerLink* link);

public slots:
    void setTopMostChecked(bool on);

signals:
    void displayCommand(int controlId);
    void topMostToggled(bool on);
    // n is 1 for the first picture button, 2 for the second.
    void webPageRequested(int n);
    void projectFileChanged(const QString& path);
    // A capture tick renewed the texture: the 3D view should repaint.
    void viewRepaintRequested();

private:
    void createControls();
    QWidget* createControl(const PanelControl& entry);
    void connectControls();

    // Mirrors the model's rows and selects the last one.
    void showImageList();
    std::vector<bool> rowChecks() const;
    void onSelectionChanged();
    void onItemChanged(QTreeWidgetItem* item);
    void selectRow(int32_t meshId);
    void rowsChanged();
    void showSpins(const Mesh& mesh);
    void onSpinChanged(int field, int position);
    void onLevelChanged(int index);
    void stopCaptureRefresh();

    void onSculptLoad();
    void onErase();
    void onUpdate();
    void onTextureLoad();
    void onProjectLoad();
    void onProjectSave();

    void sceneChanged();

    // Live capture hooks.
    void connectCapture();
    void onCaptureClicked();
    void onCaptureSaveClicked();
    void onCaptureTick();
    void captureRowSelected(int32_t meshId);
    void applyCaptureOutcome(const CaptureOutcome& outcome);
    bool captureRefreshEnabled() const;
    // The peer link's parts of the panel: the heartbeat (timer 1010), the
    // selection handling's publishing and the project load's handshake.
    void startPeerHeartbeat();
    void publishSelectionToPeer(int32_t meshId);
    void connectPeerForProjectLoad();

    PanelModel& model_;
    UpdateBroadcast& views_;
    QHash<int, QWidget*> controls_;
    QTreeWidget* list_ = nullptr;
    TEXFrame* preview_ = nullptr;
    std::array<PanelSpinBox*, 9> spins_{};
    QComboBox* level_ = nullptr;
    QLineEdit* peerScale_ = nullptr;
    QCheckBox* topWindow_ = nullptr;
    QPushButton* captureSave_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QTimer* captureTimer_ = nullptr;
    std::unique_ptr<CaptureFlow> capture_;
    bool captureToolRunning_ = false;
    PeerLink* peerLink_ = nullptr;
    QTimer* peerHeartbeat_ = nullptr;
};

}  // namespace kestrel
