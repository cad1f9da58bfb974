// The message transport over real sockets: between this test and a second
// program, nested sends, lookup with stale socket files, malformed packets,
// the directory checks and a receiver that never answers. Every test works
// in a directory of its own.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ipc/message_directory.h"
#include "platform/ipc/message_wire.h"
#include "platform/ipc/unix_message_transport.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The helper program is expected beside the test binary, in the folder the build passes as
// KESTREL_BIN_DIR.
const std::string kHelper = std::string(KESTREL_BIN_DIR) + "/message_peer_helper";

// A raw SOCK_SEQPACKET socket, for playing a misbehaving program.
class RawSocket {
public:
    // SOCK_SEQPACKET keeps packet boundaries, so each send arrives as one whole packet. If socket
    // fails, fd_ is negative and the destructor skips the close.
    RawSocket() : fd_(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0)) {}
    ~RawSocket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    int fd() const { return fd_; }
    bool bindTo(const std::string& path) {
        const sockaddr_un address = addressOf(path);
        // Closing a bound Unix socket does not remove its file, which the tests use to leave stale
        // endpoint files behind.
        return bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               listen(fd_, 4) == 0;
    }
    bool connectTo(const std::string& path) {
        const sockaddr_un address = addressOf(path);
        return connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // True when the other side closes before `deadline`.
    bool closedByPeerWithin(std::chrono::milliseconds deadline) {
        // A peer close makes the socket readable, and recv then returns 0. Pending data or an
        // error gives another result, and false is returned.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(deadline.count())) != 1) {
            return false;
        }
        char byte;
        return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    static sockaddr_un addressOf(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is zeroed by value-initialisation and strncpy copies at most size-1 bytes, so
        // the path stays terminated. Longer paths are cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return address;
    }
    int fd_;
};

class MessageTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Each test uses its own "msg" folder under a new temp folder. open creates it when it is
        // missing.
        transport_ = UnixMessageTransport::open(dir_, error);
        ASSERT_NE(transport_, nullptr) << error;
    }

    std::unique_ptr<MessageEndpoint> listen(const std::string& windowClass,
                                            MessageHandler handler) {
        std::string error;
        auto endpoint = transport_->listen(windowClass, std::move(handler), error);
        EXPECT_NE(endpoint, nullptr) << error;
        return endpoint;
    }

    // Waits until an endpoint of `windowClass` accepts, for at most 20 s.
    WindowHandle waitFor(const std::string& windowClass) {
        const auto deadline = Clock::now() + 20s;
        while (Clock::now() < deadline) {
            if (const WindowHandle h = transport_->find(windowClass)) {
                return h;
            }
            // Dispatching between lookups keeps this test's own endpoints serving while it waits.
            transport_->waitAndDispatch(20ms);
        }
        return kNoHandle;
    }

    // The socket file of endpoint `handle` of `windowClass`.
    std::string endpointPath(const std::string& windowClass, WindowHandle handle) const {
        char hex[9];
        // The handle becomes 8 lowercase hex digits. For example, class PeerHelper with handle
        // 0x2a gives "PeerHelper.0000002a".
        std::snprintf(hex, sizeof hex, "%08x", handle);
        return dir_ + "/" + windowClass + "." + hex;
    }

    test::TempDir temp_;
    std::string dir_ = temp_.file("msg");
    std::unique_ptr<UnixMessageTransport> transport_;
};

// The helper program, ended with message 9 (or killed) when the test ends.
class Helper {
public:
    Helper(UnixMessageTransport& transport, const std::string& directory)
        : transport_(transport), process_(kHelper, {directory, "PeerHelper"}) {}
    ~Helper() {
        // Message 9 makes the helper end. When no PeerHelper endpoint is found, nothing is sent.
        if (const WindowHandle h = transport_.find("PeerHelper")) {
            transport_.send(h, Message{9, 0, 0, 0});
        }
    }
    test::Process& process() { return process_; }

private:
    UnixMessageTransport& transport_;
    test::Process process_;
};

TEST_F(MessageTransportTest, SendsToAnotherProgramAndGetsItsResult) {
    Helper helper(*transport_, dir_);
    const WindowHandle peer = waitFor("PeerHelper");
    ASSERT_NE(peer, kNoHandle) << helper.process().stop().err;

    // Message 1 returns wParam + lParam: 40 + 2 = 42.
    const SendResult sum = transport_->send(peer, Message{1, 0, 40, 2});
    ASSERT_TRUE(sum.answered()) << describe(sum.status);
    EXPECT_EQ(sum.result, 42);
    // lParam is signed, so 5 + (-12) gives -7.
    EXPECT_EQ(transport_->send(peer, Message{1, 0, 5, -12}).result, -7);
    // Message 2 echoes the sender field. A positive 0xfedcba98 shows the 32-bit value comes back
    // without sign extension.
    EXPECT_EQ(transport_->send(peer, Message{2, 0xfedcba98, 0, 0}).result, 0xfedcba98);
    EXPECT_TRUE(fs::exists(endpointPath("PeerHelper", peer)));
}

// A sends to B; B's handler sends back to A while A still waits; A handles
// that inside its wait and B answers with A's result.
TEST_F(MessageTransportTest, HandlesANestedSendWhileWaitingForTheAnswer) {
    int handledInside = 0;
    auto self = listen("TestMainFrame", [&](const Message& m) -> int64_t {
        ++handledInside;
        return m.message == 7 ? static_cast<int64_t>(m.wParam) * 3 : -5;
    });
    ASSERT_NE(self, nullptr);
    Helper helper(*transport_, dir_);
    const WindowHandle peer = waitFor("PeerHelper");
    ASSERT_NE(peer, kNoHandle) << helper.process().stop().err;

    // Trace: message 3 with wParam 5 makes the helper send 7 with wParam 5 to `self`, which
    // answers 15. The helper then answers 16, and our handler ran once inside the wait.
    const SendResult nested = transport_->send(peer, Message{3, self->handle(), 5, 0});
    ASSERT_TRUE(nested.answered()) << describe(nested.status);
    EXPECT_EQ(nested.result, 16);
    EXPECT_EQ(handledInside, 1);

    // The same again, two levels deep from our side: our handler sends on.
    auto relay = listen("TestRelay", [&](const Message& m) -> int64_t {
        return transport_->send(peer, Message{1, 0, m.wParam, 100}).result;
    });
    // The helper sends 7 with wParam 20 to the relay. The relay sends message 1 (20, 100) back to
    // the helper, which answers 120 while its own send is pending, and the helper then answers
    // 121.
    const SendResult deep = transport_->send(peer, Message{3, relay->handle(), 20, 0});
    EXPECT_EQ(deep.result, 121);
}

TEST_F(MessageTransportTest, FindTakesTheFirstLiveEndpointAndRemovesStaleFiles) {
    // A socket whose program has gone: the file stays, nobody listens.
    const std::string stale = dir_ + "/TestFrame.00000001";
    {
        // Once the socket is closed its file stays with no listener, which is how a crashed
        // program looks.
        RawSocket gone;
        ASSERT_TRUE(gone.bindTo(stale));
    }
    // File names whose suffix is not 8 hex digits are skipped and left in place.
    std::ofstream(dir_ + "/TestFrame.notahandle") << "x";
    std::ofstream(dir_ + "/TestFrame.0000000G") << "x";
    // Handles are handed out in this order: TestFrameX gets 2, TestFrame gets 3, TestFrame.Child
    // gets 4.
    std::deque<uint32_t> handles{0x2, 0x3, 0x4};
    transport_->setHandleSource([&] {
        const uint32_t h = handles.front();
        handles.pop_front();
        return h;
    });
    auto other = listen("TestFrameX", [](const Message&) { return 0; });
    auto live = listen("TestFrame", [](const Message&) { return 0; });
    auto child = listen("TestFrame.Child", [](const Message&) { return 0; });
    ASSERT_EQ(other->handle(), 0x2u);

    // find skips the stale 00000001, whose connect fails, and removes its file. TestFrameX does
    // not count as class TestFrame.
    EXPECT_EQ(transport_->find("TestFrame"), 0x3u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(dir_ + "/TestFrame.notahandle"));
    EXPECT_EQ(transport_->find("TestFrame.Child"), 0x4u);
    // A class name that is only a prefix matches nothing.
    EXPECT_EQ(transport_->find("Test"), kNoHandle);
    EXPECT_EQ(transport_->find("CDrapMainFrame"), kNoHandle);

    // The probe connections of find are dropped quietly.
    transport_->dispatchPending();
    // Destroying the endpoint removes its socket file.
    live.reset();
    EXPECT_FALSE(fs::exists(dir_ + "/TestFrame.00000003"));
    // "TestFrame.Child.00000004" is not an endpoint of class "TestFrame".
    EXPECT_EQ(transport_->find("TestFrame"), kNoHandle);
}

TEST_F(MessageTransportTest, HandlesAreNonZeroAndUniqueAcrossClasses) {
    // 0 is skipped and 0xabc is taken once. The repeats are skipped even for another class, so
    // ClassTwo gets 0x1f.
    std::deque<uint32_t> handles{0, 0xabc, 0xabc, 0xabc, 0x1f};
    transport_->setHandleSource([&] {
        const uint32_t h = handles.front();
        handles.pop_front();
        return h;
    });
    auto first = listen("ClassOne", [](const Message&) { return 0; });
    auto second = listen("ClassTwo", [](const Message&) { return 0; });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->handle(), 0xabcu);
    EXPECT_EQ(second->handle(), 0x1fu);
    EXPECT_TRUE(fs::exists(dir_ + "/ClassOne.00000abc"));
    EXPECT_TRUE(fs::exists(dir_ + "/ClassTwo.0000001f"));

    // With no free handle the endpoint is refused, not duplicated.
    transport_->setHandleSource([] { return 0xabc; });
    std::string error;
    EXPECT_EQ(transport_->listen(
                  "ClassThree", [](const Message&) { return 0; }, error),
              nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(MessageTransportTest, RefusesUnusableClassNames) {
    // The names are empty, containing a slash, and 120 characters, which is longer than a Unix
    // socket path can hold once the folder is added.
    for (const std::string& name : std::vector<std::string>{"", "a/b", std::string(120, 'C')}) {
        std::string error;
        EXPECT_EQ(transport_->listen(
                      name, [](const Message&) { return 0; }, error),
                  nullptr)
            << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST_F(MessageTransportTest, DropsMalformedPacketsAndKeepsServing) {
    int handled = 0;
    auto endpoint = listen("TestView", [&](const Message& m) -> int64_t {
        ++handled;
        return static_cast<int64_t>(m.wParam);
    });
    const std::string path = endpointPath("TestView", endpoint->handle());
    // The malformed packets, all built from this valid request, are: one byte short, zero-padded
    // to 48 bytes, byte 0 zeroed, byte 4 set to 2, a reply instead of a request, and a single zero
    // byte.
    const auto valid = encodeRequest(Message{1, 0, 77, 0});
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> p(valid.begin(), valid.end());
        p[at] = value;
        return p;
    };
    std::vector<uint8_t> tooLong(valid.begin(), valid.end());
    tooLong.resize(48);
    const auto reply = encodeReply(1);
    const std::vector<std::vector<uint8_t>> packets{
        std::vector<uint8_t>(valid.begin(), valid.end() - 1),
        tooLong,
        changed(0, 0),
        changed(4, 2),
        std::vector<uint8_t>(reply.begin(), reply.end()),
        std::vector<uint8_t>(1, 0),
    };
    for (size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(i);
        RawSocket client;
        ASSERT_TRUE(client.connectTo(path));
        ASSERT_EQ(send(client.fd(), packets[i].data(), packets[i].size(), 0),
                  static_cast<ssize_t>(packets[i].size()));
        // Each packet gets one dispatch round. The endpoint must close that connection without
        // calling the handler.
        transport_->waitAndDispatch(5s);
        EXPECT_TRUE(client.closedByPeerWithin(5s));
    }
    EXPECT_EQ(handled, 0);

    // A valid request still gets its answer (sent to ourselves).
    const SendResult after = transport_->send(endpoint->handle(), Message{1, 0, 77, 0});
    EXPECT_TRUE(after.answered());
    EXPECT_EQ(after.result, 77);
    EXPECT_EQ(handled, 1);
}

TEST_F(MessageTransportTest, AnotherProgramSurvivesAMalformedPacket) {
    Helper helper(*transport_, dir_);
    const WindowHandle peer = waitFor("PeerHelper");
    ASSERT_NE(peer, kNoHandle) << helper.process().stop().err;
    RawSocket client;
    ASSERT_TRUE(client.connectTo(endpointPath("PeerHelper", peer)));
    // All 20 bytes are sent, the text plus zero padding, as one packet.
    const char junk[20] = "not a message";
    ASSERT_EQ(send(client.fd(), junk, sizeof junk, 0), static_cast<ssize_t>(sizeof junk));
    EXPECT_TRUE(client.closedByPeerWithin(10s));

    // The helper is still alive and still answers, with 1 + 1 = 2.
    EXPECT_TRUE(helper.process().running());
    EXPECT_EQ(transport_->send(peer, Message{1, 0, 1, 1}).result, 2);
}

TEST_F(MessageTransportTest, GivesUpOnAReceiverThatNeverAnswers) {
    // Connects succeed through the listen backlog, but no request is ever read or answered.
    RawSocket mute;  // listens, never accepts
    ASSERT_TRUE(mute.bindTo(dir_ + "/Mute.0000beef"));
    int handled = 0;
    auto self = listen("TestMainFrame", [&](const Message&) { return ++handled; });

    // The send must wait out the 300 ms timeout, then report NoAnswer well before 5 s.
    transport_->setSendTimeout(300ms);
    const auto start = Clock::now();
    const SendResult result = transport_->send(0xbeef, Message{1, self->handle(), 0, 0});
    const auto took = Clock::now() - start;
    EXPECT_EQ(result.status, SendResult::Status::NoAnswer);
    EXPECT_EQ(describe(result.status), "The receiver did not answer.");
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
}

TEST_F(MessageTransportTest, ReportsAReceiverThatClosesWithoutAnswer) {
    RawSocket rude;
    ASSERT_TRUE(rude.bindTo(dir_ + "/Rude.0000cafe"));
    std::thread receiver([&] {
        // This accepts one connection, reads the request, answers with a request-shaped packet
        // instead of a reply, and closes. The sender must report Broken.
        const int conn = accept(rude.fd(), nullptr, nullptr);
        char request[kRequestSize];
        recv(conn, request, sizeof request, 0);
        const auto wrong = encodeRequest(Message{});  // a request, not a reply
        send(conn, wrong.data(), wrong.size(), MSG_NOSIGNAL);
        close(conn);
    });
    const SendResult result = transport_->send(0xcafe, Message{1, 0, 0, 0});
    receiver.join();
    EXPECT_EQ(result.status, SendResult::Status::Broken);
}

TEST_F(MessageTransportTest, SendingToNobodyReportsNoReceiver) {
    // No handle, a handle with no file, and a file with no listener all report NoReceiver.
    EXPECT_EQ(transport_->send(kNoHandle, Message{}).status, SendResult::Status::NoReceiver);
    EXPECT_EQ(transport_->send(0x12345678, Message{}).status, SendResult::Status::NoReceiver);
    {
        RawSocket gone;
        ASSERT_TRUE(gone.bindTo(dir_ + "/Gone.00000042"));
    }
    EXPECT_EQ(transport_->send(0x42, Message{}).status, SendResult::Status::NoReceiver);
}

TEST(MessageDirectory, IsCreatedPrivateAndRefusedWhenOthersCanReachIt) {
    test::TempDir temp;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool usable;
    };
    // A missing folder is created, and a private 0700 folder is accepted. Any group or other
    // permission bit, a plain file, or a symlink is refused, even a symlink to a private folder.
    const Case cases[] = {
        {"missing: created", [](const std::string&) {}, true},
        {"private", [](const std::string& p) { mkdir(p.c_str(), 0700); }, true},
        {"0755",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 0755);
         },
         false},
        {"0710",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 0710);
         },
         false},
        {"0701",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 0701);
         },
         false},
        {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }, false},
        {"a link to a private directory",
         [&](const std::string& p) {
             const std::string target = p + "-target";
             mkdir(target.c_str(), 0700);
             symlink(target.c_str(), p.c_str());
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.file("dir" + std::to_string(n++));
        c.make(path);
        std::string error;
        EXPECT_EQ(prepareMessageDirectory(path, error), c.usable) << error;
        EXPECT_EQ(error.empty(), c.usable) << error;
        // open must accept and refuse the same folders as prepareMessageDirectory.
        EXPECT_EQ(UnixMessageTransport::open(path, error) != nullptr, c.usable);
        if (c.usable) {
            struct stat info {};
            // lstat checks the path itself, not a link target, and the mode must be exactly 0700.
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        }
    }
}

TEST(MessageDirectory, FollowsTheRuntimeDirectory) {
    // The environment is process-wide, so the old value is saved and restored at the end.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string before = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/4321", 1);
    EXPECT_EQ(defaultMessageDirectory(), "/run/user/4321/kestrel-msg");
    unsetenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR the folder falls back to /tmp with the effective user id appended.
    EXPECT_EQ(defaultMessageDirectory(), "/tmp/kestrel-msg-" + std::to_string(geteuid()));
    // When the variable was unset before, it is left unset.
    if (saved) {
        setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    }
}

}  // namespace
}  // namespace kestrel
