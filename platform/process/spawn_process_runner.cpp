/*
 * Runs another program through posix_spawn with a clean signal state and waits for it, turning
 * each way it can fail or end into a ProcessOutcome. Start errors come straight back from
 * posix_spawn and are sorted by startFailure. After a successful start, waitpid repeats until it
 * succeeds or fails for a reason other than EINTR.
 */
#include "platform/process/spawn_process_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

// This is declared at global scope, outside the namespace, so it names the C library's environment
// array that the child inherits.
extern char** environ;

namespace kestrel {
namespace {

// ENOTDIR also covers a path component that is not a directory. `code` keeps the errno in every
// case.
ProcessOutcome startFailure(int err, const std::string& program) {
    ProcessOutcome outcome;
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            outcome.kind = ProcessOutcome::Kind::NotFound;
            outcome.message = program + " was not found.";
            break;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case EISDIR:
            outcome.kind = ProcessOutcome::Kind::NotExecutable;
            outcome.message = program + " cannot be run: " + std::strerror(err) + ".";
            break;
        default:
            outcome.kind = ProcessOutcome::Kind::StartFailed;
            outcome.message = program + " could not be started: " + std::strerror(err) + ".";
            break;
    }
    outcome.code = err;
    return outcome;
}

// The child starts with no blocked signals and default dispositions, whatever
// this process has set up for itself (an ignored SIGPIPE, say).
class SpawnAttributes {
public:
    // Ignored signals would otherwise stay ignored across exec. The default set covers every
    // signal, and the empty mask replaces whatever this thread blocks.
    SpawnAttributes() {
        posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

}  // namespace

ProcessOutcome SpawnProcessRunner::runAndWait(const std::string& program,
                                              const std::vector<std::string>& args) {
    // posix_spawn takes non-const pointers but does not change the strings, which outlive the
    // call. The array ends with the required null.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    pid_t pid = -1;
    // glibc reports a failed exec (missing file, no permission) here, not as
    // an exit status of the child.
    const int err =
        posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), environ);
    if (err != 0) {
        return startFailure(err, program);
    }

    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);

    ProcessOutcome outcome;
    if (waited < 0) {
        outcome.kind = ProcessOutcome::Kind::StartFailed;
        outcome.code = errno;
        outcome.message = "Lost track of " + program + ": " + std::strerror(errno) + ".";
    } else if (WIFEXITED(status)) {
        outcome.kind = ProcessOutcome::Kind::Exited;
        outcome.code = WEXITSTATUS(status);
    } else {
        outcome.kind = ProcessOutcome::Kind::Signalled;
        outcome.code = WTERMSIG(status);
        outcome.message = program + " was ended by signal " + std::to_string(outcome.code) + " (" +
                          strsignal(outcome.code) + ").";
    }
    return outcome;
}

}  // namespace kestrel
