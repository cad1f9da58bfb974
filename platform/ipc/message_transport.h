#pragma once
// Synchronous messages between the windows of two programs (the viewer and
// its peer editor): a window that receives messages owns an endpoint with a
// class name and a 32-bit handle; a sender finds a receiver by class name and
// sends to its handle, waiting for the receiver's result. While it waits, the
// sender keeps handling messages that arrive at its own endpoints, so two
// programs may send to each other in a nested way.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrel {

// A receiving window's handle; 0 means "none".
using WindowHandle = uint32_t;
inline constexpr WindowHandle kNoHandle = 0;

struct Message {
    uint32_t message = 0;
    WindowHandle sender = kNoHandle;  // the sending window, or 0
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Runs on the thread that dispatches (the user-interface thread) and
// returns the result the sender receives.
using MessageHandler = std::function<int64_t(const Message&)>;

struct SendResult {
    enum class Status {
        Answered,    // `result` holds the receiver's answer
        NoReceiver,  // no live endpoint has that handle
        NoAnswer,    // the receiver did not answer in time
        Broken,      // the connection ended without a valid answer
    };
    Status status = Status::NoReceiver;
    int64_t result = 0;

    bool answered() const { return status == Status::Answered; }
};

// A line for the user or the log, e.g. "The receiver did not answer."
std::string describe(SendResult::Status status);

// One receiving window's registration; removed when destroyed. An endpoint
// must not outlive the transport that made it.
class MessageEndpoint {
public:
    virtual ~MessageEndpoint() = default;
    virtual WindowHandle handle() const = 0;
    // A descriptor that becomes readable when a message waits for this
    // endpoint (for an event loop's notifier), or -1 when there is none.
    virtual int descriptor() const = 0;
};

class MessageTransport {
public:
    virtual ~MessageTransport() = default;

    // Registers a receiving window of `windowClass`; nullptr with `error`
    // set when that is impossible.
    virtual std::unique_ptr<MessageEndpoint> listen(const std::string& windowClass,
                                                    MessageHandler handler, std::string& error) = 0;
    // The handle of a live endpoint of `windowClass`, or kNoHandle.
    virtual WindowHandle find(const std::string& windowClass) = 0;
    // Delivers `message` to `receiver` and waits for its result.
    virtual SendResult send(WindowHandle receiver, const Message& message) = 0;
    // Handles every message already waiting at this transport's endpoints,
    // without waiting for more.
    virtual void dispatchPending() = 0;
};

}  // namespace kestrel
