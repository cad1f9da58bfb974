#pragma once
// A ProcessRunner for tests: records every start, runs a scripted action in
// place of the program (writing the file it would write, say) and returns a
// scripted outcome.

#include <functional>
#include <string>
#include <vector>

#include "platform/process/process_runner.h"

namespace kestrel::test {

class FakeProcessRunner : public ProcessRunner {
public:
    struct Call {
        std::string program;
        std::vector<std::string> args;
    };

    std::vector<Call> calls;
    std::function<void(const Call&)> action;
    ProcessOutcome outcome{ProcessOutcome::Kind::Exited, 0, {}};

    ProcessOutcome runAndWait(const std::string& program,
                              const std::vector<std::string>& args) override;
};

}  // namespace kestrel::test
