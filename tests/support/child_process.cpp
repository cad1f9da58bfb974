/*
 * Starts test programs with fork and execvp, optionally piping their standard output back, and
 * reads that output line by line within a deadline. start() learns whether exec worked through a
 * close-on-exec pipe: the child writes errno there only when exec fails, so end of file means
 * success. The object owns the pid and the read end of the output pipe. waitExit() records the
 * wait status once; signal() and the destructor act only while no status is recorded, and the
 * destructor kills and reaps a child that is still running.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kestrel::test {

// A line already buffered is returned before any polling. The time left is recomputed on each
// turn, so a poll that times out or is interrupted loops back and then gives up at the deadline.
// End of file or a read error returns nullopt, even with a partial line buffered. For example,
// buffered "a\nb" returns "a" and keeps "b".
std::optional<std::string> readLineFrom(int fd, std::string& buffered,
                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto newline = buffered.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered.substr(0, newline);
            buffered.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // fd is -1 when start() made no output pipe, so readLine() on such a child returns
        // nullopt.
        if (fd < 0 || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            return std::nullopt;
        }
        buffered.append(chunk, static_cast<size_t>(n));
    }
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  SpawnOptions options) {
    if (argv.empty()) {
        return nullptr;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // execvp takes non-const char pointers. The strings stay alive in `argv` until exec.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int out[2] = {-1, -1};
    if (options.readStdout && pipe2(out, O_CLOEXEC) != 0) {
        return nullptr;
    }
    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int execError[2] = {-1, -1};
    if (pipe2(execError, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return nullptr;
    }
    // The parent's pid is taken before fork, so the child can tell whether the parent died before
    // prctl took effect.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that is already gone would never send the death signal, so the child exits at
        // once.
        if (getppid() != parent) {
            _exit(127);
        }
        if (options.readStdout) {
            dup2(out[1], STDOUT_FILENO);
        }
        if (options.passFd >= 0) {
            // Clearing FD_CLOEXEC is what lets passFd survive exec, while every pipe descriptor
            // still closes.
            fcntl(options.passFd, F_SETFD, 0);
        }
        execvp(args[0], args.data());
        const int error = errno;
        (void)!write(execError[1], &error, sizeof error);
        _exit(127);
    }
    // The parent must drop its copy of the write end, or the read below would never see end of
    // file.
    close(execError[1]);
    if (out[1] >= 0) {
        close(out[1]);
    }
    int error = 0;
    ssize_t got = -1;
    if (pid > 0) {
        // The read is retried on EINTR. It yields 0 when exec closed the pipe and sizeof error
        // when the child reported a failure.
        while ((got = read(execError[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
    }
    close(execError[0]);
    // A failed exec leaves a child that exits with 127. It is reaped here so no zombie remains.
    if (pid < 0 || got > 0) {
        if (pid > 0) {
            waitpid(pid, nullptr, 0);
        }
        if (out[0] >= 0) {
            close(out[0]);
        }
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, out[0]));
}

// A child whose status is unknown may still run, so it is killed and waited for. A recorded status
// means it is already reaped.
ChildProcess::~ChildProcess() {
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) {
        close(out_);
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    return readLineFrom(out_, buffered_, timeout);
}

// Once the child is reaped its pid may belong to another process, so no signal is sent.
void ChildProcess::signal(int number) {
    if (!status_) {
        kill(pid_, number);
    }
}

// waitpid with WNOHANG is polled until the deadline. The first status found is stored, so later
// calls and running() return it without waiting again.
std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    waitUntil(
        [this] {
            int status = 0;
            if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            }
            return status_.has_value();
        },
        timeout);
    return status_;
}

}  // namespace kestrel::test
