// A second program for the transport tests: it listens as one receiving
// window and answers
//   message 1: wParam + lParam
//   message 2: the sender's handle
//   message 3: sends message 7 with the same wParam back to the sender and
//              answers that result + 1 (-1 when the sender did not answer)
//   message 9: 0, then the program ends.
// It ends by itself after a minute so that a failed test leaves nothing.
// Usage: message_peer_helper <directory> <class>

#include <chrono>
#include <cstdio>

#include "platform/ipc/unix_message_transport.h"

int main(int argc, char** argv) {
    using namespace kestrel;
    if (argc != 3) {
        std::fprintf(stderr, "usage: message_peer_helper <directory> <class>\n");
        return 2;
    }
    std::string error;
    auto transport = UnixMessageTransport::open(argv[1], error);
    if (!transport) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    bool quit = false;
    auto endpoint = transport->listen(
        argv[2],
        [&](const Message& m) -> int64_t {
            switch (m.message) {
                case 1:
                    return static_cast<int64_t>(m.wParam) + m.lParam;
                case 2:
                    return m.sender;
                case 3: {
                    const SendResult back = transport->send(m.sender, Message{7, 0, m.wParam, 0});
                    return back.answered() ? back.result + 1 : -1;
                }
                case 9:
                    quit = true;
                    return 0;
                default:
                    return -2;
            }
        },
        error);
    if (!endpoint) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!quit && std::chrono::steady_clock::now() < end) {
        transport->waitAndDispatch(std::chrono::milliseconds(200));
    }
    return 0;
}
