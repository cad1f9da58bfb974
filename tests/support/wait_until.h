#pragma once
// Waiting for something a test can observe, with a deadline instead of a
// fixed sleep: a loaded machine only makes the wait longer, never wrong.

#include <chrono>
#include <thread>

namespace kestrel::test {

using namespace std::chrono_literals;

// Calls `condition` every 10 ms until it holds or `timeout` has passed;
// whether it held at the end.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace kestrel::test
