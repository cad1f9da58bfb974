// Round trip of one synchronous message between two processes over the
// peer link's transport: a forked child listens as the peer's main window
// and answers; the parent sends and times each send until the answer.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ipc/unix_message_transport.h"
#include "viewer/peer/peer_protocol.h"

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;

// The child treats this message number as a request to stop, and still answers it like any other.
constexpr uint32_t kQuit = 9999;

// Runs only in the forked child and ends it with std::_Exit, so no destructors or atexit handlers
// run in the child.
[[noreturn]] void serveAndExit(const std::string& directory) {
    std::string error;
    auto transport = UnixMessageTransport::open(directory, error);
    bool quit = false;
    auto endpoint = transport ? transport->listen(
                                    peer::kPeerFrameClass,
                                    [&](const Message& m) -> int64_t {
                                        // Answers wParam + 1, so the parent can check each answer
                                        // against what it sent.
                                        quit = m.message == kQuit;
                                        return static_cast<int64_t>(m.wParam) + 1;
                                    },
                                    error)
                              : nullptr;
    if (!endpoint) {
        std::fprintf(stderr, "bench_peer: %s\n", error.c_str());
        std::_Exit(1);
    }
    // Two minutes is the limit, so the child ends even if kQuit never arrives.
    const auto end = Clock::now() + std::chrono::minutes(2);
    while (!quit && Clock::now() < end) {
        transport->waitAndDispatch(std::chrono::milliseconds(100));
    }
    std::_Exit(0);
}

}  // namespace

int main() {
    // mkdtemp fills in the XXXXXX in place; the transport then lives in a "msg" subdirectory of
    // the new directory.
    char pattern[] = "/tmp/kestrel-bench-peer-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("bench_peer");
        return 1;
    }
    const std::string directory = std::string(pattern) + "/msg";
    std::string error;
    auto transport = UnixMessageTransport::open(directory, error);
    if (!transport) {
        std::fprintf(stderr, "bench_peer: %s\n", error.c_str());
        return 1;
    }
    // The child never returns from serveAndExit. The parent goes on to wait until the child's
    // listener can be found by class.
    const pid_t child = fork();
    if (child == 0) {
        serveAndExit(directory);
    }
    WindowHandle peerFrame = kNoHandle;
    const auto waitEnd = Clock::now() + std::chrono::seconds(20);
    // Polls every 5 ms for up to 20 s, servicing the parent's transport between tries.
    while ((peerFrame = transport->find(peer::kPeerFrameClass)) == kNoHandle &&
           Clock::now() < waitEnd) {
        transport->waitAndDispatch(std::chrono::milliseconds(5));
    }
    int failures = 0;
    std::vector<double> micros;
    constexpr int kRuns = 2000;
    // The loop is skipped entirely when the peer never appeared, which leaves micros empty.
    for (int i = 0; i < kRuns && peerFrame != kNoHandle; ++i) {
        const auto start = Clock::now();
        const SendResult result = transport->send(
            peerFrame, Message{peer::kWmPeerSelect, 0, static_cast<uint64_t>(i), 0});
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // A send counts as failed when it is unanswered or the answer is not i + 1; for i = 41 the
        // expected answer is 42.
        failures += result.answered() && result.result == i + 1 ? 0 : 1;
    }
    // Lets the child leave its loop before waitpid; otherwise the wait lasts until the child's
    // two-minute limit.
    transport->send(peerFrame, Message{kQuit, 0, 0, 0});
    waitpid(child, nullptr, 0);
    std::filesystem::remove_all(pattern);
    if (micros.empty()) {
        std::fprintf(stderr, "bench_peer: the peer process did not start listening\n");
        return 1;
    }
    // Sorting makes index size / 2 the median and size * 99 / 100 the 99th percentile; for 2000
    // sends these are 1000 and 1980.
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) {
        sum += m;
    }
    std::printf(
        "peer send round trip (%zu sends): mean %.1f us, median %.1f us, 99th %.1f us, "
        "max %.1f us, %d wrong or unanswered\n",
        micros.size(), sum / static_cast<double>(micros.size()), micros[micros.size() / 2],
        micros[micros.size() * 99 / 100], micros.back(), failures);
    return failures == 0 ? 0 : 1;
}
