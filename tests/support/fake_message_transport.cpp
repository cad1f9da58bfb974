/*
 * Keeps receivers in a map from handle to class name and handler. listen adds one, and the
 * Endpoint it returns removes it again when destroyed. send looks up the receiver, calls its
 * handler in place and logs the call in `sent`. Handles only count up, so a closed endpoint's
 * handle is never given out again.
 */
#include "tests/support/fake_message_transport.h"

namespace kestrel::test {

class FakeMessageTransport::Endpoint final : public MessageEndpoint {
public:
    Endpoint(FakeMessageTransport& transport, WindowHandle handle)
        : transport_(transport), handle_(handle) {}
    // Destroying the endpoint is what unregisters the receiver, after which find() no longer
    // returns its handle. The transport must outlive every endpoint, since each one holds a
    // reference to it.
    ~Endpoint() override { transport_.receivers_.erase(handle_); }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    WindowHandle handle() const override { return handle_; }
    int descriptor() const override { return -1; }

private:
    FakeMessageTransport& transport_;
    WindowHandle handle_;
};

std::unique_ptr<MessageEndpoint> FakeMessageTransport::listen(const std::string& windowClass,
                                                              MessageHandler handler,
                                                              std::string& error) {
    // An empty class is refused before a handle is used up.
    if (windowClass.empty()) {
        error = "A window class name is needed.";
        return nullptr;
    }
    const WindowHandle handle = nextHandle_++;
    receivers_[handle] = {windowClass, std::move(handler)};
    return std::make_unique<Endpoint>(*this, handle);
}

WindowHandle FakeMessageTransport::find(const std::string& windowClass) {
    // The map is ordered by handle, which is creation order, so the first match is the oldest live
    // endpoint.
    for (const auto& [handle, receiver] : receivers_) {
        if (receiver.windowClass == windowClass) {
            return handle;
        }
    }
    return kNoHandle;
}

SendResult FakeMessageTransport::send(WindowHandle receiver, const Message& message) {
    // Recorded before the handler runs, so nested sends follow their cause.
    const size_t index = sent.size();
    // The entry is stored by index, not by reference, because a nested send pushes onto `sent` and
    // may reallocate it. For example, if A's handler sends to B, A's entry sits at index 0 and B's
    // at 1. A's status is set only after B's handler has returned.
    sent.push_back({receiver, message, SendResult::Status::NoReceiver});
    SendResult result;
    const auto found = receivers_.find(receiver);
    // A silent receiver's handler is not called.
    if (found != receivers_.end() && silent.count(receiver) != 0) {
        result.status = SendResult::Status::NoAnswer;
    } else if (found != receivers_.end()) {
        // A copy: the handler may remove its own endpoint.
        const MessageHandler handler = found->second.handler;
        result.status = SendResult::Status::Answered;
        result.result = handler(message);
    }
    sent[index].status = result.status;
    return result;
}

std::vector<Message> FakeMessageTransport::sentTo(WindowHandle receiver) const {
    std::vector<Message> messages;
    for (const Sent& s : sent) {
        if (s.receiver == receiver) {
            messages.push_back(s.message);
        }
    }
    return messages;
}

}  // namespace kestrel::test
