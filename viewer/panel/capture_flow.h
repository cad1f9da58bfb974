#pragma once
// The control panel's live capture without its widgets: "Capture" runs the
// capture tool and turns the selected mesh's texture into a copy of the
// chosen window region, the capture timer's ticks renew it, a lost window is
// reported, and "-> Save" writes the captured picture.
//
// The panel widget owns the timer (kCaptureTimerId, every
// kCaptureTimerPeriodMs) and the "-> Save" button and starts, stops and
// enables them only as the CaptureOutcome of each call says; every call runs
// on the user-interface thread. Questions and messages go through dialogs().

#include <cstdint>
#include <optional>
#include <string>

#include "platform/process/process_runner.h"
#include "viewer/imaging/image_buffer.h"
#include "viewer/panel/panel_model.h"

namespace kestrel {

inline constexpr int kCaptureTimerId = 1011;
inline constexpr int kCaptureTimerPeriodMs = 200;
inline constexpr const char* kCaptureToolName = "snapmate";
inline constexpr int32_t kSaveTextureSide = 512;

inline constexpr const char* kLostWindowQuestion =
    "It lost sight of Window of the Capture Target.\nIs a present capture image save?";
inline constexpr const char* kSaveTextureFilter = "BITMAP File(*.bmp)|*.bmp|All(*.*)|*.*||";
inline constexpr const char* kCannotStartCaptureTool = "Can not start the capture tool.";
inline constexpr const char* kCannotReadTextureIni = "Can not read texture.ini.";

// "Capture Image Size is not 512 x 512 ..." with the image's size.
std::string resizeQuestion(int32_t width, int32_t height);
// "texture%d.bmp" with the image id: the name the save dialog proposes.
std::string proposedTextureFileName(int32_t imageId);

// What the panel widget does for the flow.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    // Around the capture tool's run: the viewer gets out of its way.
    virtual void minimiseMainWindow() = 0;
    virtual void restoreMainWindow() = 0;
    // A save-file dialog proposing `proposedName` with the filter (in the
    // "Text|pattern|...||" form), without an overwrite confirmation; the
    // chosen path, or empty when the user cancelled.
    virtual std::string askSavePath(const std::string& proposedName, const std::string& filter) = 0;
};

// What the widget shows after a call, applied in this order.
struct CaptureOutcome {
    enum class Timer { Keep, Restart, Stop };
    Timer timer = Timer::Keep;        // Restart: stop, then start with the period
    std::optional<bool> saveEnabled;  // "-> Save": set when present
    bool repaintView = false;         // invalidate the 3D view without erasing
    bool refreshPreview = false;      // refreshTexturePreview
    bool broadcastUpdate = false;     // update all other views with hint 1

    // `later` happened after this one.
    void merge(const CaptureOutcome& later);
};

class CaptureFlow {
public:
    // All references must outlive the flow. `executableDir` is where the
    // capture tool lies; "texture.ini" is looked for by textureIniPath().
    CaptureFlow(PanelModel& panel, CaptureSource& source, ProcessRunner& runner, CaptureHost& host,
                std::string executableDir);
    CaptureFlow(const CaptureFlow&) = delete;
    CaptureFlow& operator=(const CaptureFlow&) = delete;

    // "Capture": minimises the main window, runs the capture tool and waits
    // for it, restores the window. A fresh "texture.ini" (written in a later
    // whole second than the start) makes the selected mesh's texture follow
    // the window it names and restarts the timer; a stale, missing or
    // unreadable one, or a tool that cannot be started, leaves the texture a
    // File image with its pixels and stops the timer.
    CaptureOutcome startCapture();

    // One timer tick: renews the selected mesh's capture texture. When its
    // window has gone for good the timer stops, the texture keeps its last
    // picture as a File image, the user is asked whether to save it, and
    // "-> Save" is disabled. Nothing while captureRefreshEnabled() is false
    // or the timer should not be running.
    CaptureOutcome onCaptureTimer();

    // "-> Save": saveTexture for the selected mesh's texture, with ticks and
    // preview refreshes held off meanwhile.
    CaptureOutcome onSaveButton();

    // Offers to bring the image to 512 x 512 and then to save it; writes it
    // when the user picks a path with a known extension (bmp, jpg, tga,
    // png). Nothing for an unknown image id.
    CaptureOutcome saveTexture(int32_t imageId);

    // The list selected the row of `meshId`: the timer restarts and
    // "-> Save" is enabled when that mesh's texture follows a window;
    // otherwise as stopCaptureTimer().
    CaptureOutcome afterRowSelected(int32_t meshId);

    // Any other change of the list, or a texture file loaded: the timer
    // stops and "-> Save" is disabled.
    CaptureOutcome stopCaptureTimer();

    // False while "-> Save" runs: preview refreshes do nothing meanwhile.
    bool captureRefreshEnabled() const { return captureRefreshEnabled_; }
    bool timerRunning() const { return timerRunning_; }
    bool saveEnabled() const { return saveEnabled_; }

private:
    CaptureOutcome startCaptureTimer();
    // The record of a fresh "texture.ini", or nullopt (stale, missing, unreadable).
    std::optional<CaptureTarget> readFreshTarget(int64_t startSeconds);
    void followWindow(Mesh& mesh, const CaptureTarget& target);
    ImageBuffer* textureOf(const Mesh* mesh) const;

    PanelModel& panel_;
    CaptureSource& source_;
    ProcessRunner& runner_;
    CaptureHost& host_;
    std::string executableDir_;
    bool captureRefreshEnabled_ = true;
    bool timerRunning_ = false;
    bool saveEnabled_ = false;
};

}  // namespace kestrel
