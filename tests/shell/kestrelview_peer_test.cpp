// kestrelview and the stand-in peer drapsim, each a process of its own, on
// the test program's private X server: the viewer's link is reached only
// through its section, its sockets and its window. Each test gives the
// viewer its own section name and message directory through the
// environment, so a viewer the user runs is never touched.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ipc/posix_shared_section.h"
#include "platform/ipc/unix_message_transport.h"
#include "platform/x11/x11_display.h"
#include "tests/capture/x_session.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "viewer/peer/peer_protocol.h"
#include "viewer/peer/sync_data.h"

// Last: Xlib defines names such as Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kestrel {
namespace {

namespace slots = shared_section;

const std::string kProgram = std::string(KESTREL_BIN_DIR) + "/kestrelview";
const std::string kDrapsim = std::string(KESTREL_BIN_DIR) + "/drapsim";
const std::string kTitle = "krv - Untitled";

class KestrelviewPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = X11Display::open();
        ASSERT_NE(display, nullptr);
        viewer = std::make_unique<test::Process>(kProgram, std::vector<std::string>{});
        ASSERT_TRUE(viewer->started());
        // The viewer is up once its panel is in the handle slot.
        std::string error;
        ASSERT_TRUE(test::waitUntil([&] {
            if (!section) {
                section = PosixSharedSection::open(sectionName, error);
            }
            return (section && word(slots::kHandleSlot) != 0) || !viewer->running();
        })) << error;
        ASSERT_TRUE(viewer->running()) << viewer->wait().err;
        transport = UnixMessageTransport::open(messageDir, error);
        ASSERT_NE(transport, nullptr) << error;
    }

    uint32_t word(size_t offset) {
        const auto b = section->bytes();
        return static_cast<uint32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                                     b[offset + 3] << 24);
    }

    test::ProcessResult drapsim(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--dir", messageDir, "--section", sectionName};
        all.insert(all.end(), args.begin(), args.end());
        return test::runProcess(kDrapsim, all);
    }

    test::TempDir dir;
    const std::string messageDir = dir.file("msg");
    const std::string sectionName = "/kestrel-view-peer-test-" + std::to_string(getpid()) + "-" +
                                    std::to_string(std::random_device{}());
    test::ScopedEnv useDirectory{"KESTREL_MSG_DIR", messageDir};
    test::ScopedEnv useSection{"KESTREL_SECTION_NAME", sectionName};
    std::unique_ptr<X11Display> display;
    std::unique_ptr<test::Process> viewer;
    std::unique_ptr<PosixSharedSection> section;
    std::unique_ptr<UnixMessageTransport> transport;
};

TEST_F(KestrelviewPeerTest, ANewItemIsSelectedBackAndAKnownOneOnlyAcknowledged) {
    const auto first =
        drapsim({"send", "--path", "C:\\Drap\\Item01.drp", "--scale", "1.5,1,1", "--tag", "7"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "select c:\\drap\\item01.drp\nsent: The receiver answered. ack=1\n");
    // The panel took the item: its handle is back in the slot.
    const WindowHandle panel = transport->find(peer::kPanelClass);
    ASSERT_NE(panel, kNoHandle);
    EXPECT_EQ(word(slots::kHandleSlot), panel);

    const auto again = drapsim({"send", "--path", "C:\\DRAP\\item01.DRP", "--scale", "2,1,1"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "sent: The receiver answered. ack=1\n");
    EXPECT_EQ(word(slots::kHandleSlot), panel);
    EXPECT_TRUE(viewer->running());
}

// Whether the window goes above others is the window manager's to grant
// (the in-process test checks the window's state and the panel's box); here
// the real viewer answers both requests and its window stays.
TEST_F(KestrelviewPeerTest, TopmostRequestsAreAnsweredAndTheWindowStays) {
    for (const char* on : {"1", "0"}) {
        const test::ProcessResult sent = drapsim({"topmost", on});
        EXPECT_EQ(sent.exitCode, 0) << sent.err;
        EXPECT_NE(sent.out.find("The receiver answered."), std::string::npos) << sent.out;
    }
    EXPECT_TRUE(test::findShownWindow(*display, kTitle).has_value());
}

TEST_F(KestrelviewPeerTest, WithoutAPeerNothingIsPublishedOrShown) {
    ASSERT_TRUE(
        test::waitUntil([&] { return test::findShownWindow(*display, kTitle).has_value(); }));
    // Stay silent when nobody listens: a request the viewer answers shows its
    // loop has run past start-up.
    EXPECT_EQ(drapsim({"topmost", "0"}).exitCode, 0);
    EXPECT_EQ(word(slots::kSelectSlot), 0u);
    EXPECT_EQ(word(slots::kAckSlot), 0u);
    EXPECT_FALSE(test::findShownWindow(*display, "KRV ( Kestrel )").has_value());
    EXPECT_TRUE(viewer->running());
}

TEST_F(KestrelviewPeerTest, GarbagePacketsDoNotStopTheViewer) {
    const WindowHandle panel = transport->find(peer::kPanelClass);
    ASSERT_NE(panel, kNoHandle);
    char name[16];
    std::snprintf(name, sizeof name, "%08x", panel);
    const std::string socketPath = messageDir + "/" + peer::kPanelClass + "." + name;
    const std::vector<std::vector<uint8_t>> packets = {
        {1, 2, 3},
        std::vector<uint8_t>(32, 0xFF),
        std::vector<uint8_t>(4096, 0x4B),
    };
    for (const auto& packet : packets) {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        ASSERT_GE(fd, 0);
        // A viewer that kept the connection open would fail here, not hang.
        const timeval limit{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(send(fd, packet.data(), packet.size(), 0), static_cast<ssize_t>(packet.size()));
        // Dropped: the viewer closes the connection without an answer.
        uint8_t reply[16];
        EXPECT_EQ(recv(fd, reply, sizeof reply, 0), 0);
        close(fd);
    }
    // Still serving: a real item goes through.
    const auto item = drapsim({"send", "--path", "a.drp"});
    EXPECT_EQ(item.out, "select a.drp\nsent: The receiver answered. ack=1\n") << item.err;
    EXPECT_TRUE(viewer->running());
}

}  // namespace
}  // namespace kestrel
