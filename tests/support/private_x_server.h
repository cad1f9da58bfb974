#pragma once
// An Xvfb of the test's own: the tests decide its screen, nothing else draws
// on it, and no other test or user sees what they do there.

#include <memory>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace kestrel::test {

class PrivateXServer {
public:
    // Starts Xvfb with one screen ("WIDTHxHEIGHTxDEPTH") on a display
    // number it picks itself and points DISPLAY at it; nullptr (with the
    // reason in `error`) when it does not come up.
    static std::unique_ptr<PrivateXServer> start(const std::string& screen, std::string* error);
    // Stops the server and gives DISPLAY back its earlier value.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }

private:
    PrivateXServer(std::unique_ptr<ChildProcess> process, std::string display,
                   std::optional<std::string> previousDisplay)
        : process_(std::move(process)),
          display_(std::move(display)),
          previousDisplay_(std::move(previousDisplay)) {}

    std::unique_ptr<ChildProcess> process_;
    std::string display_;
    std::optional<std::string> previousDisplay_;
};

}  // namespace kestrel::test
