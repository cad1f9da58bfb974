/*
 * Adds the "Check sculpt map..." menu entry and shows its modal dialog. The entry is enabled only
 * when sculptImageOf finds a sculpt mesh whose image has pixels. When chosen, it looks the mesh up
 * again by id and calls showSculptCheckDialog. That function runs checkSculptMap on the image with
 * the mesh's stitch type. It shows the report text beside a sample picture drawn from the same
 * check result, and sizes the dialog to fit the picture within the screen.
 */
#include "viewer/shell/sculpt_check_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_sample_picture.h"
#include "viewer/shell/check_report.h"

namespace kestrel {
namespace {

// Returns null for no mesh, a non-sculpt mesh, a missing image or an image without pixels, so
// callers test a single pointer.
const ImageBuffer* sculptImageOf(const Scene& scene, const Mesh* mesh) {
    if (mesh == nullptr || mesh->kind != MeshKind::Sculpt) {
        return nullptr;
    }
    const ImageBuffer* image = scene.findImage(mesh->sculptImageId);
    return image != nullptr && image->hasPixels() ? image : nullptr;
}

// Each picture pixel holds red in bits 0-7, green in 8-15 and blue in 16-23, and qRgb repacks it;
// for example 0x00332211 gives red 0x11, green 0x22, blue 0x33.
QImage toQImage(const SamplePicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            // Pixels are stored row by row: (x, y) sits at y * width + x, so (2, 1) in a picture 4
            // wide is index 6.
            const uint32_t p = picture.pixels[static_cast<size_t>(y * picture.width + x)];
            line[x] = qRgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
        }
    }
    return image;
}

}  // namespace

void addCheckSculptMapAction(QMenu& menu, QWidget* parent, const Scene& scene, const Mesh* mesh) {
    QAction* action = menu.addAction(QStringLiteral("Check sculpt map..."));
    action->setEnabled(sculptImageOf(scene, mesh) != nullptr);
    // -1 stands for no mesh; the handler keeps only the id, never the pointer.
    const int32_t meshId = mesh != nullptr ? mesh->id : -1;
    // `scene` is captured by reference, so it must outlive the menu's action.
    QObject::connect(action, &QAction::triggered, parent, [parent, &scene, meshId] {
        // The mesh is looked up again: the menu may outlive it.
        if (const Mesh* chosen = scene.findMesh(meshId)) {
            showSculptCheckDialog(parent, scene, *chosen);
        }
    });
}

void showSculptCheckDialog(QWidget* parent, const Scene& scene, const Mesh& mesh) {
    const ImageBuffer* image = sculptImageOf(scene, &mesh);
    if (image == nullptr) {
        return;
    }
    CheckedMap map;
    // The report names the map by its path; an image without a path falls back to its name.
    map.path = image->path.empty() ? image->name : image->path;
    map.check = checkSculptMap(*image, mesh.stitch.type);

    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Check sculpt map"));
    dialog.setAccessibleName(QStringLiteral("Check sculpt map"));

    // Each widget is parented to the dialog on the stack, so all of them are destroyed with it
    // when this function returns.
    auto* report = new QPlainTextEdit(QString::fromStdString(checkReportText(map)), &dialog);
    report->setAccessibleName(QStringLiteral("Check report"));
    report->setReadOnly(true);
    // With no wrapping and a fixed-width font, each report line stays as checkReportText wrote it.
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    report->setMinimumSize(480, 360);

    auto* picture = new QLabel(&dialog);
    picture->setAccessibleName(QStringLiteral("Sample picture"));
    picture->setPixmap(QPixmap::fromImage(toQImage(drawSamplePicture(*image, map.check))));
    auto* pictureArea = new QScrollArea(&dialog);
    pictureArea->setAccessibleName(QStringLiteral("Sample picture area"));
    pictureArea->setWidget(picture);
    pictureArea->setMinimumSize(360, 360);

    // A plain Close button: the standard one carries an icon from the icon
    // theme, whose cache Qt clears at exit after the display may be gone.
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->setAccessibleName(QStringLiteral("Dialog buttons"));
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole)
        ->setAccessibleName(QStringLiteral("Close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* sideBySide = new QHBoxLayout;
    sideBySide->addWidget(report, 1);
    sideBySide->addWidget(pictureArea, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(sideBySide);
    layout->addWidget(buttons);
    // The picture is shown at its own size; the dialog opens large enough
    // to show all of it where the screen has the room, and scrolls if not.
    const QSize pictureExtra =
        (picture->sizeHint() - pictureArea->minimumSize()).expandedTo(QSize(0, 0));
    QSize wanted = dialog.sizeHint() + pictureExtra;
    if (const QScreen* screen = parent != nullptr ? parent->screen() : nullptr) {
        // The size is capped at nine tenths of the screen's available area; for example, 1920 x
        // 1080 caps it at 1728 x 972. Without a parent there is no cap.
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    }
    dialog.resize(wanted);
    // Runs modally and returns when the dialog is closed.
    dialog.exec();
}

}  // namespace kestrel
