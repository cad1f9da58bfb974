// From the peer's WM_PEER_DATA to the new mesh drawn: the item's record
// read from the shared section, the mesh built from its picture at the
// panel's level, the selection answered to the peer, and one display pass
// of the scene at 800 x 600 with Mesa's off-screen renderer. The transport
// and the section are the in-process stand-ins, so the figure is the
// viewer's own work (bench_peer gives the cost of a send between processes).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/peer/peer_test_host.h"
#include "tests/support/fake_message_transport.h"
#include "tests/support/fake_shared_section.h"
#include "viewer/peer/peer_protocol.h"
#include "viewer/peer/sync_data_wire.h"
#include "viewer/view/camera.h"
#include "viewer/view/offscreen_render.h"

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;
namespace slots = shared_section;

constexpr int kItems = 30;

uint32_t wordAt(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                 bytes[offset + 3] << 24);
}

void setWordAt(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A 64 x 64 item whose picture is a dome, so each mesh has a real shape.
SyncData item(int n) {
    SyncData record{};
    record.setPath("C:\\Drap\\Item" + std::to_string(n) + ".drp");
    record.tag = n;
    record.peerScale[0] = record.peerScale[1] = record.peerScale[2] = 1.0f;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const auto r = static_cast<uint32_t>(x * 4);
            const auto g = static_cast<uint32_t>(y * 4);
            const auto b = static_cast<uint32_t>(255 - std::abs(x - 32) * 4 - std::abs(y - 32) * 3);
            record.pixels[y * 64 + x] = r << 16 | g << 8 | (b & 0xFF);
        }
    }
    return record;
}

}  // namespace

int main() {
    test::PanelPeerHost host;
    test::CountingPause pause;
    test::FakeSharedSection section;
    test::FakeMessageTransport transport;
    PeerLink link(PeerSection(&section), transport, host, pause);
    host.link = &link;
    std::string error;
    if (!link.listen(error)) {
        std::fprintf(stderr, "bench_peer_item: %s\n", error.c_str());
        return 1;
    }
    // The peer's main window takes the selection it is sent (reading and
    // clearing the slot, as a peer does) and answers every message.
    auto peer = transport.listen(
        peer::kPeerFrameClass,
        [&section](const Message& m) {
            if (m.message == peer::kWmPeerSelect) {
                std::fill_n(section.bytes().begin() + slots::kSelectSlot, slots::kSelectSlotSize,
                            uint8_t{0});
            }
            return int64_t{1};
        },
        error);
    link.heartbeat();
    const WindowHandle panel = wordAt(section.bytes(), slots::kHandleSlot);

    std::vector<double> ms;
    std::vector<uint8_t> rgba;
    for (int n = 0; n < kItems; ++n) {
        const auto encoded = encodeSyncData(item(n));
        std::copy(encoded.begin(), encoded.end(), section.bytes().begin() + slots::kInboxSlot);
        setWordAt(section.bytes(), slots::kHandleSlot, peer->handle());
        const auto start = Clock::now();
        transport.send(panel, Message{peer::kWmPeerData, peer->handle(), 0, 0});
        std::string reason;
        if (!renderOffscreen(host.scene(), Camera{}, 800, 600, false, rgba, reason)) {
            std::fprintf(stderr, "bench_peer_item: %s\n", reason.c_str());
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (host.sculptMeshes().size() != kItems) {
        std::fprintf(stderr, "bench_peer_item: %zu meshes, expected %d\n",
                     host.sculptMeshes().size(), kItems);
        return 1;
    }
    std::printf("bench_peer_item: WM_PEER_DATA to the new mesh drawn (800 x 600, off-screen)\n");
    std::printf("  first item %.2f ms; item %d (scene of %d meshes) %.2f ms\n", ms.front(), kItems,
                kItems, ms.back());
    std::sort(ms.begin(), ms.end());
    std::printf("  median %.2f ms over %d items\n", ms[ms.size() / 2], kItems);
    return 0;
}
