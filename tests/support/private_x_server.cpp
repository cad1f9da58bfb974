/*
 * start makes a pipe and launches Xvfb with the pipe's write end. It reads the display number Xvfb
 * writes there, then points DISPLAY at it while keeping the earlier value. The object owns the
 * child process. Its destructor stops Xvfb and puts DISPLAY back.
 */
#include "tests/support/private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace kestrel::test {

std::unique_ptr<PrivateXServer> PrivateXServer::start(const std::string& screen,
                                                      std::string* error) {
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends from leaking into children, so only the end passed with passFd
    // reaches Xvfb.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "no pipe for Xvfb's display number";
        return nullptr;
    }
    // Xvfb chooses a free display number and writes it to the descriptor
    // given with -displayfd once it accepts connections.
    auto process = ChildProcess::start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                        "0", screen, "-nolisten", "tcp", "-noreset"},
                                       {.passFd = fds[1]});
    // Closing our write end leaves Xvfb's as the only one, so the pipe reaches end of file if Xvfb
    // exits without writing.
    close(fds[1]);
    std::string buffered;
    std::optional<std::string> number =
        process ? readLineFrom(fds[0], buffered, 30s) : std::nullopt;
    close(fds[0]);
    if (!process) {
        *error = "Xvfb could not be started (is it installed?)";
        return nullptr;
    }
    // For example, a line "1" from Xvfb makes DISPLAY ":1".
    if (!number || number->empty()) {
        *error = "Xvfb -screen 0 " + screen + " gave no display number within 30 s";
        return nullptr;
    }
    // The earlier DISPLAY is read before it is overwritten, because the destructor restores it, or
    // unsets DISPLAY when there was none.
    const char* previous = std::getenv("DISPLAY");
    std::string display = ":" + *number;
    setenv("DISPLAY", display.c_str(), 1);
    return std::unique_ptr<PrivateXServer>(
        new PrivateXServer(std::move(process), std::move(display),
                           previous ? std::optional<std::string>(previous) : std::nullopt));
}

PrivateXServer::~PrivateXServer() {
    // SIGTERM first, then up to 10 s for Xvfb to exit, before DISPLAY is given back.
    process_->signal(SIGTERM);
    process_->waitExit(10s);
    if (previousDisplay_) {
        setenv("DISPLAY", previousDisplay_->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace kestrel::test
