#pragma once
// An in-process MessageTransport for tests: a send calls the receiver's
// handler directly (so a handler may send in turn, as between two real
// programs) and is recorded. Handles count up from 0x10001 in the order the
// endpoints were made; find() returns the oldest live endpoint of a class.
// A handle in `silent` takes messages but never answers.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ipc/message_transport.h"

namespace kestrel::test {

class FakeMessageTransport : public MessageTransport {
public:
    struct Sent {
        WindowHandle receiver;
        Message message;
        SendResult::Status status;
    };

    std::vector<Sent> sent;
    std::set<WindowHandle> silent;

    std::unique_ptr<MessageEndpoint> listen(const std::string& windowClass, MessageHandler handler,
                                            std::string& error) override;
    WindowHandle find(const std::string& windowClass) override;
    SendResult send(WindowHandle receiver, const Message& message) override;
    void dispatchPending() override {}

    // Messages sent to `receiver`, oldest first.
    std::vector<Message> sentTo(WindowHandle receiver) const;

private:
    class Endpoint;

    struct Receiver {
        std::string windowClass;
        MessageHandler handler;
    };

    std::map<WindowHandle, Receiver> receivers_;
    WindowHandle nextHandle_ = 0x10001;
};

}  // namespace kestrel::test
