/*
 * Carries single request/reply exchanges over SOCK_SEQPACKET Unix sockets whose file names hold a
 * window class and a handle. listen() binds a socket under a fresh handle and wraps it in an
 * Endpoint that adds itself to endpoints_. find() scans the directory and probes candidates by
 * connecting. send() connects, writes one request and waits for one reply. While send() waits,
 * waitServing() keeps answering this transport's own endpoints through serveOne(), so a peer
 * sending to this program meanwhile still gets its answer.
 */
#include "platform/ipc/unix_message_transport.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "platform/ipc/message_directory.h"
#include "platform/ipc/message_wire.h"
#include "shared/file_io.h"

namespace kestrel {
namespace {

using Clock = std::chrono::steady_clock;

// How long an accepted connection may take to deliver its request before it
// is dropped; a sender writes right after connecting.
constexpr std::chrono::milliseconds kRequestWait{1000};
// Up to 16 connections may wait per endpoint. Past that, a nonblocking connect fails with EAGAIN,
// which send() treats as busy and find() treats as alive.
constexpr int kListenBacklog = 16;
// listen() gives up after this many candidate handles that were kNoHandle, already present in the
// directory, or taken between the check and bind().
constexpr int kHandleAttempts = 64;
// Larger than any valid packet, so that a longer one shows up as too long.
constexpr size_t kReceiveBuffer = 64;

std::string handleText(WindowHandle handle) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", handle);
    return text;
}

// The handle of a socket name "<class>.<8 lower-case hex digits>", or 0.
WindowHandle handleOfName(const std::string& name) {
    // The last dot splits the class from the handle, so a class may itself contain dots:
    // "a.b.0000002a" yields 0x2a. "." and ".." fail the length test, and upper-case digits are
    // refused, matching the form handleText writes.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 != 8) {
        return kNoHandle;
    }
    WindowHandle handle = 0;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c >= '0' && c <= '9') {
            handle = handle * 16 + static_cast<WindowHandle>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            handle = handle * 16 + static_cast<WindowHandle>(c - 'a' + 10);
        } else {
            return kNoHandle;
        }
    }
    return handle;
}

// Sorting makes find() pick the same match every time when several sockets of one class exist. An
// unreadable directory gives an empty list.
std::vector<std::string> directoryNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket of the transport's kind; held in an FdGuard, which closes it.
int newSocket() {
    // The socket is nonblocking, so connect() reports a full queue as EAGAIN at once, and
    // accept4() on a listening socket returns instead of waiting when nobody is queued.
    return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}
using Socket = FdGuard;

// Starts a connection to the socket at `path`: 0 when connected, else the
// errno (EAGAIN: alive but its queue is full; ECONNREFUSED: nobody listens).
int connectTo(const Socket& socket, const std::string& path) {
    sockaddr_un address;
    if (socket.get() < 0 || !fillAddress(path, address)) {
        return socket.get() < 0 ? errno : ENAMETOOLONG;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return 0;
    }
    return errno;
}

// One packet from `fd` without waiting; its full length even when longer
// than the buffer, -1 when nothing is there or the read failed.
ssize_t receivePacket(int fd, uint8_t (&buffer)[kReceiveBuffer]) {
    ssize_t n = -1;
    do {
        // MSG_TRUNC makes recv report the packet's real length. A 100-byte packet returns 100 with
        // only 64 bytes copied, and the decoders reject it by size; 0 means the peer closed
        // without sending.
        n = ::recv(fd, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n;
}

int pollFor(std::vector<pollfd>& fds, Clock::time_point deadline) {
    // The remaining time is taken in whole milliseconds and clamped to 0..1000000. A past
    // deadline, or 0.9 ms left, gives a timeout of 0: one check without waiting. An interrupted
    // poll counts as nothing ready.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, 1000000));
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    return ready < 0 && errno == EINTR ? 0 : ready;
}

bool validClassName(const std::string& windowClass) {
    return !windowClass.empty() && windowClass.find('/') == std::string::npos &&
           windowClass.find('\0') == std::string::npos;
}

}  // namespace

class UnixMessageTransport::Endpoint final : public MessageEndpoint {
public:
    Endpoint(UnixMessageTransport& transport, WindowHandle handle, int fd, std::string path,
             MessageHandler handler)
        : transport_(transport),
          handle_(handle),
          fd_(fd),
          path_(std::move(path)),
          handler_(std::move(handler)) {
        // Because the constructor adds and the destructor removes, endpoints_ lists exactly the
        // live endpoints. The transport must outlive each endpoint.
        transport_.endpoints_.push_back(this);
    }
    ~Endpoint() override {
        std::erase(transport_.endpoints_, this);
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    WindowHandle handle() const override { return handle_; }
    int descriptor() const override { return fd_; }
    const MessageHandler& handler() const { return handler_; }

private:
    UnixMessageTransport& transport_;
    WindowHandle handle_;
    int fd_;
    std::string path_;
    MessageHandler handler_;
};

std::unique_ptr<UnixMessageTransport> UnixMessageTransport::open(const std::string& directory,
                                                                 std::string& error) {
    if (!prepareMessageDirectory(directory, error)) {
        return nullptr;
    }
    return std::unique_ptr<UnixMessageTransport>(new UnixMessageTransport(directory));
}

UnixMessageTransport::UnixMessageTransport(std::string directory)
    : directory_(std::move(directory)) {
    handleSource_ = [] {
        static std::random_device device;
        return static_cast<uint32_t>(device());
    };
}

UnixMessageTransport::~UnixMessageTransport() = default;

std::unique_ptr<MessageEndpoint> UnixMessageTransport::listen(const std::string& windowClass,
                                                              MessageHandler handler,
                                                              std::string& error) {
    if (!validClassName(windowClass)) {
        error = "\"" + windowClass + "\" is not a usable window class name.";
        return nullptr;
    }
    for (int attempt = 0; attempt < kHandleAttempts; ++attempt) {
        const WindowHandle handle = handleSource_();
        // Handles are unique in the directory, whatever the class.
        if (handle == kNoHandle || !pathsOf(handle).empty()) {
            continue;
        }
        const std::string path = directory_ + "/" + windowClass + "." + handleText(handle);
        sockaddr_un address;
        // Every handle adds the same eight digits, so a path too long here would be too long with
        // any other handle, and the loop ends instead of retrying.
        if (!fillAddress(path, address)) {
            error = "The endpoint name " + path + " is too long for a socket.";
            return nullptr;
        }
        Socket socket(newSocket());
        if (socket.get() < 0) {
            error = std::string("No socket for a message endpoint: ") + std::strerror(errno) + ".";
            return nullptr;
        }
        if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0) {
            if (errno == EADDRINUSE) {
                continue;  // another program took the handle meanwhile
            }
            error = "Cannot create the endpoint " + path + ": " + std::strerror(errno) + ".";
            return nullptr;
        }
        // bind() created the socket file, so it is removed here: no Endpoint exists yet to remove
        // it.
        if (::listen(socket.get(), kListenBacklog) != 0) {
            error = "Cannot listen on " + path + ": " + std::strerror(errno) + ".";
            ::unlink(path.c_str());
            return nullptr;
        }
        return std::make_unique<Endpoint>(*this, handle, socket.release(), path,
                                          std::move(handler));
    }
    error = "No free handle for a message endpoint in " + directory_ + ".";
    return nullptr;
}

WindowHandle UnixMessageTransport::find(const std::string& windowClass) {
    if (!validClassName(windowClass)) {
        return kNoHandle;
    }
    const std::string prefix = windowClass + ".";
    for (const std::string& name : directoryNames(directory_)) {
        const WindowHandle handle = handleOfName(name);
        // Besides a readable handle, the name must be exactly the class, a dot and eight digits,
        // so class "a" does not match "a.b.0000002a".
        if (handle == kNoHandle || name.size() != prefix.size() + 8 ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = directory_ + "/" + name;
        Socket probe(newSocket());
        const int result = connectTo(probe, path);
        // A connection that is accepted or merely queued means a listener is alive. The probe then
        // closes without a packet, which serveOne() on the other side drops as an empty probe.
        // Other errors skip the name and leave its file.
        if (result == 0 || result == EAGAIN) {
            return handle;
        }
        if (result == ECONNREFUSED) {
            ::unlink(path.c_str());  // left behind by a program that ended
        }
    }
    return kNoHandle;
}

SendResult UnixMessageTransport::send(WindowHandle receiver, const Message& message) {
    const Clock::time_point deadline = Clock::now() + sendTimeout_;
    SendResult outcome;
    // kNoHandle returns the SendResult as default-constructed. It must not reach pathsOf(), where
    // every name that does not parse would match it.
    if (receiver == kNoHandle) {
        return outcome;
    }
    int connected = -1;
    for (const std::string& path : pathsOf(receiver)) {
        Socket attempt(newSocket());
        int result = connectTo(attempt, path);
        // A full queue: the receiver is alive but busy, perhaps sending to us.
        while (result == EAGAIN && Clock::now() < deadline) {
            // Each retry first serves this transport's own endpoints for at most 10 ms. A receiver
            // that is itself blocked sending to us can then be answered and free its queue.
            waitServing(-1, std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
            result = connectTo(attempt, path);
        }
        if (result == 0) {
            connected = attempt.release();
            break;
        }
        // The queue is still full at the deadline. Other connect errors just move on to the next
        // path, and if no path connects the default result is returned.
        if (result == EAGAIN) {
            outcome.status = SendResult::Status::NoAnswer;
            return outcome;
        }
    }
    if (connected < 0) {
        return outcome;
    }
    const Socket connection(connected);
    const auto request = encodeRequest(message);
    // MSG_NOSIGNAL turns a peer that has closed into an error return instead of SIGPIPE. A short
    // write also counts as Broken.
    if (::send(connection.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        outcome.status = SendResult::Status::Broken;
        return outcome;
    }
    while (waitServing(connection.get(), deadline)) {
        uint8_t buffer[kReceiveBuffer];
        const ssize_t n = receivePacket(connection.get(), buffer);
        if (n < 0 && errno == EAGAIN) {
            continue;
        }
        // A read of 0 (the peer closed without replying), a failed read, or a packet that is not
        // exactly a reply all end as Broken.
        const auto result =
            n < 0 ? std::nullopt
                  : decodeReply(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
        if (!result) {
            outcome.status = SendResult::Status::Broken;
            return outcome;
        }
        outcome.status = SendResult::Status::Answered;
        outcome.result = *result;
        return outcome;
    }
    outcome.status = SendResult::Status::NoAnswer;
    return outcome;
}

void UnixMessageTransport::dispatchPending() {
    // Handles are copied first because handlers run from serveOne() may create or destroy
    // endpoints and so change endpoints_. Each handle is looked up again and a removed one is
    // skipped. Each endpoint is drained until accept finds nobody queued.
    std::vector<WindowHandle> handles;
    for (const Endpoint* endpoint : endpoints_) {
        handles.push_back(endpoint->handle());
    }
    for (WindowHandle handle : handles) {
        while (serveOne(handle)) {
        }
    }
}

bool UnixMessageTransport::waitAndDispatch(std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    for (const Endpoint* endpoint : endpoints_) {
        fds.push_back({endpoint->descriptor(), POLLIN, 0});
    }
    if (pollFor(fds, Clock::now() + timeout) <= 0) {
        return false;
    }
    dispatchPending();
    return true;
}

bool UnixMessageTransport::serveOne(WindowHandle handle) {
    const Endpoint* endpoint = endpointOf(handle);
    if (endpoint == nullptr) {
        return false;
    }
    Socket connection(::accept4(endpoint->descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) {
        // An interrupted or aborted accept returns true so the caller's loop tries again. EAGAIN,
        // meaning nobody is queued, ends the loop.
        return errno == EINTR || errno == ECONNABORTED;
    }
    std::vector<pollfd> fds{{connection.get(), POLLIN, 0}};
    // When no request comes within kRequestWait, the guard closes the connection. The sender's
    // wait sees that as readable and then reports Broken.
    if (pollFor(fds, Clock::now() + kRequestWait) <= 0) {
        return true;  // nothing came: dropped
    }
    uint8_t buffer[kReceiveBuffer];
    const ssize_t n = receivePacket(connection.get(), buffer);
    const auto request =
        n < 0 ? std::nullopt
              : decodeRequest(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    if (!request) {
        return true;  // an empty probe or not a request: closed unanswered
    }
    // The handler may remove its own endpoint; it runs from a copy.
    const MessageHandler handler = endpoint->handler();
    const auto reply = encodeReply(handler(*request));
    ::send(connection.get(), reply.data(), reply.size(), MSG_NOSIGNAL);
    return true;
}

bool UnixMessageTransport::waitServing(int fd, Clock::time_point deadline) {
    for (;;) {
        // The poll set is rebuilt on each pass because serving a request may add or remove
        // endpoints. The connection `fd`, when given, is always entry 0.
        std::vector<pollfd> fds;
        if (fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
        }
        std::vector<WindowHandle> handles;
        for (const Endpoint* endpoint : endpoints_) {
            fds.push_back({endpoint->descriptor(), POLLIN, 0});
            handles.push_back(endpoint->handle());
        }
        const int ready = pollFor(fds, deadline);
        if (ready < 0) {
            return false;
        }
        if (fd >= 0 && fds[0].revents != 0) {
            return true;
        }
        const size_t first = fd >= 0 ? 1 : 0;
        for (size_t i = 0; i < handles.size(); ++i) {
            if (fds[first + i].revents != 0) {
                // Endpoints are served by handle, not by pointer, so one removed by an earlier
                // handler in this pass is skipped by endpointOf().
                serveOne(handles[i]);
            }
        }
        // The deadline is checked after serving, so even a deadline already past gets one poll
        // without waiting and has its pending requests answered.
        if (Clock::now() >= deadline) {
            return false;
        }
    }
}

std::vector<std::string> UnixMessageTransport::pathsOf(WindowHandle handle) const {
    std::vector<std::string> paths;
    for (const std::string& name : directoryNames(directory_)) {
        if (handleOfName(name) == handle) {
            paths.push_back(directory_ + "/" + name);
        }
    }
    return paths;
}

UnixMessageTransport::Endpoint* UnixMessageTransport::endpointOf(WindowHandle handle) const {
    for (Endpoint* endpoint : endpoints_) {
        if (endpoint->handle() == handle) {
            return endpoint;
        }
    }
    return nullptr;
}

}  // namespace kestrel
