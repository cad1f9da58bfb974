#pragma once
// MessageTransport on AF_UNIX SOCK_SEQPACKET sockets in one user's message
// directory. Every endpoint listens on "<class>.<handle>" (the handle as 8
// lower-case hex digits); a send connects, writes one request packet and
// waits for one reply packet on the same connection.
//
// Nothing here runs by itself: the owner calls dispatchPending() when an
// endpoint's descriptor() is readable (from its event loop's notifier), or
// waitAndDispatch() in a loop of its own. send() blocks its caller until the
// answer comes, handling meanwhile only requests for this transport's own
// endpoints, nothing else of the caller's event loop.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/message_transport.h"

namespace kestrel {

class UnixMessageTransport final : public MessageTransport {
public:
    // Where new handles come from; 0 and handles already in the directory
    // are skipped. Random by default.
    using HandleSource = std::function<uint32_t()>;

    static constexpr std::chrono::milliseconds kDefaultSendTimeout{10000};

    // Uses `directory` after prepareMessageDirectory; nullptr with `error`
    // set when it is refused.
    static std::unique_ptr<UnixMessageTransport> open(const std::string& directory,
                                                      std::string& error);

    ~UnixMessageTransport() override;
    UnixMessageTransport(const UnixMessageTransport&) = delete;
    UnixMessageTransport& operator=(const UnixMessageTransport&) = delete;

    std::unique_ptr<MessageEndpoint> listen(const std::string& windowClass, MessageHandler handler,
                                            std::string& error) override;
    WindowHandle find(const std::string& windowClass) override;
    SendResult send(WindowHandle receiver, const Message& message) override;
    void dispatchPending() override;

    // Waits up to `timeout` for a request at any endpoint and handles what
    // came; true when something was ready.
    bool waitAndDispatch(std::chrono::milliseconds timeout);

    void setSendTimeout(std::chrono::milliseconds timeout) { sendTimeout_ = timeout; }
    void setHandleSource(HandleSource source) { handleSource_ = std::move(source); }
    const std::string& directory() const { return directory_; }

private:
    class Endpoint;
    friend class Endpoint;

    explicit UnixMessageTransport(std::string directory);

    // Accepts and answers one waiting connection of endpoint `handle`; false
    // when none waits or the endpoint is gone.
    bool serveOne(WindowHandle handle);
    // Polls the connection `fd` (when >= 0) together with every endpoint
    // until the connection is readable or `deadline` passes, handling
    // requests to the endpoints meanwhile. True when `fd` became readable.
    bool waitServing(int fd, std::chrono::steady_clock::time_point deadline);
    // Socket file names in the directory ending in `handle`.
    std::vector<std::string> pathsOf(WindowHandle handle) const;
    Endpoint* endpointOf(WindowHandle handle) const;

    std::string directory_;
    std::chrono::milliseconds sendTimeout_ = kDefaultSendTimeout;
    HandleSource handleSource_;
    std::vector<Endpoint*> endpoints_;
};

}  // namespace kestrel
