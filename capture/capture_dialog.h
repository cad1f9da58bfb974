#pragma once
// The snapmate dialog: "Capture" starts picking a window, "O K" writes the
// picked window and region to "texture.ini", "CANCEL" (or Escape) leaves
// without writing.

#include <QDialog>

#include <array>

#include "capture/capture_layout.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/dialogs/dialogs.h"

class QPushButton;

namespace kestrel {

class CaptureFrame;
class CornerPreview;

class CaptureDialog : public QDialog {
    Q_OBJECT

public:
    // `desktop` and `dialogs` (which reports a file that cannot be written)
    // must outlive the dialog.
    CaptureDialog(DesktopWindows& desktop, Dialogs& dialogs);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onCapture();
    void onOk();
    // Moves the dialog to the layout's place on the desktop and lays it out.
    void place(LayoutMode mode);
    void applyLayout();

    DesktopWindows& desktop_;
    Dialogs& dialogs_;
    LayoutMode mode_ = LayoutMode::Compact;
    bool firstShow_ = true;
    QPushButton* captureButton_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    CaptureFrame* frame_;
    std::array<CornerPreview*, 4> corners_;
};

}  // namespace kestrel
