/*
 * Builds the "Stitching" submenu from the options of the mesh that is selected when the menu
 * opens. Four exclusive type entries and the Mirror and Invert checks each get a handler made by
 * `change`. When an entry fires, its handler looks the mesh up by id and applies one edit to a
 * copy of its options. Only when the copy differs and setMeshStitch accepts it does the handler
 * tell every view with kHintSceneChanged.
 */
#include "viewer/shell/stitch_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <functional>

#include "viewer/shell/document.h"

namespace kestrel {
namespace {

// The loop casts index k to StitchType, so entry k must be the text of the type whose value is k.
constexpr const char* kTypeTexts[] = {"Sphere", "Torus", "Cylinder", "Plane"};

QAction* addCheck(QMenu& menu, const QString& text, bool checked, bool enabled) {
    QAction* action = menu.addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    action->setEnabled(enabled);
    // Accessibility tools read actions by their text; the object name lets
    // tests and scripts find them the same way.
    action->setObjectName(text);
    return action;
}

}  // namespace

QMenu* addStitchMenu(QMenu& menu, Document& document) {
    QMenu* stitching = menu.addMenu(QStringLiteral("Stitching"));
    stitching->setObjectName(QStringLiteral("Stitching"));
    stitching->setAccessibleName(QStringLiteral("Stitching"));
    stitching->menuAction()->setObjectName(QStringLiteral("Stitching"));

    const Mesh* selected = document.panel().imageList().selectedMesh();
    const bool usable = selected != nullptr && selected->kind == MeshKind::Sculpt;
    // Without a sculpt mesh, the default options are shown and every entry is disabled.
    const StitchOptions current = usable ? selected->stitch : StitchOptions{};
    const int32_t meshId = usable ? selected->id : -1;

    // Each entry changes one part of the options the mesh has when it fires.
    auto change = [&document, meshId](std::function<void(StitchOptions&)> edit) {
        return [&document, meshId, edit] {
            Mesh* mesh = document.scene().findMesh(meshId);
            if (mesh == nullptr) {
                return;
            }
            StitchOptions options = mesh->stitch;
            edit(options);
            // Unchanged options rebuild nothing and send no update, for example when the type that
            // is already checked is chosen again.
            if (options != mesh->stitch && document.panel().setMeshStitch(meshId, options)) {
                document.updateAllViews(nullptr, kHintSceneChanged);
            }
        };
    };

    auto* types = new QActionGroup(stitching);
    // An exclusive group, so checking one type unchecks the other three.
    types->setExclusive(true);
    for (int k = 0; k < 4; ++k) {
        const auto type = static_cast<StitchType>(k);
        QAction* action =
            addCheck(*stitching, QString::fromLatin1(kTypeTexts[k]), current.type == type, usable);
        types->addAction(action);
        QObject::connect(action, &QAction::triggered, stitching,
                         change([type](StitchOptions& options) { options.type = type; }));
    }
    stitching->addSeparator();
    QAction* mirror = addCheck(*stitching, QStringLiteral("Mirror"), current.mirror, usable);
    QObject::connect(mirror, &QAction::triggered, stitching,
                     change([](StitchOptions& options) { options.mirror = !options.mirror; }));
    QAction* invert = addCheck(*stitching, QStringLiteral("Invert"), current.invert, usable);
    QObject::connect(invert, &QAction::triggered, stitching,
                     change([](StitchOptions& options) { options.invert = !options.invert; }));
    return stitching;
}

}  // namespace kestrel
