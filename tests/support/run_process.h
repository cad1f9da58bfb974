/*
 * Starts a program with posix_spawn, with stdin read from /dev/null and stdout and stderr written
 * to two files in a TempDir that the Process owns. The child's environment is the test's own,
 * minus any variables named in `unset`. running() polls without blocking, wait() blocks, and
 * stop() sends SIGTERM and then SIGKILL if the program has not ended before waitUntil's deadline.
 * Whichever of these sees the end calls finish(), which stores the exit code, sets pid_ to -1 and
 * reads both capture files into result_, so later calls return that stored result without waiting
 * again. runProcess is the run-to-the-end shortcut.
 */
#pragma once
// Starts programs with stdout and stderr captured in files, no shell
// involved: run to the end, or started and stopped by the test.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace kestrel::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, because nothing is copied from the closed
// stream.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Process {
public:
    // `unset` names environment variables the program does not get.
    Process(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& unset = {}) {
        // These pointers point into `program` and `args`, which outlive the spawn; the const_cast
        // only fits posix_spawn's char* const[] parameter.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) {
            bool keep = true;
            for (const std::string& name : unset) {
                // The '=' is part of the match, so unsetting "HOME" does not also drop a variable
                // such as "HOMEDIR".
                keep = keep && std::strncmp(*e, (name + "=").c_str(), name.size() + 1) != 0;
            }
            if (keep) {
                env.push_back(*e);
            }
        }
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // O_CREAT without O_TRUNC is enough here because each Process gets a fresh directory, so
        // these files never exist yet.
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT, 0600);
        // If the spawn fails, pid_ is -1, so started() is false and the destructor does not call
        // stop().
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0) {
            stop();
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }

    // True while the program has not ended.
    bool running() {
        int status = 0;
        // waitpid returns 0 while the child is still alive; any other result means the child has
        // been reaped, or cannot be waited on, so finish() records the end.
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == 0) {
            return pid_ > 0;
        }
        finish(status);
        return false;
    }

    ProcessResult wait() {
        int status = 0;
        while (pid_ > 0 && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        finish(status);
        return result_;
    }

    // Asks the program to end; kills it if it has not after 20 s.
    ProcessResult stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // When running() sees the end, it calls finish(), so the wait() below finds pid_ at -1
            // and only returns result_.
            if (!waitUntil([this] { return !running(); })) {
                kill(pid_, SIGKILL);
            }
        }
        return wait();
    }

private:
    void finish(int status) {
        // A program killed by a signal keeps exitCode at -1.
        if (pid_ > 0 && WIFEXITED(status)) {
            result_.exitCode = WEXITSTATUS(status);
        }
        pid_ = -1;
        result_.out = readText(outPath_);
        result_.err = readText(errPath_);
    }

    // Members are initialised in declaration order, so capture_ exists before file() builds the
    // two paths from it.
    TempDir capture_;
    std::string outPath_ = capture_.file("stdout");
    std::string errPath_ = capture_.file("stderr");
    pid_t pid_ = -1;
    ProcessResult result_;
};

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& unset = {}) {
    Process process(program, args, unset);
    if (!process.started()) {
        return {-1, "", "could not start " + program};
    }
    return process.wait();
}

}  // namespace kestrel::test
