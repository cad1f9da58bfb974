#include "viewer/peer/peer_link.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/dialogs/dialogs.h"
#include "shared/text_case.h"
#include "shared/utf16.h"
#include "viewer/peer/peer_protocol.h"
#include "viewer/peer/sync_data_wire.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

using namespace peer;

inline constexpr const char* kUnitScaleText = "DRAP Scale(1,1,1)";
inline constexpr const char* kRefusedItemMessage = "DRAP sent an item that cannot be shown.";

// UTF-16 code units of code points (the lower-cased text).
std::u16string toUtf16(const std::wstring& codePoints) {
    std::u16string units;
    units.reserve(codePoints.size());
    for (const wchar_t c : codePoints) {
        const auto point = static_cast<char32_t>(c);
        if (point >= 0x10000 && point <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return units;
}

// The selection slot's bytes: the path as at most 255 units and zeros.
std::array<uint8_t, shared_section::kSelectSlotSize> selectionBytes(const std::string& path) {
    char16_t units[shared_section::kSelectSlotSize / 2];
    copyTerminated(toUtf16(lowerCaseForComparing(utf8ToUtf16(path))), units);
    std::array<uint8_t, shared_section::kSelectSlotSize> bytes{};
    for (size_t i = 0; i < std::size(units); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

}  // namespace

std::string peerScaleText(const Vec3& scale) {
    // Each product formed in float, then truncated toward zero.
    char text[64];
    std::snprintf(text, sizeof text, "DRAP Scale(%d,%d,%d)", static_cast<int>(scale.x * 100.0f),
                  static_cast<int>(scale.y * 100.0f), static_cast<int>(scale.z * 100.0f));
    return text;
}

bool PeerLink::listen(std::string& error) {
    panelEndpoint_ = transport_.listen(
        kPanelClass,
        [this](const Message& message) -> int64_t {
            return message.message == kWmPeerData ? onPeerData() : 0;
        },
        error);
    if (!panelEndpoint_) {
        return false;
    }
    frameEndpoint_ = transport_.listen(
        kViewerFrameClass,
        [this](const Message& message) -> int64_t {
            return message.message == kWmPeerTopmost ? onPeerTopmost(message) : 0;
        },
        error);
    return frameEndpoint_ != nullptr;
}

std::vector<int> PeerLink::descriptors() const {
    std::vector<int> fds;
    for (const auto* endpoint : {panelEndpoint_.get(), frameEndpoint_.get()}) {
        if (endpoint != nullptr && endpoint->descriptor() >= 0) {
            fds.push_back(endpoint->descriptor());
        }
    }
    return fds;
}

void PeerLink::heartbeat() {
    section_.writeWord(shared_section::kHandleSlot, panelWindow());
}

bool PeerLink::peerHandshake(WindowHandle peerFrame) {
    section_.writeWord(shared_section::kHandleSlot, 0);
    const SendResult sent =
        transport_.send(peerFrame, Message{kWmPeerConnect, panelWindow(), 0, 0});
    WindowHandle published = kNoHandle;
    // A peer that does not even answer the request will not publish either.
    for (int poll = 0; sent.answered() && poll < kPollCount && published == kNoHandle; ++poll) {
        pause_.pause(kPollInterval);
        published = section_.readWord(shared_section::kHandleSlot);
    }
    if (published != kNoHandle) {
        peerWindow_ = published;
        return true;
    }
    dialogs().showMessage(kNoResponseMessage, sent.answered() ? "" : describe(sent.status));
    return false;
}

void PeerLink::acknowledge(bool taken) {
    section_.writeWord(shared_section::kHandleSlot, panelWindow());
    if (taken) {
        section_.writeWord(shared_section::kAckSlot, 1);
    }
}

int64_t PeerLink::onPeerData() {
    peerWindow_ = section_.readWord(shared_section::kHandleSlot);
    // Zeros stay when there is no section to read: an empty path, refused below.
    std::vector<uint8_t> bytes(kSyncDataBytes);
    section_.readShared(shared_section::kInboxSlot, bytes.size(), bytes.data());
    const auto received = std::make_unique<SyncData>(*decodeSyncData(bytes));
    // Outside bytes: a path without its end would be read past, a wild scale
    // would build a mesh nobody can see or draw. Such an item is not taken.
    const std::string fault = peerItemFault(*received);
    acknowledge(fault.empty());
    if (!fault.empty()) {
        dialogs().showMessage(kRefusedItemMessage, fault);
        return 0;
    }

    PeerRecords::List& list = host_.peerRecords().syncList();
    const std::u16string_view path = terminatedView(received->path);
    const auto known = std::find_if(list.begin(), list.end(), [&](const auto& record) {
        return equalIgnoringCase(terminatedView(record->path), path);
    });
    if (known != list.end()) {
        // In place: the images whose peerPixels point at it see the new picture.
        **known = *received;
        updateKnownItem(*received);
        return 0;
    }
    list.push_back(std::make_unique<SyncData>(*received));
    const int32_t meshId = host_.addSculptFromFile(received->pathUtf8());
    if (Mesh* mesh = host_.scene().findMesh(meshId)) {
        mesh->peerScale = {received->peerScale[0], received->peerScale[1], received->peerScale[2]};
    }
    return 0;
}

void PeerLink::updateKnownItem(const SyncData& received) {
    // The selected mesh takes the scale whichever item the record belongs to.
    if (Mesh* mesh = host_.selectedMesh()) {
        Scene& scene = host_.scene();
        ImageBuffer* image = scene.findImage(mesh->sculptImageId);
        if (image != nullptr) {
            const bool fromPeer = image->source == ImageSource::PeerImage;
            if (fromPeer) {
                image->copyPeerPixels();
            }
            mesh->peerScale =
                fromPeer ? Vec3{received.peerScale[0], received.peerScale[1], received.peerScale[2]}
                         : Vec3{1, 1, 1};
            rebuildFromSources(*mesh, scene);
            // A mesh not from the peer shows the plain factors, not percentages.
            host_.setPeerScaleText(fromPeer ? peerScaleText(mesh->peerScale) : kUnitScaleText);
        } else {
            host_.setPeerScaleText(kUnitScaleText);
        }
    }
    host_.broadcastSceneChanged();
}

void PeerLink::sendSelectionToPeer(const std::string& path) {
    const bool onTop = host_.keepsOnTop();
    if (onTop && host_.hasMainWindow()) {
        host_.setTopMost(false);
    }
    const auto bytes = selectionBytes(path);
    section_.writeShared(shared_section::kSelectSlot, bytes.size(), bytes.data());
    const SendResult sent =
        transport_.send(peerWindow_, Message{kWmPeerSelect, panelWindow(), 0, 0});
    // A message nobody answered cannot have been read: no point waiting.
    bool taken = false;
    for (int read = 0; sent.answered() && read <= kPollCount && !taken; ++read) {
        pause_.pause(kPollInterval);
        taken = section_.readWord(shared_section::kSelectSlot) == 0;
    }
    if (onTop) {
        host_.setTopMost(true);
    }
    if (!taken) {
        // Only a peer that still runs is asked again; one that has gone is
        // not an error to report.
        const WindowHandle frame = transport_.find(kPeerFrameClass);
        if (frame != kNoHandle) {
            peerHandshake(frame);
        }
    }
}

void PeerLink::publishSelection(const Mesh& selected, bool loadingProject) {
    const ImageBuffer* image = host_.scene().findImage(selected.sculptImageId);
    if (image == nullptr || image->source != ImageSource::PeerImage || loadingProject ||
        transport_.find(kPeerFrameClass) == kNoHandle) {
        return;
    }
    sendSelectionToPeer(image->path);
}

int64_t PeerLink::onPeerTopmost(const Message& message) {
    host_.setTopMost(message.wParam != 0);
    return 0;
}

void PeerLink::handOverToPeer() {
    if (host_.hasMainWindow()) {
        host_.setTopMost(false);
    }
    if (transport_.find(kPeerFrameClass) != kNoHandle) {
        host_.raisePeerWindow();
    }
}

void PeerLink::connectForProjectLoad() {
    const WindowHandle frame = transport_.find(kPeerFrameClass);
    if (frame != kNoHandle) {
        peerHandshake(frame);
    } else {
        peerWindow_ = kNoHandle;
    }
}

}  // namespace kestrel
