/*
 * Records each start, lets the scripted action see that call, for example to write expected files,
 * then returns the fixed outcome.
 */
#include "tests/support/fake_process_runner.h"

namespace kestrel::test {

ProcessOutcome FakeProcessRunner::runAndWait(const std::string& program,
                                             const std::vector<std::string>& args) {
    calls.push_back({program, args});
    if (action) {
        action(calls.back());
    }
    return outcome;
}

}  // namespace kestrel::test
