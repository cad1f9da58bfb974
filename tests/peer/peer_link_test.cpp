// The peer link's handlers against the in-process transport and section:
// the heartbeat, the handshake, items new and known, refused items, the
// selection with its wait and re-handshake, keep-on-top, the double click
// and the project load's step. A scripted peer plays DRAP's part.

#include "viewer/peer/peer_link.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "shared/utf16.h"
#include "tests/peer/peer_test_host.h"
#include "tests/support/fake_message_transport.h"
#include "tests/support/fake_shared_section.h"
#include "tests/support/recording_dialogs.h"
#include "viewer/peer/peer_protocol.h"
#include "viewer/peer/sync_data_wire.h"

namespace kestrel {
namespace {

namespace slots = shared_section;
using namespace peer;

// Reads a little-endian 32-bit word. The first and last bytes are cast to uint32_t so the shift by
// 24 cannot overflow a signed int.
uint32_t wordAt(std::span<uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void setWordAt(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Tag 42 and pixels shade + (i % 64): items with different shades give different pictures, and so
// different meshes.
std::unique_ptr<SyncData> item(const std::string& path, float sx, float sy, float sz,
                               uint32_t shade = 0x404040) {
    auto record = std::make_unique<SyncData>();
    *record = SyncData{};
    record->setPath(path);
    record->tag = 42;
    record->peerScale[0] = sx;
    record->peerScale[1] = sy;
    record->peerScale[2] = sz;
    for (int i = 0; i < kSyncPixelCount; ++i) {
        record->pixels[i] = shade + static_cast<uint32_t>(i % 64);
    }
    return record;
}

// DRAP played inside the test: its main window answers the handshake and
// takes selections, as far as the test lets it.
class ScriptedPeer {
public:
    // Listens under the peer frame class so the link can find a running peer. Tests destroy the
    // object to play a peer that has gone.
    ScriptedPeer(test::FakeMessageTransport& transport, const test::FakeSharedSection& section)
        : transport_(transport), view_(section.peer()) {
        std::string error;
        endpoint_ = transport.listen(
            kPeerFrameClass,
            [this](const Message& m) -> int64_t {
                // Answers a handshake by writing its own handle into the handle slot, unless
                // publishes is false.
                if (m.message == kWmPeerConnect && publishes) {
                    setWordAt(view_->bytes(), slots::kHandleSlot, handle());
                } else if (m.message == kWmPeerSelect) {
                    // Reads the selected path as little-endian UTF-16 units from the select slot,
                    // stopping at the first zero unit or after 256 units.
                    std::u16string path;
                    for (size_t i = 0; i < 256; ++i) {
                        const char16_t unit = static_cast<char16_t>(
                            view_->bytes()[slots::kSelectSlot + 2 * i] |
                            view_->bytes()[slots::kSelectSlot + 2 * i + 1] << 8);
                        if (unit == 0) {
                            break;
                        }
                        path.push_back(unit);
                    }
                    selections.push_back(utf16ToUtf8(path));
                    // Zeroing the slot's first word marks the selection as taken. With
                    // clearsSelection false the link keeps waiting.
                    if (clearsSelection) {
                        setWordAt(view_->bytes(), slots::kSelectSlot, 0);
                    }
                }
                return 0;
            },
            error);
    }

    WindowHandle handle() const { return endpoint_->handle(); }
    std::span<uint8_t> bytes() { return view_->bytes(); }

    // Delivers `record` as DRAP does: inbox, own handle, then the message to
    // the handle the viewer last published.
    SendResult deliver(const SyncData& record) {
        // The viewer's handle must be read before the slot is overwritten with the peer's own.
        const WindowHandle viewer = wordAt(bytes(), slots::kHandleSlot);
        const auto encoded = encodeSyncData(record);
        std::copy(encoded.begin(), encoded.end(), bytes().begin() + slots::kInboxSlot);
        setWordAt(bytes(), slots::kHandleSlot, handle());
        // The ack slot is zeroed so the tests can tell the outcome: it reads 1 after an accepted
        // record and stays 0 after a refused one.
        setWordAt(bytes(), slots::kAckSlot, 0);
        return transport_.send(viewer, Message{kWmPeerData, handle(), 0, 0});
    }

    // Tests flip these to script a handshake that never publishes or a selection that is never
    // taken. selections records each received path in order.
    bool publishes = true;
    bool clearsSelection = true;
    std::vector<std::string> selections;

private:
    test::FakeMessageTransport& transport_;
    std::unique_ptr<test::FakeSharedSection> view_;
    std::unique_ptr<MessageEndpoint> endpoint_;
};

class PeerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // listen must succeed before the heartbeat, which publishes the panel's handle into the
        // section where deliver looks for the viewer.
        ASSERT_TRUE(link.listen(error)) << error;
        host.link = &link;
        link.heartbeat();
    }

    // The messages of kind `message` the transport carried.
    size_t countSent(uint32_t message) const {
        return static_cast<size_t>(
            std::count_if(transport.sent.begin(), transport.sent.end(),
                          [&](const auto& s) { return s.message.message == message; }));
    }

    test::RecordingDialogs recording;
    ScopedDialogs scopedDialogs{recording};
    test::FakeSharedSection section;
    test::FakeMessageTransport transport;
    test::PanelPeerHost host;
    test::CountingPause pause;
    // Declared last, so the section, transport, host and pause it refers to are built before it
    // and still exist when it is destroyed.
    PeerLink link{PeerSection(&section), transport, host, pause};
};

TEST_F(PeerLinkTest, HeartbeatPublishesThePanelsHandle) {
    ASSERT_NE(link.panelWindow(), kNoHandle);
    // A foreign value in the slot shows that each heartbeat writes the panel's handle again.
    setWordAt(section.bytes(), slots::kHandleSlot, 0x1234);
    link.heartbeat();
    EXPECT_EQ(wordAt(section.bytes(), slots::kHandleSlot), link.panelWindow());
    // The main frame listens under its own class for keep-on-top requests.
    EXPECT_NE(transport.find(kViewerFrameClass), kNoHandle);
    EXPECT_NE(transport.find(kViewerFrameClass), link.panelWindow());
}

TEST_F(PeerLinkTest, HandshakePollsUntilThePeerPublishesItsHandle) {
    struct Case {
        const char* name;
        int publishAtPoll;  // 0: never
        bool silent;        // the peer takes the request but never answers
        bool connected;
        int pauses;
    };
    // Publishing at poll n costs n pauses, because the slot is checked after each pause. A silent
    // peer fails before any pause.
    const Case cases[] = {
        {"at the first poll", 1, false, true, 1},
        {"at the last poll", 200, false, true, 200},
        {"never", 0, false, false, 200},
        {"request unanswered", 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh peer with a new handle, so a previous handle kept after failure
        // can be told apart.
        ScriptedPeer drap(transport, section);
        drap.publishes = false;
        if (c.silent) {
            transport.silent.insert(drap.handle());
        }
        recording.messages.clear();
        pause = {};
        pause.onPause = [&](int poll) {
            if (poll == c.publishAtPoll) {
                setWordAt(drap.bytes(), slots::kHandleSlot, drap.handle());
            }
        };
        const WindowHandle before = link.peerWindow();
        EXPECT_EQ(link.peerHandshake(drap.handle()), c.connected);
        EXPECT_EQ(pause.pauses, c.pauses);
        // A failed handshake keeps the previous peer handle and shows kNoResponseMessage once.
        EXPECT_EQ(link.peerWindow(), c.connected ? drap.handle() : before);
        ASSERT_EQ(recording.messages.size(), c.connected ? 0u : 1u);
        if (!c.connected) {
            EXPECT_EQ(recording.messages[0].text, kNoResponseMessage);
        }
        const auto requests = transport.sentTo(drap.handle());
        // Exactly one connect request goes out, however many polls follow.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].message, kWmPeerConnect);
    }
}

TEST_F(PeerLinkTest, HandshakeWithoutASectionFailsWithTheMessage) {
    ScriptedPeer drap(transport, section);
    // Without a section the peer's handle can never be seen, so every poll is spent, each lasting
    // kPollInterval.
    PeerLink detached(PeerSection(nullptr), transport, host, pause);
    EXPECT_FALSE(detached.peerHandshake(drap.handle()));
    EXPECT_EQ(pause.pauses, kPollCount);
    EXPECT_EQ(pause.total, kPollCount * kPollInterval);
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text, kNoResponseMessage);
}

TEST_F(PeerLinkTest, NewItemBecomesARecordAndAMeshAndIsSelectedBack) {
    ScriptedPeer drap(transport, section);
    const auto record = item("C:\\Drap\\Item01.drp", 1.5f, 1.0f, 0.5f);
    ASSERT_TRUE(drap.deliver(*record).answered());

    ASSERT_EQ(host.peerRecords().syncList().size(), 1u);
    EXPECT_EQ(host.peerRecords().syncList()[0]->tag, 42);
    const auto meshes = host.sculptMeshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->peerScale, (Vec3{1.5f, 1.0f, 0.5f}));
    EXPECT_EQ(meshes[0]->level, host.model.currentLevel());
    const ImageBuffer* image = host.scene().findImage(meshes[0]->sculptImageId);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->source, ImageSource::PeerImage);
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->path, "C:\\Drap\\Item01.drp");  // kept as given

    // Answered inside the delivery, in lower case, and taken at once.
    EXPECT_EQ(drap.selections, std::vector<std::string>{"c:\\drap\\item01.drp"});
    // The single pause is the selection wait, which ends at the first poll because the scripted
    // peer clears the slot at once.
    EXPECT_EQ(pause.pauses, 1);
    EXPECT_EQ(link.peerWindow(), drap.handle());
    EXPECT_EQ(wordAt(section.bytes(), slots::kHandleSlot), link.panelWindow());
    EXPECT_EQ(wordAt(section.bytes(), slots::kAckSlot), 1u);
    EXPECT_TRUE(recording.messages.empty());
}

TEST_F(PeerLinkTest, KnownItemReplacesItsRecordAndRebuildsTheSelectedMesh) {
    ScriptedPeer drap(transport, section);
    ASSERT_TRUE(drap.deliver(*item("C:\\Drap\\Item01.drp", 1, 1, 1, 0x000000)).answered());
    const std::vector<Vec3> before = host.sculptMeshes()[0]->vertices;
    const SyncData* stored = host.peerRecords().syncList()[0].get();

    // The same path in different case counts as the known item: its record is replaced in place
    // and takes the new case and scale.
    ASSERT_TRUE(drap.deliver(*item("c:\\DRAP\\item01.DRP", 1.5f, 1.0f, 1.0f, 0x808080)).answered());
    ASSERT_EQ(host.peerRecords().syncList().size(), 1u);
    EXPECT_EQ(host.peerRecords().syncList()[0].get(), stored);  // same place
    EXPECT_EQ(stored->peerScale[0], 1.5f);
    EXPECT_EQ(stored->pathUtf8(), "c:\\DRAP\\item01.DRP");
    const auto meshes = host.sculptMeshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->peerScale, (Vec3{1.5f, 1.0f, 1.0f}));
    EXPECT_NE(meshes[0]->vertices, before);  // built from the new picture
    // The text shows peerScale in hundredths, so 1.5, 1, 1 gives 150,100,100.
    EXPECT_EQ(host.scaleTexts, std::vector<std::string>{"DRAP Scale(150,100,100)"});
    EXPECT_EQ(host.broadcasts, 1);
    EXPECT_EQ(wordAt(section.bytes(), slots::kAckSlot), 1u);
    EXPECT_EQ(drap.selections.size(), 1u);  // only the new item was selected back
}

TEST_F(PeerLinkTest, KnownItemResetsASelectedFileMeshToScaleOne) {
    ScriptedPeer drap(transport, section);
    ASSERT_TRUE(drap.deliver(*item("C:\\Drap\\Item01.drp", 2, 2, 2)).answered());
    // Adding a file image selects it, so the next known-item delivery acts on the file mesh.
    ASSERT_GE(host.addSculptFromFile(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png"), 0);
    Mesh* fileMesh = host.selectedMesh();
    ASSERT_NE(fileMesh, nullptr);
    fileMesh->peerScale = {3, 3, 3};

    ASSERT_TRUE(drap.deliver(*item("C:\\Drap\\Item01.drp", 1.25f, 1, 1)).answered());
    EXPECT_EQ(fileMesh->peerScale, (Vec3{1, 1, 1}));
    EXPECT_EQ(host.sculptMeshes()[0]->peerScale, (Vec3{2, 2, 2}));  // not the selected one
    EXPECT_EQ(host.scaleTexts, std::vector<std::string>{"DRAP Scale(1,1,1)"});
    EXPECT_EQ(host.broadcasts, 1);
}

TEST_F(PeerLinkTest, UnusableItemsAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        void (*spoil)(SyncData&);
    };
    // Each case spoils one field of a valid record: a path with no zero unit, a NaN or 1e30 scale,
    // or an empty path.
    const Case cases[] = {
        {"path without terminator",
         [](SyncData& r) { std::fill(std::begin(r.path), std::end(r.path), u'd'); }},
        {"NaN scale",
         [](SyncData& r) { r.peerScale[0] = std::numeric_limits<float>::quiet_NaN(); }},
        {"huge scale", [](SyncData& r) { r.peerScale[2] = 1e30f; }},
        {"empty path", [](SyncData& r) { r.path[0] = 0; }},
    };
    ScriptedPeer drap(transport, section);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording.messages.clear();
        auto record = item("C:\\Drap\\Item01.drp", 1, 1, 1);
        c.spoil(*record);
        // The delivery is still answered. Refusal shows as no record or mesh, ack left at 0, one
        // message with a detail, and no selection sent back.
        ASSERT_TRUE(drap.deliver(*record).answered());
        EXPECT_TRUE(host.peerRecords().syncList().empty());
        EXPECT_TRUE(host.sculptMeshes().empty());
        EXPECT_EQ(wordAt(section.bytes(), slots::kAckSlot), 0u);
        EXPECT_EQ(wordAt(section.bytes(), slots::kHandleSlot), link.panelWindow());
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_FALSE(recording.messages[0].detail.empty());
    }
    EXPECT_TRUE(drap.selections.empty());
}

TEST_F(PeerLinkTest, SelectionWaitsForThePeerAndAsksAgainWhenNotTaken) {
    struct Case {
        const char* name;
        bool clears;
        bool answers;
        int pauses;  // of the selection wait, then of the handshake
        size_t handshakes;
    };
    // pauses counts the selection wait, then the handshake. A peer that never clears the slot
    // exhausts the wait and gets a new handshake; an unanswering peer causes no pauses at all.
    const Case cases[] = {
        {"taken at once", true, true, 1, 0},
        {"never taken", false, true, 1 + kPollCount + 1, 1},  // the handshake succeeds at once
        {"message unanswered", false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport.sent.clear();
        ScriptedPeer drap(transport, section);
        ASSERT_TRUE(link.peerHandshake(drap.handle()));
        // Clearing after the handshake leaves only the messages of sendSelectionToPeer to count.
        transport.sent.clear();
        drap.clearsSelection = c.clears;
        if (!c.answers) {
            transport.silent.insert(drap.handle());
        }
        pause = {};
        link.sendSelectionToPeer("/Home/Item.DRP");
        EXPECT_EQ(countSent(kWmPeerSelect), 1u);
        EXPECT_EQ(countSent(kWmPeerConnect), c.handshakes);
        if (c.answers) {
            // The path reaches the peer lower-cased.
            EXPECT_EQ(drap.selections, std::vector<std::string>{"/home/item.drp"});
        }
        // The handshake of an unanswering peer fails at once with the message.
        EXPECT_EQ(pause.pauses, c.answers ? c.pauses : 0);
        transport.silent.clear();
    }
}

TEST_F(PeerLinkTest, SelectionTakesTheFrameOffTheTopWhileItWaits) {
    ScriptedPeer drap(transport, section);
    ASSERT_TRUE(link.peerHandshake(drap.handle()));
    host.onTop = true;
    bool onTopWhileWaiting = true;
    // Records the on-top state during the wait: the frame must be off top while waiting and put
    // back afterwards, in that order.
    pause.onPause = [&](int) { onTopWhileWaiting = host.onTop; };
    link.sendSelectionToPeer("c:\\a.drp");
    EXPECT_FALSE(onTopWhileWaiting);
    EXPECT_EQ(host.topMostCalls, (std::vector<bool>{false, true}));

    host.topMostCalls.clear();
    host.onTop = false;
    // A frame that was not on top is left alone, with no topmost calls.
    link.sendSelectionToPeer("c:\\a.drp");
    EXPECT_TRUE(host.topMostCalls.empty());
}

TEST_F(PeerLinkTest, SelectionIsPublishedOnlyForPeerImagesWhileThePeerRuns) {
    auto drap = std::make_unique<ScriptedPeer>(transport, section);
    ASSERT_TRUE(drap->deliver(*item("C:\\Drap\\Item01.drp", 1, 1, 1)).answered());
    Mesh* peerMesh = host.selectedMesh();
    ASSERT_NE(peerMesh, nullptr);
    transport.sent.clear();

    // While a project loads no selection is sent. Adding a file image selects a mesh without a
    // peer image, which sends nothing either.
    link.publishSelection(*peerMesh, true);  // a project is loading
    EXPECT_EQ(countSent(kWmPeerSelect), 0u);
    ASSERT_GE(host.addSculptFromFile(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png"), 0);
    EXPECT_EQ(countSent(kWmPeerSelect), 0u);  // a file image
    link.publishSelection(*peerMesh, false);
    EXPECT_EQ(countSent(kWmPeerSelect), 1u);

    // Destroying the scripted peer removes its listener; publishing then sends nothing and shows
    // no message.
    drap.reset();  // the peer has gone
    transport.sent.clear();
    link.publishSelection(*peerMesh, false);
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_TRUE(recording.messages.empty());
}

TEST_F(PeerLinkTest, KeepOnTopRequestsReachTheMainFrame) {
    const WindowHandle frame = transport.find(kViewerFrameClass);
    struct Case {
        uint64_t wParam;
        bool on;
    };
    // Any nonzero wParam turns keep-on-top on and zero turns it off. lParam 99 is ignored, and the
    // handler returns 0.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{7, true}}) {
        SCOPED_TRACE(c.wParam);
        const SendResult result = transport.send(frame, Message{kWmPeerTopmost, 0, c.wParam, 99});
        EXPECT_TRUE(result.answered());
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(host.onTop, c.on);
    }
    // The panel does not act on it.
    const size_t calls = host.topMostCalls.size();
    transport.send(link.panelWindow(), Message{kWmPeerTopmost, 0, 0, 0});
    EXPECT_EQ(host.topMostCalls.size(), calls);
}

TEST_F(PeerLinkTest, DoubleClickHandsTheFrontToThePeerWhenItRuns) {
    host.onTop = true;
    // With no peer running the frame still leaves the top, but nothing is raised.
    link.handOverToPeer();
    EXPECT_EQ(host.topMostCalls, std::vector<bool>{false});
    EXPECT_EQ(host.raised, 0);

    ScriptedPeer drap(transport, section);
    link.handOverToPeer();
    EXPECT_EQ(host.raised, 1);

    // With mainWindow false no topmost call is made, yet the peer is still raised.
    host.mainWindow = false;
    host.topMostCalls.clear();
    link.handOverToPeer();
    EXPECT_TRUE(host.topMostCalls.empty());
    EXPECT_EQ(host.raised, 2);
}

TEST_F(PeerLinkTest, ProjectLoadShakesHandsOnlyWithARunningPeer) {
    {
        ScriptedPeer drap(transport, section);
        // A running peer that answers makes this handshake succeed and sets peerWindow.
        link.connectForProjectLoad();
        EXPECT_EQ(link.peerWindow(), drap.handle());

        drap.publishes = false;  // a failed handshake keeps the old handle
        link.connectForProjectLoad();
        EXPECT_EQ(link.peerWindow(), drap.handle());
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(recording.messages[0].text, kNoResponseMessage);
    }
    transport.sent.clear();
    // With the peer gone, no connect request is sent, peerWindow ends as kNoHandle and no second
    // message appears.
    link.connectForProjectLoad();
    EXPECT_EQ(link.peerWindow(), kNoHandle);
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_EQ(recording.messages.size(), 1u);
}

// Scales show as hundredths truncated toward zero: -0.019 gives -1.9, shown as -1, and 0.999 gives
// 99.
TEST(PeerScaleText, TruncatesTowardZero) {
    EXPECT_EQ(peerScaleText({1.5f, 1.0f, 1.0f}), "DRAP Scale(150,100,100)");
    EXPECT_EQ(peerScaleText({0.999f, -0.019f, 1.1f}), "DRAP Scale(99,-1,110)");
}

}  // namespace
}  // namespace kestrel
