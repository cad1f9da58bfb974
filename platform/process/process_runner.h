#pragma once
// Starting another program and waiting until it ends (the viewer runs the
// capture tool this way and does nothing else meanwhile). The interface lets
// the viewer's tests script what the program "did" without starting one.

#include <string>
#include <vector>

namespace kestrel {

struct ProcessOutcome {
    enum class Kind {
        Exited,         // ran and ended; `code` is its exit status
        NotFound,       // no file at that path
        NotExecutable,  // the file exists but cannot be run
        Signalled,      // ended by a signal; `code` is the signal number
        StartFailed,    // could not be started for another reason
    };
    Kind kind = Kind::StartFailed;
    int code = 0;
    // For everything but Exited: what went wrong, naming the program.
    std::string message;

    bool exitedWith(int status) const { return kind == Kind::Exited && code == status; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts `program` (a path, not looked up in PATH, no shell) with `args`
    // after its own name, inheriting the environment and the standard
    // streams, and blocks until it has ended.
    virtual ProcessOutcome runAndWait(const std::string& program,
                                      const std::vector<std::string>& args) = 0;
};

}  // namespace kestrel
