#pragma once
// Follows the scene's sculpt images and textures as other programs save
// them: a change, once settled, rebuilds the meshes using the file as
// "Update" would, and the views are told. The files watched follow the
// scene: every document update (loads, Erase, projects, drops, peer items)
// re-reads which files the meshes use.

#include <QObject>
#include <QTimer>

#include <memory>

#include "viewer/panel/file_follow.h"
#include "viewer/scene/update_broadcast.h"

class QSocketNotifier;

namespace kestrel {

class FileWatch;
class Scene;

class FileFollower : public QObject, public DocumentView {
    Q_OBJECT
public:
    // scene and views must outlive the follower; it registers as a view.
    FileFollower(Scene& scene, UpdateBroadcast& views, QObject* parent = nullptr);
    ~FileFollower() override;

    // Off: nothing is watched and waiting changes are dropped. Without a
    // working file watch (inotify refused) following stays off.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Watches exactly the files the scene's meshes use now.
    void followScene();

    void documentUpdated(int hint) override;

signals:
    // Meshes were rebuilt from changed files (after the views were told).
    void meshesFollowed();

private:
    void readChanges();
    void followSettled();
    void scheduleSettle();

    Scene& scene_;
    UpdateBroadcast& views_;
    std::unique_ptr<FileWatch> watch_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settleTimer_;
    ChangeSettling settling_;
    bool enabled_ = false;
};

}  // namespace kestrel
