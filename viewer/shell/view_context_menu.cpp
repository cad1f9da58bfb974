#include "viewer/shell/view_context_menu.h"

#include <QAction>
#include <QMenu>

namespace kestrel {

std::unique_ptr<QMenu> ViewContextMenu::build(QWidget* parent) const {
    auto menu = std::make_unique<QMenu>(parent);
    menu->setAccessibleName(QStringLiteral("3D view menu"));
    for (const Entry& entry : entries_) {
        entry(*menu);
    }
    return menu;
}

QAction* addCheckEntry(QMenu& menu, const QString& text, bool checked,
                       const std::function<void(bool)>& toggled) {
    // No mnemonic in the text: menus name an entry to assistive tools by it.
    QAction* action = menu.addAction(text);
    action->setObjectName(text);
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::toggled, &menu, [toggled](bool on) { toggled(on); });
    return action;
}

}  // namespace kestrel
