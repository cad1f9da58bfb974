/*
 * Runs the panel's capture workflow and reports each step to the widget as a CaptureOutcome.
 * startCapture runs the tool between minimising and restoring the main window, then points the
 * selected mesh's texture at the target named in a fresh texture.ini. onCaptureTimer renews that
 * texture on each tick and handles a window that has gone. saveTexture optionally resizes the
 * image and then writes it. Every timer or save-button change is mirrored in timerRunning_ and
 * saveEnabled_, and outcomes built in steps are combined with merge.
 */
#include "viewer/panel/capture_flow.h"

#include <chrono>
#include <memory>
#include <utility>

#include "platform/dialogs/dialogs.h"
#include "shared/texture_ini.h"

namespace kestrel {
namespace {

// Whole seconds since the epoch, truncated; startCapture passes this to readFreshTarget as the
// moment a fresh texture.ini must follow.
int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A slash is added only when needed: "bin" and "bin/" both give "bin/snapmate", and an empty dir
// gives just the name.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

CaptureOutcome previewAndBroadcast() {
    CaptureOutcome outcome;
    outcome.refreshPreview = true;
    outcome.broadcastUpdate = true;
    return outcome;
}

}  // namespace

std::string resizeQuestion(int32_t width, int32_t height) {
    return "Capture Image Size is not 512 x 512\nMay I resize the image to 512 x 512 ?\n"
           "(present size " +
           std::to_string(width) + " x " + std::to_string(height) + " )";
}

// Image id 3 proposes "texture3.bmp".
std::string proposedTextureFileName(int32_t imageId) {
    return "texture" + std::to_string(imageId) + ".bmp";
}

// Timer and saveEnabled take the later value only when it says something, since Keep or an empty
// optional leaves this one's; the three flags are OR-ed, so a request from either side survives.
void CaptureOutcome::merge(const CaptureOutcome& later) {
    if (later.timer != Timer::Keep) {
        timer = later.timer;
    }
    if (later.saveEnabled) {
        saveEnabled = later.saveEnabled;
    }
    repaintView = repaintView || later.repaintView;
    refreshPreview = refreshPreview || later.refreshPreview;
    broadcastUpdate = broadcastUpdate || later.broadcastUpdate;
}

CaptureFlow::CaptureFlow(PanelModel& panel, CaptureSource& source, ProcessRunner& runner,
                         CaptureHost& host, std::string executableDir)
    : panel_(panel),
      source_(source),
      runner_(runner),
      host_(host),
      executableDir_(std::move(executableDir)) {}

// A null mesh gives nullptr without touching the scene; otherwise the result is whatever the scene
// finds for the mesh's texture id.
ImageBuffer* CaptureFlow::textureOf(const Mesh* mesh) const {
    return mesh ? panel_.scene().findImage(mesh->textureId) : nullptr;
}

// The flow's own flags change together with the outcome, so timerRunning() and saveEnabled() match
// what the widget is told.
CaptureOutcome CaptureFlow::startCaptureTimer() {
    timerRunning_ = true;
    saveEnabled_ = true;
    CaptureOutcome outcome;
    outcome.timer = CaptureOutcome::Timer::Restart;
    outcome.saveEnabled = true;
    return outcome;
}

CaptureOutcome CaptureFlow::stopCaptureTimer() {
    timerRunning_ = false;
    saveEnabled_ = false;
    CaptureOutcome outcome;
    outcome.timer = CaptureOutcome::Timer::Stop;
    outcome.saveEnabled = false;
    return outcome;
}

// An unknown mesh id, a mesh without a texture, or a file texture all take the stop branch.
CaptureOutcome CaptureFlow::afterRowSelected(int32_t meshId) {
    const ImageBuffer* texture = textureOf(panel_.scene().findMesh(meshId));
    if (texture && texture->source == ImageSource::WindowCapture) {
        return startCaptureTimer();
    }
    return stopCaptureTimer();
}

// A stale or missing file gives nullopt silently; only a fresh file that fails to parse is
// reported.
std::optional<CaptureTarget> CaptureFlow::readFreshTarget(int64_t startSeconds) {
    const std::string path = textureIniPath(executableDir_);
    const std::optional<int64_t> written = fileWriteTimeSeconds(path);
    if (!written || !isTextureIniFresh(*written, startSeconds)) {
        return std::nullopt;
    }
    std::string error;
    const std::optional<TextureIniRecord> record = readTextureIni(path, &error);
    if (!record) {
        dialogs().showMessage(kCannotReadTextureIni, error);
        return std::nullopt;
    }
    return CaptureTarget{record->window, record->titleUtf8(),
                         Rect{record->x, record->y, record->width, record->height}};
}

// An existing texture is converted in place and renewed with refreshCapture, so it keeps its image
// id. Without one, a new image is created, grabbed once, and only then assigned to the mesh.
void CaptureFlow::followWindow(Mesh& mesh, const CaptureTarget& target) {
    Scene& scene = panel_.scene();
    if (ImageBuffer* texture = textureOf(&mesh)) {
        texture->source = ImageSource::WindowCapture;
        texture->captureTarget = std::make_unique<CaptureTarget>(target);
        texture->captureSource = &source_;
        refreshCapture(*texture);
        return;
    }
    const int32_t id = scene.createImage();
    ImageBuffer& image = *scene.findImage(id);
    image.source = ImageSource::WindowCapture;
    image.captureTarget = std::make_unique<CaptureTarget>(target);
    image.captureSource = &source_;
    grabWindowImage(image);
    // The id the mesh held names no image any more: nothing to release.
    mesh.textureId = id;
}

CaptureOutcome CaptureFlow::startCapture() {
    host_.minimiseMainWindow();
    const std::string program = joinPath(executableDir_, kCaptureToolName);
    // Taken after minimising but before the run, so a texture.ini written during this run counts
    // as fresh.
    const int64_t startSeconds = nowSeconds();
    const ProcessOutcome ran = runner_.runAndWait(program, {});
    host_.restoreMainWindow();
    // A tool that did not run leaves no fresh file: a cancelled capture.
    const bool started =
        ran.kind == ProcessOutcome::Kind::Exited || ran.kind == ProcessOutcome::Kind::Signalled;
    if (!started) {
        dialogs().showMessage(kCannotStartCaptureTool, ran.message);
    }

    CaptureOutcome outcome;
    Mesh* mesh = panel_.imageList().selectedMesh();
    // With a fresh target the timer restarts even when no mesh is selected; only a selected mesh
    // gets its texture pointed at the window.
    if (std::optional<CaptureTarget> target = readFreshTarget(startSeconds)) {
        if (mesh) {
            followWindow(*mesh, *target);
        }
        outcome = startCaptureTimer();
    } else {
        // The texture stops following any window; its pixels stay.
        if (ImageBuffer* texture = textureOf(mesh)) {
            texture->source = ImageSource::File;
            // Only the timer is stopped here; saveEnabled_ and the save button keep their state.
            timerRunning_ = false;
            outcome.timer = CaptureOutcome::Timer::Stop;
        }
    }
    // Merged last, so the preview refresh and broadcast are requested whichever branch ran.
    outcome.merge(previewAndBroadcast());
    return outcome;
}

CaptureOutcome CaptureFlow::onCaptureTimer() {
    if (!captureRefreshEnabled_ || !timerRunning_) {
        return {};
    }
    ImageBuffer* texture = textureOf(panel_.imageList().selectedMesh());
    if (!texture || texture->source != ImageSource::WindowCapture) {
        return {};
    }
    CaptureOutcome outcome;
    // Any result other than NoWindow counts as a renewed picture and only asks for a repaint; the
    // timer keeps running.
    if (refreshCapture(*texture) != GrabResult::NoWindow) {
        outcome.repaintView = true;
    } else {
        // Stopped before asking: ticks that arrive while the question is
        // open do nothing.
        timerRunning_ = false;
        outcome.timer = CaptureOutcome::Timer::Stop;
        if (dialogs().askYesNo(kLostWindowQuestion)) {
            outcome.merge(saveTexture(texture->id));
        }
        saveEnabled_ = false;
        outcome.saveEnabled = false;
    }
    outcome.refreshPreview = true;
    return outcome;
}

// While captureRefreshEnabled_ is false, onCaptureTimer returns at once, so ticks during the save
// dialogs do nothing. The mesh comes from the list's stored selectedMeshId, not a rescan of the
// selection bits.
CaptureOutcome CaptureFlow::onSaveButton() {
    captureRefreshEnabled_ = false;
    CaptureOutcome outcome;
    const Mesh* mesh = panel_.scene().findMesh(panel_.imageList().selectedMeshId());
    if (const ImageBuffer* texture = textureOf(mesh)) {
        outcome = saveTexture(texture->id);
    }
    captureRefreshEnabled_ = true;
    return outcome;
}

CaptureOutcome CaptureFlow::saveTexture(int32_t imageId) {
    ImageBuffer* image = panel_.scene().findImage(imageId);
    if (!image) {
        return {};
    }
    // Asked when the width is not 512 or the image is not square, for example 512 x 256 or 256 x
    // 256; declining saves the image at its current size.
    if (image->width != kSaveTextureSide || image->width != image->height) {
        if (dialogs().askYesNo(resizeQuestion(image->width, image->height))) {
            image->resampleBicubic(kSaveTextureSide, kSaveTextureSide);
        }
    }
    const std::string path =
        host_.askSavePath(proposedTextureFileName(image->id), kSaveTextureFilter);
    // A cancelled dialog writes nothing, but preview and broadcast are still requested.
    if (!path.empty()) {
        image->saveImageFile(path);
    }
    return previewAndBroadcast();
}

}  // namespace kestrel
