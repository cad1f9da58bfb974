// The peer link between this test, playing the viewer, and the stand-in
// peer program drapsim in a process of its own: real shared memory, real
// sockets. Each test has its own message directory and section name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/ipc/message_wire.h"
#include "platform/ipc/posix_shared_section.h"
#include "platform/ipc/unix_message_transport.h"
#include "tests/peer/peer_test_host.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/peer/peer_protocol.h"

namespace kestrel {
namespace {

namespace slots = shared_section;
using namespace peer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Full path of the drapsim executable, built from KESTREL_BIN_DIR, which the build must define.
const std::string kDrapsim = std::string(KESTREL_BIN_DIR) + "/drapsim";

// The name begins with a slash as shm_open names do, and joins this process id with a random
// number so that tests and parallel runs each get their own object.
std::string uniqueSectionName() {
    std::random_device rd;
    return "/kestrel-peer-test-" + std::to_string(getpid()) + "-" + std::to_string(rd());
}

// Reads a little-endian 32-bit word at `at`, so bytes 44 33 22 11 give 0x11223344. The caller
// keeps at+3 inside the span. The middle bytes are promoted to int before shifting, and 0xFF << 16
// still fits there.
uint32_t wordAt(std::span<uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class PeerProcessTest : public ::testing::Test {
protected:
    // The order matters because the pause and the link both hold *transport and the link wraps the
    // raw section pointer. host.link is set only once listen succeeds, so addSculptFromFile can
    // publish selections through it. A failed ASSERT here skips the test body.
    void SetUp() override {
        std::string error;
        section = PosixSharedSection::create(sectionName, error);
        ASSERT_NE(section, nullptr) << error;
        transport = UnixMessageTransport::open(messageDir, error);
        ASSERT_NE(transport, nullptr) << error;
        pause = std::make_unique<ServingPause>(*transport);
        link = std::make_unique<PeerLink>(PeerSection(section.get()), *transport, host, *pause);
        ASSERT_TRUE(link->listen(error)) << error;
        host.link = link.get();
        link->heartbeat();
    }
    // sectionName is set when the fixture is built, so the name is removed even if SetUp stopped
    // part way.
    void TearDown() override { shm_unlink(sectionName.c_str()); }

    // The fixture's directory and section name come ahead of the command's own arguments, so every
    // drapsim run talks to this link. Its stdout is captured for readLine.
    std::unique_ptr<test::ChildProcess> drapsim(std::vector<std::string> args) {
        std::vector<std::string> argv{kDrapsim, "--dir", messageDir, "--section", sectionName};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::ChildProcess::start(argv, {.readStdout = true});
    }

    // Answers messages, as the viewer's event loop does, until `condition`.
    template <typename Condition>
    bool serveUntil(Condition condition, std::chrono::milliseconds timeout = 20s) {
        // The condition is checked before each dispatch, so one that is already true returns at
        // once without serving anything. Each round waits up to 10 ms for messages.
        const auto deadline = Clock::now() + timeout;
        while (!condition()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            transport->waitAndDispatch(10ms);
        }
        return true;
    }

    // Runs a drapsim command to its end while serving; its output lines.
    std::vector<std::string> runServing(std::vector<std::string> args, int* status = nullptr) {
        // The child is polled with a zero wait inside serveUntil, so this process keeps answering
        // while it runs. A drapsim send that waits for an answer needs exactly that. If the child
        // has not exited within 20 s, status becomes -1.
        auto child = drapsim(std::move(args));
        EXPECT_NE(child, nullptr);
        std::optional<int> exit;
        EXPECT_TRUE(serveUntil([&] { return (exit = child->waitExit(0ms)).has_value(); }));
        if (status != nullptr) {
            *status = exit.value_or(-1);
        }
        std::vector<std::string> lines;
        // Output is read only after the exit, with up to 1 s allowed per line, so every line the
        // child printed comes back in order.
        while (auto line = child->readLine(1s)) {
            lines.push_back(*line);
        }
        return lines;
    }

    // Starts `drapsim serve ...` and waits for its window; its handle.
    WindowHandle startServing(std::unique_ptr<test::ChildProcess>& child,
                              std::vector<std::string> options) {
        // drapsim's first stdout line must be `ready` followed by a hex handle, so `ready 1a2b`
        // gives 0x1a2b. Anything else records a failure and returns handle 0.
        options.insert(options.begin(), "serve");
        child = drapsim(options);
        const auto ready = child ? child->readLine() : std::nullopt;
        unsigned handle = 0;
        if (!ready || std::sscanf(ready->c_str(), "ready %x", &handle) != 1) {
            ADD_FAILURE() << "drapsim did not start serving";
        }
        return handle;
    }

    std::span<uint8_t> bytes() { return section->bytes(); }

    // Members are built in declaration order. dir comes before messageDir, which is a path inside
    // it, and recording comes before scopedDialogs, which takes it.
    test::TempDir dir;
    std::string messageDir = dir.file("msg");
    std::string sectionName = uniqueSectionName();
    test::RecordingDialogs recording;
    // Dialogs the link raises during a test end up in recording.messages, which the tests check.
    ScopedDialogs scopedDialogs{recording};
    std::unique_ptr<PosixSharedSection> section;
    std::unique_ptr<UnixMessageTransport> transport;
    test::PanelPeerHost host;
    // pause and link are declared after transport and section, which they refer to, so they are
    // destroyed before them.
    std::unique_ptr<ServingPause> pause;
    std::unique_ptr<PeerLink> link;
};

TEST_F(PeerProcessTest, NewItemIsShownAndSelectedBackDuringThePeersSend) {
    // drapsim's send waits for an answer. While it is served, the item is added, and through
    // host.link its selection goes back to drapsim before the answer, lower-cased.
    int status = -1;
    const auto lines = runServing(
        {"send", "--path", "C:\\Drap\\Item01.drp", "--scale", "1.5,1,1", "--tag", "7"}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The selection arrived while drapsim's own send was waiting.
    EXPECT_EQ(lines, (std::vector<std::string>{"select c:\\drap\\item01.drp",
                                               "sent: The receiver answered. ack=1"}));

    ASSERT_EQ(host.peerRecords().syncList().size(), 1u);
    EXPECT_EQ(host.peerRecords().syncList()[0]->tag, 7);
    const auto meshes = host.sculptMeshes();
    ASSERT_EQ(meshes.size(), 1u);
    // The --scale text 1.5,1,1 becomes the mesh's peerScale.
    EXPECT_EQ(meshes[0]->peerScale, (Vec3{1.5f, 1, 1}));
    // These read shared memory directly: the handle slot holds the panel's window and the ack slot
    // holds 1.
    EXPECT_EQ(wordAt(bytes(), slots::kHandleSlot), link->panelWindow());
    EXPECT_EQ(wordAt(bytes(), slots::kAckSlot), 1u);
    EXPECT_NE(link->peerWindow(), kNoHandle);
    EXPECT_TRUE(recording.messages.empty());
}

TEST_F(PeerProcessTest, KnownItemReplacesTheRecordWithTheNewPicture) {
    // The second send names the same file in another case, so it counts as the known item: there
    // is still one record and one mesh, now with the new scale and picture.
    runServing({"send", "--path", "C:\\Drap\\Item01.drp"});
    ASSERT_EQ(host.sculptMeshes().size(), 1u);

    // The pixels vary with position, so a wrong row order or channel order shows up in the
    // comparison at the end.
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint32_t>((i * 7) % 256 | ((i / 64) * 4) << 8 | 0x30 << 16);
    }
    std::vector<uint8_t> png;
    // The picture reaches drapsim only as a PNG file named by --picture.
    ASSERT_TRUE(pngCodec().encode(pixels, 64, 64, png).ok());
    const std::string picture = dir.file("item.png");
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    const auto lines = runServing(
        {"send", "--path", "c:\\drap\\ITEM01.drp", "--scale", "2,1,0.5", "--picture", picture});
    EXPECT_EQ(lines, std::vector<std::string>{"sent: The receiver answered. ack=1"});
    ASSERT_EQ(host.peerRecords().syncList().size(), 1u);
    const auto meshes = host.sculptMeshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->peerScale, (Vec3{2, 1, 0.5f}));
    // Scale 2,1,0.5 shows as 200,100,50. The first send had no --scale and left no text.
    EXPECT_EQ(host.scaleTexts, std::vector<std::string>{"DRAP Scale(200,100,50)"});
    const ImageBuffer* image = host.scene().findImage(meshes[0]->sculptImageId);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, pixels);  // the file's picture, red and blue back in place
}

TEST_F(PeerProcessTest, ServingPeerShakesHandsTakesSelectionsAndAsksForTheTop) {
    std::unique_ptr<test::ChildProcess> child;
    // The serving child keeps running until `child` goes out of scope.
    const WindowHandle drap = startServing(child, {});
    // connectForProjectLoad finds the serving drapsim and records its window as peerWindow.
    link->connectForProjectLoad();
    EXPECT_EQ(link->peerWindow(), drap);

    link->sendSelectionToPeer("C:\\Drap\\Item.DRP");
    EXPECT_EQ(child->readLine(), "select c:\\drap\\item.drp");
    // Once drapsim has printed the selection, the select slot is back to 0.
    EXPECT_EQ(wordAt(bytes(), slots::kSelectSlot), 0u);

    // A second drapsim sends `topmost` while the first keeps serving. runServing answers it, which
    // sets host.onTop.
    EXPECT_EQ(runServing({"topmost", "1"}),
              std::vector<std::string>{"topmost: The receiver answered."});
    EXPECT_TRUE(host.onTop);
    runServing({"topmost", "0"});
    EXPECT_FALSE(host.onTop);
    EXPECT_TRUE(recording.messages.empty());
}

TEST_F(PeerProcessTest, SilentPeerGetsTheMessageAfterThePolls) {
    std::unique_ptr<test::ChildProcess> child;
    // With --silent, drapsim never answers the handshake.
    const WindowHandle drap = startServing(child, {"--silent"});
    test::CountingPause counting;
    // No time passes at each wait, but pending messages are handled, so the kPollCount polls run
    // at once before peerHandshake gives up with exactly one dialog.
    counting.onPause = [&](int) { transport->dispatchPending(); };
    // A second link on the same section and transport, using the counting pause in place of the
    // fixture's ServingPause.
    PeerLink quick(PeerSection(section.get()), *transport, host, counting);
    EXPECT_FALSE(quick.peerHandshake(drap));
    EXPECT_EQ(counting.pauses, kPollCount);
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text, kNoResponseMessage);
}

TEST_F(PeerProcessTest, HangingPeerCostsOneSendLimit) {
    std::unique_ptr<test::ChildProcess> child;
    startServing(child, {"--hang", "--for", "60"});
    // The send limit is shortened to 1 s, so the hanging peer costs about that much and well under
    // the 60 it hangs for.
    transport->setSendTimeout(1s);
    const auto start = Clock::now();
    link->connectForProjectLoad();
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 10s);  // no 6 s of polling after the expired send
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text, kNoResponseMessage);
    // The detail names NoAnswer, which is what the expired send reports.
    EXPECT_EQ(recording.messages[0].detail, describe(SendResult::Status::NoAnswer));
}

TEST_F(PeerProcessTest, WithoutAPeerNothingIsSentNorShown) {
    // No drapsim runs, so no peer is found, and handOverToPeer neither raises a window nor shows a
    // dialog.
    link->connectForProjectLoad();
    EXPECT_EQ(link->peerWindow(), kNoHandle);
    link->handOverToPeer();
    EXPECT_EQ(host.raised, 0);
    EXPECT_TRUE(recording.messages.empty());
}

TEST_F(PeerProcessTest, GarbagePacketsAndHalfClosedConnectionsChangeNothing) {
    char name[16];
    // The endpoint is the panel's socket: class, a dot, then the window handle as eight hex
    // digits, so 0x1a2b gives 00001a2b.
    std::snprintf(name, sizeof name, "%08x", link->panelWindow());
    const std::string endpoint = messageDir + "/" + kPanelClass + "." + name;
    Message data{kWmPeerData, 0, 0, 0};
    auto wrongMagic = encodeRequest(data);
    // Flipping the first byte spoils the magic, and the copy cut by one byte is a valid request
    // made too short.
    wrongMagic[0] ^= 0xFF;
    const auto valid = encodeRequest(data);
    const std::vector<std::vector<uint8_t>> packets = {
        {1, 2, 3, 4, 5, 6, 7},
        std::vector<uint8_t>(wrongMagic.begin(), wrongMagic.end()),
        std::vector<uint8_t>(valid.begin(), valid.end() - 1),
        {},  // connect, send nothing, close
    };
    for (const auto& packet : packets) {
        // SOCK_SEQPACKET keeps each send as one packet, so the viewer receives exactly these bytes
        // as one message.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, endpoint.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (!packet.empty()) {
            ASSERT_EQ(::send(fd, packet.data(), packet.size(), 0),
                      static_cast<ssize_t>(packet.size()));
        }
        // Ending the write side gives the viewer end of stream after the packet; in the empty case
        // that is all it sees.
        shutdown(fd, SHUT_WR);
        // The viewer drops it and closes the connection without an answer.
        char byte = 0;
        bool closed = false;
        // recv returning 0 means the viewer closed its end. MSG_DONTWAIT keeps each check from
        // blocking, so serveUntil goes on dispatching between checks.
        serveUntil([&] { return closed = recv(fd, &byte, 1, MSG_DONTWAIT) == 0; });
        EXPECT_TRUE(closed);
        close(fd);
    }
    EXPECT_TRUE(host.peerRecords().syncList().empty());
    EXPECT_TRUE(recording.messages.empty());
    EXPECT_EQ(wordAt(bytes(), slots::kAckSlot), 0u);

    // A real send still works afterwards, so the bad connections left the listener usable.
    runServing({"send", "--path", "C:\\Drap\\Item01.drp"});
    EXPECT_EQ(host.peerRecords().syncList().size(), 1u);
}

// A shared object open to all (mode 0666) or owned by another uid is refused by
// PosixSharedSection::create. drapsim, given the same name, exits with status 1.
TEST(PeerSectionRefusal, AnObjectOthersCanReachIsNotUsedByEitherSide) {
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    const Case cases[] = {{"mode 0666", 0666, geteuid()}, {"another owner", 0600, 65534}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != geteuid() && geteuid() != 0) {
            continue;  // only root can give an object away
        }
        const std::string name = uniqueSectionName();
        // O_EXCL ensures the test made the object itself. Setting the mode afterwards with fchmod
        // makes it exact, whatever the umask.
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kSharedSectionSize)), 0);
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        // A group of -1 leaves the group unchanged.
        ASSERT_EQ(fchown(fd, c.owner, static_cast<gid_t>(-1)), 0);
        close(fd);

        std::string error;
        EXPECT_EQ(PosixSharedSection::create(name, error), nullptr);
        EXPECT_FALSE(error.empty());
        // The viewer goes on without a section; the peer will not deliver.
        test::TempDir dir;
        // drapsim gets a fresh, empty message directory, so no viewer listens there.
        const auto child = test::ChildProcess::start(
            {kDrapsim, "--dir", dir.file("msg"), "--section", name, "send", "--path", "a.drp"});
        ASSERT_NE(child, nullptr);
        const auto status = child->waitExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
        // This plain TEST has no TearDown, so each case removes its own object.
        shm_unlink(name.c_str());
    }
}

}  // namespace
}  // namespace kestrel
