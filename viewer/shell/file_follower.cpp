/*
 * Joins a FileWatch descriptor to the Qt event loop. A socket notifier reads raw changes into
 * ChangeSettling, and a single-shot timer fires when the earliest change should have settled.
 * Settled files rebuild meshes through followChangedFiles before the views are told. As a
 * registered view, the follower re-syncs the watched files with the scene on every document
 * update, and setEnabled does the same. When no FileWatch opens, the notifier and timer are never
 * connected and the follower is not registered as a view.
 */
#include "viewer/shell/file_follower.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/watch/file_watch.h"
#include "viewer/scene/scene.h"

namespace kestrel {

FileFollower::FileFollower(Scene& scene, UpdateBroadcast& views, QObject* parent)
    : QObject(parent), scene_(scene), views_(views) {
    std::string error;
    watch_ = FileWatch::open(error);
    if (!watch_) {
        std::fprintf(stderr, "kestrelview: files are not followed: %s\n", error.c_str());
        return;
    }
    // The notifier is parented to this object so that Qt deletes it. It starts disabled, so
    // nothing is read until setEnabled(true).
    notifier_ = new QSocketNotifier(watch_->descriptor(), QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &FileFollower::readChanges);
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &FileFollower::followSettled);
    views_.addView(*this);
}

FileFollower::~FileFollower() {
    views_.removeView(*this);
}

void FileFollower::setEnabled(bool on) {
    // enabled_ can be true only with a watch, which followSettled relies on.
    enabled_ = on && watch_ != nullptr;
    if (!watch_) {
        return;
    }
    notifier_->setEnabled(enabled_);
    // Turning following off drops pending changes and the timer, so a later enable does not
    // rebuild from changes seen while it was off.
    if (!enabled_) {
        settleTimer_.stop();
        settling_.clear();
    }
    // With enabled_ false, followScene hands an empty list, which clears every watch.
    followScene();
}

void FileFollower::followScene() {
    if (!watch_) {
        return;
    }
    std::vector<std::string> problems;
    watch_->setFiles(enabled_ ? followedFiles(scene_) : std::vector<std::string>{}, problems);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "kestrelview: %s\n", problem.c_str());
    }
}

void FileFollower::documentUpdated(int /*hint*/) {
    followScene();
}

void FileFollower::readChanges() {
    // One timestamp is used for the whole batch read from the descriptor.
    const auto now = ChangeSettling::Clock::now();
    for (const std::string& file : watch_->takeChanges()) {
        settling_.noteChange(file, now);
    }
    scheduleSettle();
}

void FileFollower::scheduleSettle() {
    const auto due = settling_.nextSettle();
    if (!due) {
        return;
    }
    // Rounding up to whole milliseconds keeps the timer from firing just before the due time and
    // finding nothing settled; a due time 2.3 ms ahead waits 3 ms. A time already past becomes 0.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*due - ChangeSettling::Clock::now());
    settleTimer_.start(static_cast<int>(std::max<int64_t>(0, wait.count())));
}

void FileFollower::followSettled() {
    const std::vector<std::string> files = settling_.takeSettled(ChangeSettling::Clock::now());
    // The views are told, and the signal is sent, only when followChangedFiles reports rebuilt
    // meshes.
    if (!files.empty() && enabled_ && !followChangedFiles(scene_, files).empty()) {
        views_.updateAllViews(this, kHintSceneChanged);
        emit meshesFollowed();
    }
    // A folder made anew needs its watch again.
    followScene();
    // Changes that are still settling get the timer again.
    scheduleSettle();
}

}  // namespace kestrel
