/*
 * A Qt dialog that owns the Capture, OK and Cancel buttons, a CaptureFrame and four corner
 * previews, and switches between a compact strip and a full-desktop layout. Capture shrinks the
 * dialog to the strip and starts picking in the frame. The frame's `picked` signal enlarges the
 * dialog to the whole desktop. OK writes the picker's record through writeTextureIni and closes,
 * or reports the error and stays open. The control rectangles come from layoutDialog and the outer
 * size from dialogRect; this class only sizes itself and copies those rectangles onto its widgets.
 */
#include "capture/capture_dialog.h"

#include <QFont>
#include <QPushButton>

#include <algorithm>

#include "capture/capture_frame.h"
#include "capture/corner_preview.h"
#include "shared/texture_ini.h"

namespace kestrel {
namespace {

constexpr const char* kCannotSaveCapture = "The capture could not be saved.";

// A hidden placement with zero width leaves the widget's geometry untouched. One with a width,
// like the parked Capture button, is moved even though it is hidden and disabled.
void applyPlacement(QWidget* widget, const ControlPlacement& placement) {
    const Rect& r = placement.rect;
    if (placement.shown || r.width > 0) {
        widget->setGeometry(r.x, r.y, r.width, r.height);
    }
    widget->setEnabled(placement.shown);
    widget->setVisible(placement.shown);
}

}  // namespace

// Every child is created with the dialog as parent, so Qt deletes them with it. The previews are
// built in the order TL, TR, BL, BR to match layout.corners.
CaptureDialog::CaptureDialog(DesktopWindows& desktop, Dialogs& dialogs)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      desktop_(desktop),
      dialogs_(dialogs),
      captureButton_(new QPushButton(QStringLiteral("CAPTURE"), this)),
      okButton_(new QPushButton(QStringLiteral("O K"), this)),
      cancelButton_(new QPushButton(QStringLiteral("CANCEL"), this)),
      frame_(new CaptureFrame(desktop, this)),
      corners_{new CornerPreview(QStringLiteral("TL"), this),
               new CornerPreview(QStringLiteral("TR"), this),
               new CornerPreview(QStringLiteral("BL"), this),
               new CornerPreview(QStringLiteral("BR"), this)} {
    setWindowTitle(QStringLiteral("snapmate"));
    setAccessibleName(windowTitle());
    setFont(QFont(QStringLiteral("MS UI Gothic"), 9));
    // As the default button, Capture responds to Enter.
    captureButton_->setDefault(true);
    connect(captureButton_, &QPushButton::clicked, this, &CaptureDialog::onCapture);
    connect(okButton_, &QPushButton::clicked, this, &CaptureDialog::onOk);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(frame_, &CaptureFrame::picked, this, [this] { place(LayoutMode::FullDesktop); });
    // Lays out at the constructed size in the default Compact mode; the dialog is moved to its
    // desktop place only on the first show.
    applyLayout();
}

void CaptureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show moves the dialog to the compact strip; later shows keep its current
    // place.
    if (firstShow_) {
        firstShow_ = false;
        place(LayoutMode::Compact);
    }
}

void CaptureDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyLayout();
}

// The strip comes first, then the frame gets the previews so it can point them at the picker after
// detection.
void CaptureDialog::onCapture() {
    place(LayoutMode::Compact);
    frame_->setCorners(corners_);
    frame_->startPicking();
}

void CaptureDialog::onOk() {
    const std::string path = textureIniPath(executableDirectory());
    std::string error;
    if (writeTextureIni(path, frame_->picker().record(), &error)) {
        accept();
        return;
    }
    // The dialog stays open, so the picked region is not lost.
    dialogs_.showMessage(kCannotSaveCapture, error);
}

void CaptureDialog::place(LayoutMode mode) {
    const Size desktop = desktop_.screenSize();
    // For example, a 1920 x 1080 desktop in Compact mode gives a 384 x 216 rectangle at (0, 0).
    // The frame difference is then taken off so the outer window fits that rectangle.
    const Rect outer = dialogRect(mode, desktop.width, desktop.height);
    // The rectangle includes the window manager's frame, when there is one.
    const QSize frame = frameGeometry().size() - geometry().size();
    // The mode is set before resizing so that any layout run from here on, including one caused by
    // the resize, uses it.
    mode_ = mode;
    // The client size is clamped at zero when the window frame is larger than the rectangle.
    setFixedSize(std::max(0, outer.width - frame.width()),
                 std::max(0, outer.height - frame.height()));
    move(outer.x, outer.y);
    applyLayout();
}

void CaptureDialog::applyLayout() {
    // The layout is computed from the client size, not the outer rectangle.
    const DialogLayout layout = layoutDialog(mode_, width(), height());
    captureButton_->setText(QStringLiteral("Capture"));
    applyPlacement(captureButton_, layout.captureButton);
    applyPlacement(okButton_, layout.okButton);
    applyPlacement(cancelButton_, layout.cancelButton);
    applyPlacement(frame_, layout.frame);
    for (size_t i = 0; i < corners_.size(); ++i) {
        applyPlacement(corners_[i], layout.corners[i]);
    }
}

}  // namespace kestrel
