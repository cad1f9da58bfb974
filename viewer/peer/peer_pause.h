#pragma once
// How the handshake and the selection wait let time pass: the real pause
// keeps answering messages that arrive meanwhile (the peer may deliver an
// item while the viewer waits for it); tests put in one that only counts.

#include <chrono>

#include "platform/ipc/message_transport.h"

namespace kestrel {

class PeerPause {
public:
    virtual ~PeerPause() = default;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

// Sleeps in short steps, handling the transport's waiting messages between them.
class ServingPause final : public PeerPause {
public:
    explicit ServingPause(MessageTransport& transport) : transport_(transport) {}
    void pause(std::chrono::milliseconds duration) override;

private:
    MessageTransport& transport_;
};

}  // namespace kestrel
