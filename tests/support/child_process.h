#pragma once
// A program the test starts and owns: it gets SIGTERM when the test process
// dies (even by a crash or a timeout kill), so no child outlives its test.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"

namespace kestrel::test {

struct SpawnOptions {
    bool readStdout = false;  // standard output can be read with readLine()
    int passFd = -1;          // a descriptor the program inherits (else all close on exec)
};

class ChildProcess {
public:
    // Starts argv[0] (searched in PATH) with the rest as arguments; nullptr
    // when it cannot be started.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                               SpawnOptions options = {});
    // Kills the process if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 20s);
    void signal(int number);
    // The wait status once the process has ended, nullopt while it still
    // runs after `timeout`.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 20s);
    bool running() { return !waitExit(0ms).has_value(); }

private:
    ChildProcess(pid_t pid, int out) : pid_(pid), out_(out) {}

    pid_t pid_;
    int out_;
    std::string buffered_;
    std::optional<int> status_;
};

// The next line read from `fd`, keeping what follows it in `buffered`;
// nullopt at end of file or after `timeout`.
std::optional<std::string> readLineFrom(int fd, std::string& buffered,
                                        std::chrono::milliseconds timeout);

}  // namespace kestrel::test
