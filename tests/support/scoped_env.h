#pragma once
// Sets or clears an environment variable for the lifetime of the guard and
// puts the previous value (or its absence) back, so that a test changing
// HOME or XDG_RUNTIME_DIR leaves the next test the environment it had.

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrel::test {

class ScopedEnv {
public:
    // `value` nullopt: unset the variable.
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            previous_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace kestrel::test
