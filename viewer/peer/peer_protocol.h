#pragma once
// The fixed values of the link with the peer sculpt editor (DRAP): message
// numbers (the platform's WM_USER, 1024, plus an offset), the window classes
// each side finds the other by, and the waits of the handshake and of
// publishing a selection.

#include <chrono>
#include <cstdint>

namespace kestrel::peer {

// DRAP to the panel: an item waits in the inbox, DRAP's handle in the handle slot.
inline constexpr uint32_t kWmPeerData = 1034;
// Any program to the main frame: wParam non-zero keeps the viewer on top.
inline constexpr uint32_t kWmPeerTopmost = 1036;
// The viewer to DRAP's main frame: publish your handle in the handle slot.
inline constexpr uint32_t kWmPeerConnect = 1037;
// The viewer to DRAP's handle: a path waits in the selection slot.
inline constexpr uint32_t kWmPeerSelect = 1046;

inline constexpr const char* kViewerFrameClass = "CKRVMainFrame";
inline constexpr const char* kPanelClass = "Ctmc012View";
inline constexpr const char* kPeerFrameClass = "CDrapMainFrame";

// The panel's heartbeat timer: its handle goes into the handle slot this often.
inline constexpr int kHeartbeatTimerId = 1010;
inline constexpr std::chrono::milliseconds kHeartbeatPeriod{3000};

// The handshake and the selection wait poll the section this often, at most
// kPollCount times (about 6 s).
inline constexpr std::chrono::milliseconds kPollInterval{30};
inline constexpr int kPollCount = 200;

inline constexpr const char* kNoResponseMessage =
    "DRAP was executed. But DRAP did not respond.Please restart KRV and DRAP. ";

}  // namespace kestrel::peer
