/*
 * Headless watch mode writes the outputs once and then rewrites them whenever followed input files
 * change and settle. A file watch and a signal descriptor for SIGINT and SIGTERM are opened first,
 * and the scene's files are followed before the first write. poll() then waits on both
 * descriptors, with a timeout set by the next settling deadline. Changes reported by the watch go
 * into ChangeSettling, and settled files are passed to followChangedFiles. After each pass, the
 * rendering contexts are released and the file set is followed again.
 */
#include "viewer/shell/headless_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/watch/file_watch.h"
#include "viewer/panel/file_follow.h"
#include "viewer/shell/headless_output.h"

namespace kestrel {
namespace {

// The stop signals as a readable descriptor; -1 with the reason on failure.
int openStopSignals(std::string& error) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // The signals must be blocked before signalfd, so that they queue on the descriptor instead of
    // ending the process through their default action.
    if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0) {
        error = std::string("cannot take the stop signals: ") + std::strerror(errno);
        return -1;
    }
    const int fd = signalfd(-1, &stop, SFD_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot take the stop signals: ") + std::strerror(errno);
    }
    return fd;
}

// Milliseconds until `due` for poll(); -1 (wait for ever) without one.
int pollTimeout(const std::optional<ChangeSettling::Clock::time_point>& due) {
    if (!due) {
        return -1;
    }
    // Rounding up keeps poll from waking just before the deadline and spinning: 0.3 ms left
    // becomes 1 ms, not 0.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*due - ChangeSettling::Clock::now());
    // A deadline already past gives 0, so poll returns at once and the settled files are taken.
    return static_cast<int>(std::max<int64_t>(0, wait.count()));
}

}  // namespace

bool watchAndRewrite(PanelModel& model, const CliOptions& options,
                     const std::function<void(const std::string&)>& report) {
    std::string error;
    const std::unique_ptr<FileWatch> watch = FileWatch::open(error);
    // The signal descriptor is opened only when the watch opened; otherwise stopFd stays -1 and
    // `error` holds the watch's reason.
    const int stopFd = watch ? openStopSignals(error) : -1;
    if (stopFd < 0) {
        report(error);
        return false;
    }
    Scene& scene = model.scene();
    const auto followScene = [&] {
        std::vector<std::string> problems;
        watch->setFiles(followedFiles(scene), problems);
        for (const std::string& problem : problems) {
            report("warning: " + problem);
        }
    };
    followScene();
    if (!writeOutputs(model, options, error)) {
        report(error);
        ::close(stopFd);
        return false;
    }
    scene.contextList().releaseAll();
    ChangeSettling settling;
    for (;;) {
        pollfd waits[2] = {{watch->descriptor(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(waits, 2, pollTimeout(settling.nextSettle())) < 0 && errno != EINTR) {
            report(std::string("cannot wait for changes: ") + std::strerror(errno));
            ::close(stopFd);
            return false;
        }
        // A stop request is checked before any changes are taken, so a pending save is not written
        // once a signal has arrived.
        if ((waits[1].revents & POLLIN) != 0) {
            ::close(stopFd);
            return true;
        }
        const auto now = ChangeSettling::Clock::now();
        for (const std::string& file : watch->takeChanges()) {
            settling.noteChange(file, now);
        }
        // This also runs on timeout wake-ups with no new changes; an empty result means nothing
        // has settled yet.
        const std::vector<std::string> settled = settling.takeSettled(now);
        if (settled.empty()) {
            continue;
        }
        // The outputs are rewritten only when following changed something in the scene. A failed
        // write is reported and the watch continues.
        if (!followChangedFiles(scene, settled).empty() && !writeOutputs(model, options, error)) {
            report(error);
        }
        // Each picture renders in a context of its own: none outlives it.
        scene.contextList().releaseAll();
        // Reloading may change which files the scene uses, so the watch list is rebuilt after
        // every settled batch.
        followScene();
    }
}

}  // namespace kestrel
