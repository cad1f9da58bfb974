#pragma once
// ProcessRunner on posix_spawn and waitpid: the child is always reaped, also
// when the wait is interrupted by a signal.

#include "platform/process/process_runner.h"

namespace kestrel {

class SpawnProcessRunner final : public ProcessRunner {
public:
    ProcessOutcome runAndWait(const std::string& program,
                              const std::vector<std::string>& args) override;
};

}  // namespace kestrel
