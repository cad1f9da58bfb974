#pragma once
// The 3D view's context menu (right button). It is built afresh each time it
// opens, from entries added once with one call each, so that every entry
// shows the state of the moment.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace kestrel {

class ViewContextMenu {
public:
    using Entry = std::function<void(QMenu&)>;

    // Entries appear in the order they were added.
    void add(Entry entry) { entries_.push_back(std::move(entry)); }

    // A new menu with every entry; the caller shows it.
    std::unique_ptr<QMenu> build(QWidget* parent) const;

private:
    std::vector<Entry> entries_;
};

// A check entry named `text` (also its accessible name), showing `checked`;
// choosing it calls `toggled` with the new state.
QAction* addCheckEntry(QMenu& menu, const QString& text, bool checked,
                       const std::function<void(bool)>& toggled);

}  // namespace kestrel
