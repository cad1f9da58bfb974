/*
 * The control panel widget. It builds its controls from the panelControls() table, wires them to
 * handlers that act on the PanelModel, and keeps the image list, nine spins, level combo, texture
 * preview and capture buttons in step with the model. Every change is sent to the other views
 * through UpdateBroadcast with kHintSceneChanged; of incoming hints, only kHintSelectionChanged is
 * acted on. Live capture runs through an optional CaptureFlow, whose CaptureOutcome drives the
 * timer, the Save button, the preview and the broadcasts. The constructor builds and connects
 * everything; initialUpdate must run afterwards, and the peer link it reaches must be set before
 * it.
 */
#include "viewer/panel/widgets/ctmc012_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

#include "platform/dialogs/dialogs.h"
#include "viewer/panel/capture_flow.h"
#include "viewer/panel/mesh_texture.h"
#include "viewer/panel/panel_operations.h"
#include "viewer/panel/project_io.h"
#include "viewer/panel/spin_conversions.h"
#include "viewer/panel/widgets/bitmap_frame.h"
#include "viewer/panel/widgets/panel_spin_box.h"
#include "viewer/panel/widgets/static_frame.h"
#include "viewer/panel/widgets/tex_frame.h"
#include "viewer/panel/widgets/web_button_pictures.h"
#include "viewer/peer/peer_link.h"
#include "viewer/peer/peer_protocol.h"

namespace kestrel {
namespace {

const QColor kPanelBackground(230, 230, 230);

const char* const kImageFilter = "Image Files(*.tga *.jpg *.bmp *.png);;All(*)";
const char* const kProjectFilter = "KRV File(*.krv);;All(*)";

const char* const kCaptureTip = "Capture a window region as the selected mesh's texture";
const char* const kCaptureNotSetUp = "Live capture is not available in this panel.";

// The metrics of this fixed-pitch 7-point font become the dialog base units that place every
// control, so changing it moves and resizes the whole panel.
QFont dialogFont() {
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(7);
    return font;
}

// The advance of the 52 letters is passed to averageCharWidth, and the line height is taken from
// the metrics. Together they convert the table's dialog rectangles into pixels.
DialogBaseUnits baseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {averageCharWidth(advance), metrics.height()};
}

QRect toQRect(const DialogRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Returns no value when the dialog is cancelled; callers also treat an empty path as nothing
// chosen.
std::optional<std::string> chooseFile(FileDialogRequest::Mode mode, const char* filter,
                                      const char* suffix) {
    return dialogs().chooseFile({mode, filter, suffix, ""});
}

}  // namespace

// createControls must run before connectControls and connectCapture, because they use the widget
// pointers it stores (topWindow_, spins_, list_, level_, captureButton_, captureSave_). The view
// registers for broadcasts last, and the destructor unregisters it.
Ctmc012View::Ctmc012View(PanelModel& model, UpdateBroadcast& views, QWidget* parent)
    : QWidget(parent), model_(model), views_(views) {
    setAccessibleName(QStringLiteral("Control panel"));
    setFont(dialogFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, kPanelBackground);
    setPalette(background);
    setAutoFillBackground(true);
    createControls();
    connectControls();
    connectCapture();
    views_.addView(*this);
}

Ctmc012View::~Ctmc012View() {
    views_.removeView(*this);
}

// Every widget is parented to this panel, so Qt owns it. Kinds the panel talks to later are also
// kept in member pointers, and a second entry of the same kind would replace the pointer.
QWidget* Ctmc012View::createControl(const PanelControl& entry) {
    const QString caption = QString::fromUtf8(entry.caption);
    switch (entry.kind) {
        case ControlKind::PictureButton: {
            auto* button = new BitmapFrame(this);
            button->setText(caption);
            return button;
        }
        case ControlKind::CheckBox:
            return topWindow_ = new QCheckBox(caption, this);
        case ControlKind::SectionCaption:
            return new StaticFrame(caption, this);
        case ControlKind::Button:
            return new QPushButton(caption, this);
        case ControlKind::HiddenButton: {
            auto* button = new QPushButton(caption, this);
            button->setEnabled(false);
            button->hide();
            return button;
        }
        case ControlKind::ImageList: {
            list_ = new QTreeWidget(this);
            list_->setRootIsDecorated(false);
            list_->setSelectionMode(QAbstractItemView::SingleSelection);
            list_->setSelectionBehavior(QAbstractItemView::SelectRows);
            list_->setAllColumnsShowFocus(true);
            // Four columns: file name, id (right-aligned), name and size, in the order that
            // showImageList fills them.
            list_->setColumnCount(4);
            QStringList headings;
            for (int column = 0; column < 4; ++column) {
                headings << QString::fromUtf8(kImageListHeadings[column]);
            }
            list_->setHeaderLabels(headings);
            list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            for (int column = 0; column < 4; ++column) {
                list_->setColumnWidth(column, kImageListColumnWidths[column]);
            }
            return list_;
        }
        case ControlKind::TexturePreview:
            return preview_ = new TEXFrame(this);
        case ControlKind::Label: {
            auto* label = new QLabel(caption, this);
            label->setAlignment(Qt::AlignCenter);
            return label;
        }
        case ControlKind::NumberField: {
            auto* spin = new PanelSpinBox(this);
            // The field index is the entry's position in kSpinFieldIds, so that array's order
            // decides which spin is Move X and so on through Scale Z, and which range it gets.
            const int field = static_cast<int>(
                std::find(std::begin(kSpinFieldIds), std::end(kSpinFieldIds), entry.id) -
                std::begin(kSpinFieldIds));
            const SpinRange range = spinRange(field);
            spin->setRange(range.min, range.max);
            spin->showNothing();
            spins_[static_cast<size_t>(field)] = spin;
            return spin;
        }
        case ControlKind::ReadOnlyEdit:
            peerScale_ = new QLineEdit(this);
            peerScale_->setReadOnly(true);
            peerScale_->setAlignment(Qt::AlignCenter);
            return peerScale_;
        case ControlKind::LevelCombo:
            level_ = new QComboBox(this);
            // The combo is editable but adds no typed entries; onLevelChanged deals with indexes
            // that have no level.
            level_->setEditable(true);
            level_->setInsertPolicy(QComboBox::NoInsert);
            for (const char* item : kLevelItems) {
                level_->addItem(QString::fromUtf8(item));
            }
            return level_;
    }
    return nullptr;
}

void Ctmc012View::createControls() {
    const DialogBaseUnits units = baseUnitsOf(font());
    QWidget* previousFocusable = nullptr;
    for (const PanelControl& entry : panelControls()) {
        QWidget* widget = createControl(entry);
        widget->setAccessibleName(QString::fromUtf8(entry.accessibleName));
        // The table's rectangle is converted from dialog units with this font's base units; a
        // combo's height is then reduced to its closed height.
        QRect area = toQRect(dialogRectToPixels(entry.rect, units));
        if (entry.kind == ControlKind::LevelCombo) {
            // The rectangle's height includes the opened drop-down list.
            area.setHeight(std::min(area.height(), widget->sizeHint().height()));
        }
        widget->setGeometry(area);
        // Entries with kNone stay on screen but cannot be looked up through control().
        if (entry.id != panel_id::kNone) {
            controls_.insert(entry.id, widget);
        }
        // The tab order follows the table order, counting only widgets that can take focus.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previousFocusable) {
                setTabOrder(previousFocusable, widget);
            }
            previousFocusable = widget;
        }
    }
    // captureSave_ is set only when that control is a push button; captureButton_ is taken as the
    // cast gives it.
    if (QPushButton* save = qobject_cast<QPushButton*>(control(panel_id::kCaptureSave))) {
        captureSave_ = save;
    }
    captureButton_ = qobject_cast<QPushButton*>(control(panel_id::kCapture));
    // The panel's minimum and starting size come from kPanelSize, in the same dialog units.
    const DialogRect size = dialogRectToPixels(kPanelSize, units);
    setMinimumSize(size.width, size.height);
    resize(size.width, size.height);
}

void Ctmc012View::connectControls() {
    // Casts the control with the given id to a button and connects its click to the handler, with
    // this panel as context so the connection ends with the panel.
    const auto onClick = [this](int id, auto handler) {
        connect(qobject_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                handler);
    };
    onClick(panel_id::kUrl1, [this] { emit webPageRequested(1); });
    onClick(panel_id::kUrl2, [this] { emit webPageRequested(2); });
    onClick(panel_id::kProjectLoad, [this] { onProjectLoad(); });
    onClick(panel_id::kProjectSave, [this] { onProjectSave(); });
    onClick(panel_id::kSculptLoad, [this] { onSculptLoad(); });
    onClick(panel_id::kSculptErase, [this] { onErase(); });
    onClick(panel_id::kSculptUpdate, [this] { onUpdate(); });
    onClick(panel_id::kTextureLoad, [this] { onTextureLoad(); });
    // Each display button emits its own id, so one signal carries all of these commands.
    for (const int id : kDisplayButtonIds) {
        onClick(id, [this, id] { emit displayCommand(id); });
    }
    connect(topWindow_, &QCheckBox::clicked, this, [this](bool on) { emit topMostToggled(on); });
    // Each spin reports its field index along with its new position.
    for (int field = 0; field < kSpinFieldCount; ++field) {
        connect(spins_[static_cast<size_t>(field)], &QSpinBox::valueChanged, this,
                [this, field](int position) { onSpinChanged(field, position); });
    }
    connect(level_, &QComboBox::currentIndexChanged, this, &Ctmc012View::onLevelChanged);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &Ctmc012View::onSelectionChanged);
    connect(list_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int /*column*/) { onItemChanged(item); });
}

// Returns nullptr for an id that was never stored.
QWidget* Ctmc012View::control(int id) const {
    return controls_.value(id, nullptr);
}

// Needs the controls from the constructor. It turns Save off, places the two web pictures, picks
// the first level without a level change, sets the peer scale caption, creates the axis marker and
// starts the peer heartbeat.
void Ctmc012View::initialUpdate() {
    captureSave_->setEnabled(false);
    // These fixed pixel rectangles put the two pictures side by side at the top, 52 and 84 pixels
    // wide, and replace the geometry taken from the table.
    const QRect pictureAreas[2] = {{0, 0, 52, 36}, {52, 0, 84, 36}};
    const int pictureIds[2] = {panel_id::kUrl1, panel_id::kUrl2};
    for (int n = 0; n < 2; ++n) {
        const WebButtonPicture picture = webButtonPicture(n + 1);
        auto* button = static_cast<BitmapFrame*>(control(pictureIds[n]));
        button->setPicture(picture.pixels.data(), picture.width, picture.height);
        button->setGeometry(pictureAreas[n]);
    }
    {
        // Choosing the first level here is not a change of level.
        const QSignalBlocker quiet(level_);
        level_->setCurrentIndex(0);
    }
    peerScale_->setText(QString::fromUtf8(kPeerScaleCaption));
    model_.createAxisMarker();
    startPeerHeartbeat();
}

void Ctmc012View::setTopMostChecked(bool on) {
    topWindow_->setChecked(on);
}

// Finds the row whose stored mesh id equals the model's selected id; if several match, the last
// one wins, and no match clears the selection. Setting the current item can run the selection
// handling as well. The list and preview are then repainted and the change is broadcast.
void Ctmc012View::documentUpdated(int hint) {
    if (hint != kHintSelectionChanged) {
        return;
    }
    model_.imageList().selectedMesh();
    const int32_t selectedId = model_.imageList().selectedMeshId();
    QTreeWidgetItem* match = nullptr;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->data(0, Qt::UserRole).toInt() == selectedId) {
            match = item;
        }
    }
    if (match) {
        list_->setCurrentItem(match);
    } else {
        list_->clearSelection();
    }
    list_->viewport()->update();
    preview_->update();
    sceneChanged();
}

void Ctmc012View::rebuildImageList() {
    model_.imageList().rebuildImageList();
    showImageList();
}

// Each row stores its mesh id under Qt::UserRole in column 0, and its check box shows the mesh's
// visibility; a row whose mesh is not found starts unchecked.
void Ctmc012View::showImageList() {
    {
        // Filling the rows is not a user's change of check boxes.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const ImageListRow& row : imageListRows(model_)) {
            auto* item = new QTreeWidgetItem(
                QStringList{QString::fromStdString(row.fileName), QString::fromStdString(row.id),
                            QString::fromStdString(row.name), QString::fromStdString(row.size)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setData(0, Qt::UserRole, row.meshId);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const Mesh* mesh = model_.scene().findMesh(row.meshId);
            item->setCheckState(0, mesh && mesh->isVisible() ? Qt::Checked : Qt::Unchecked);
            list_->addTopLevelItem(item);
        }
    }
    // Selecting the last row runs the selection handling right here.
    if (const int rows = list_->topLevelItemCount(); rows > 0) {
        list_->setCurrentItem(list_->topLevelItem(rows - 1));
    }
    // Runs after the last row is selected, so the preview shows that mesh's texture.
    refreshTexturePreview();
    model_.imageList().selectedMesh();
}

// One flag for each row, in display order; the model matches them to its own rows by position.
std::vector<bool> Ctmc012View::rowChecks() const {
    std::vector<bool> checks;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        checks.push_back(list_->topLevelItem(row)->checkState(0) == Qt::Checked);
    }
    return checks;
}

// An empty selection only applies the row checks; the spins keep showing the last mesh.
void Ctmc012View::onSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        rowsChanged();
    } else {
        selectRow(selected.constFirst()->data(0, Qt::UserRole).toInt());
    }
}

// A check box change on the selected row repeats the full selection handling; on any other row it
// only applies the checks.
void Ctmc012View::onItemChanged(QTreeWidgetItem* item) {
    if (item->isSelected()) {
        selectRow(item->data(0, Qt::UserRole).toInt());
    } else {
        rowsChanged();
    }
}

// The model selects the mesh with the current row checks. A null result means nothing selectable,
// so only capture refresh is stopped.
void Ctmc012View::selectRow(int32_t meshId) {
    const Mesh* mesh = model_.imageList().selectRow(meshId, rowChecks());
    if (!mesh) {
        stopCaptureRefresh();
        return;
    }
    peerScale_->setText(QString::fromStdString(peerScaleText(*mesh)));
    // Checked before the spins run, because their handlers write values back into the mesh.
    const bool live = hasLiveTexture(model_.scene(), *mesh);
    showSpins(*mesh);
    refreshTexturePreview();
    // The spins tell the 3D view only when a value changed; a new selection
    // always has to reach it.
    sceneChanged();
    if (live) {
        captureRowSelected(meshId);
    } else {
        stopCaptureRefresh();
    }
    publishSelectionToPeer(meshId);
}

// Applies the visibility checks, tells the views, and ends any capture refresh, since no live row
// is selected any more.
void Ctmc012View::rowsChanged() {
    model_.imageList().setRowChecks(rowChecks());
    sceneChanged();
    stopCaptureRefresh();
}

// This is the spin round trip described for applyMeshToSpins, done field by field through the
// panel's spins.
void Ctmc012View::showSpins(const Mesh& mesh) {
    // Each position change writes its value back through onSpinChanged.
    const SpinPositions positions = spinPositionsFromMesh(mesh);
    for (int field = 0; field < kSpinFieldCount; ++field) {
        spins_[static_cast<size_t>(field)]->showValue(spinPositionAt(positions, field));
    }
}

// Ignored when no mesh is selected. Otherwise only the one component is written; for example, Move
// Y at position 150 stores 150 * 0.01f.
void Ctmc012View::onSpinChanged(int field, int position) {
    Mesh* mesh = model_.imageList().selectedMesh();
    if (!mesh) {
        return;
    }
    applySpinComponent(*mesh, field, position);
    sceneChanged();
}

// An index without a level puts the combo back on index 0 without a signal, and the current level
// is kept. setLevel and the broadcast still run in both cases.
void Ctmc012View::onLevelChanged(int index) {
    int32_t level = model_.currentLevel();
    if (const std::optional<int32_t> chosen = levelForComboIndex(index)) {
        level = *chosen;
    } else {
        const QSignalBlocker quiet(level_);
        level_->setCurrentIndex(0);
    }
    model_.setLevel(level);
    sceneChanged();
}

// Skipped while a capture flow has turned refresh off; with no flow, refresh is always on. A
// texture without pixels clears the preview.
void Ctmc012View::refreshTexturePreview() {
    if (!captureRefreshEnabled()) {
        return;
    }
    const Mesh* mesh = model_.imageList().selectedMesh();
    if (!mesh) {
        return;
    }
    const ImageBuffer* texture = model_.scene().findImage(mesh->textureId);
    if (texture && texture->hasPixels()) {
        preview_->setPicture(texture->pixels.data(), texture->width, texture->height);
    } else {
        preview_->clearPicture();
    }
}

// Without a flow there is no timer to stop, so only Save is disabled.
void Ctmc012View::stopCaptureRefresh() {
    if (capture_) {
        applyCaptureOutcome(capture_->stopCaptureTimer());
    } else {
        captureSave_->setEnabled(false);
    }
}

void Ctmc012View::onSculptLoad() {
    const auto path = chooseFile(FileDialogRequest::Mode::Open, kImageFilter, "tga");
    if (path && !path->empty()) {
        loadSculptFiles({QString::fromStdString(*path)});
    }
}

// The list is rebuilt after each file that loads, so each new mesh becomes the selected last row
// in turn; files that fail are skipped.
void Ctmc012View::loadSculptFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (model_.addSculptFromFile(path.toStdString()) >= 0) {
            rebuildImageList();
        }
    }
}

// The list is rebuilt and the change broadcast only when something was erased.
void Ctmc012View::onErase() {
    if (eraseSelectedSculpt(model_)) {
        showImageList();
        sceneChanged();
    }
}

// Broadcasts nothing and leaves the list as it is.
void Ctmc012View::onUpdate() {
    updateAllSculpts(model_);
}

// Capture refresh is stopped before the dialog opens. The preview refresh and broadcast run even
// when the dialog is cancelled or no mesh is selected.
void Ctmc012View::onTextureLoad() {
    stopCaptureRefresh();
    const auto path = chooseFile(FileDialogRequest::Mode::Open, kImageFilter, "tga");
    if (path && !path->empty()) {
        if (const Mesh* mesh = model_.imageList().selectedMesh()) {
            setTextureFromFile(model_.scene(), mesh->id, *path);
        }
    }
    refreshTexturePreview();
    sceneChanged();
}

void Ctmc012View::onProjectLoad() {
    const auto path = chooseFile(FileDialogRequest::Mode::Open, kProjectFilter, "krv");
    if (path && !path->empty()) {
        loadProjectFile(QString::fromStdString(*path));
    }
}

void Ctmc012View::onProjectSave() {
    const auto path = chooseFile(FileDialogRequest::Mode::Save, kProjectFilter, "krv");
    if (path && !path->empty()) {
        saveProjectFile(QString::fromStdString(*path));
    }
}

// The peer is connected before loading starts. loadProject rebuilds the model's image list, and
// showImageList only displays it. Selecting the last row reaches publishSelectionToPeer, which
// passes the loading flag along, so the flag is set around that call.
void Ctmc012View::loadProjectFile(const QString& path) {
    connectPeerForProjectLoad();
    std::string error;
    if (!loadProject(model_, path.toStdString(), error)) {
        dialogs().showMessage("The project could not be loaded.", error);
        return;
    }
    // The rebuilt list's selection still belongs to the load: it is not
    // published to the peer.
    model_.setLoadingProject(true);
    showImageList();
    model_.setLoadingProject(false);
    sceneChanged();
    emit projectFileChanged(path);
}

void Ctmc012View::saveProjectFile(const QString& path) {
    std::string error;
    if (!saveProject(model_, path.toStdString(), error)) {
        dialogs().showMessage("The project could not be saved.", error);
        return;
    }
    emit projectFileChanged(path);
}

// Sends kHintSceneChanged to the views, with this panel as the sender.
void Ctmc012View::sceneChanged() {
    views_.updateAllViews(this, kHintSceneChanged);
}

// Live capture: the flow decides, the panel follows its outcome with the
// capture timer, "-> Save", the preview and the other views.

void Ctmc012View::connectCapture() {
    // Everything is connected here, but capture starts disabled with the not-set-up tooltip until
    // setCapture supplies a flow.
    captureTimer_ = new QTimer(this);
    captureTimer_->setObjectName(QStringLiteral("Capture timer"));
    captureTimer_->setInterval(kCaptureTimerPeriodMs);
    connect(captureTimer_, &QTimer::timeout, this, &Ctmc012View::onCaptureTick);
    connect(captureButton_, &QAbstractButton::clicked, this, &Ctmc012View::onCaptureClicked);
    connect(captureSave_, &QAbstractButton::clicked, this, &Ctmc012View::onCaptureSaveClicked);
    disableCapture(QString::fromUtf8(kCaptureNotSetUp));
}

// The timer is stopped before the old flow is destroyed by the assignment, so the new flow starts
// with no timer running.
void Ctmc012View::setCapture(CaptureSource& source, ProcessRunner& runner, CaptureHost& host,
                             std::string executableDir) {
    captureTimer_->stop();
    capture_ =
        std::make_unique<CaptureFlow>(model_, source, runner, host, std::move(executableDir));
    captureButton_->setEnabled(true);
    captureButton_->setToolTip(QString::fromUtf8(kCaptureTip));
}

// Drops the flow and turns off the timer and both buttons; the reason is shown as the capture
// button's tooltip.
void Ctmc012View::disableCapture(const QString& reason) {
    captureTimer_->stop();
    capture_.reset();
    captureButton_->setEnabled(false);
    captureButton_->setToolTip(reason);
    captureSave_->setEnabled(false);
}

// With no flow, the preview always refreshes.
bool Ctmc012View::captureRefreshEnabled() const {
    return !capture_ || capture_->captureRefreshEnabled();
}

void Ctmc012View::onCaptureClicked() {
    if (!capture_) {
        return;
    }
    // The capture tool runs while this call waits for it; ticks delivered
    // while the main window is minimised or restored are left alone.
    captureToolRunning_ = true;
    const CaptureOutcome outcome = capture_->startCapture();
    captureToolRunning_ = false;
    applyCaptureOutcome(outcome);
}

void Ctmc012View::onCaptureSaveClicked() {
    if (capture_) {
        applyCaptureOutcome(capture_->onSaveButton());
    }
}

void Ctmc012View::onCaptureTick() {
    if (capture_ && !captureToolRunning_) {
        applyCaptureOutcome(capture_->onCaptureTimer());
    }
}

// Without a flow, a row with a live texture enables Save directly.
void Ctmc012View::captureRowSelected(int32_t meshId) {
    if (capture_) {
        applyCaptureOutcome(capture_->afterRowSelected(meshId));
    } else {
        captureSave_->setEnabled(true);
    }
}

// Save changes only when the outcome carries a value. After the timer and Save, the repaint,
// preview refresh and broadcast run in that order, each only when requested.
void Ctmc012View::applyCaptureOutcome(const CaptureOutcome& outcome) {
    switch (outcome.timer) {
        case CaptureOutcome::Timer::Keep:
            break;
        case CaptureOutcome::Timer::Restart:
            captureTimer_->start();  // a running timer starts its period anew
            break;
        case CaptureOutcome::Timer::Stop:
            captureTimer_->stop();
            break;
    }
    if (outcome.saveEnabled) {
        captureSave_->setEnabled(*outcome.saveEnabled);
    }
    if (outcome.repaintView) {
        emit viewRepaintRequested();
    }
    if (outcome.refreshPreview) {
        refreshTexturePreview();
    }
    if (outcome.broadcastUpdate) {
        sceneChanged();
    }
}

// Clearing the link stops the heartbeat, but setting one does not start it. Only initialUpdate
// starts it, so the link must be set before that call.
void Ctmc012View::setPeerLink(PeerLink* link) {
    peerLink_ = link;
    if (!link && peerHeartbeat_) {
        peerHeartbeat_->stop();
    }
}

// The timer is created once and reused. Its handler checks peerLink_ again because the link may be
// cleared later.
void Ctmc012View::startPeerHeartbeat() {
    if (!peerLink_) {
        return;
    }
    if (!peerHeartbeat_) {
        peerHeartbeat_ = new QTimer(this);
        peerHeartbeat_->setInterval(peer::kHeartbeatPeriod);
        connect(peerHeartbeat_, &QTimer::timeout, this, [this] {
            if (peerLink_) {
                peerLink_->heartbeat();
            }
        });
    }
    // The first beat at once: a peer started with the viewer need not wait.
    peerLink_->heartbeat();
    peerHeartbeat_->start();
}

// The model's loading flag goes with the mesh, so the peer can tell a load's selection from a
// user's.
void Ctmc012View::publishSelectionToPeer(int32_t meshId) {
    // Looked up again: the panel's own handling before may have changed the scene.
    if (const Mesh* mesh = model_.scene().findMesh(meshId); mesh && peerLink_) {
        peerLink_->publishSelection(*mesh, model_.loadingProject());
    }
}

void Ctmc012View::connectPeerForProjectLoad() {
    if (peerLink_) {
        peerLink_->connectForProjectLoad();
    }
}

}  // namespace kestrel
