/*
 * Runs one picture's life as a state machine stepped by Update: take the frame on screen, load the
 * layer, dissolve to it, accept input, fade, end. UI feeds gestures and keys only in the shown
 * state, and these either pan the picture or leave it. Drag and fling both go through Pan, which
 * clamps the offsets and writes them to the layer. Going on to another picture adds a fresh Viewer
 * to the gallery's task pool, and for a moment the two overlap, which the destructor and Render
 * allow for.
 */
#include "ui/CGModeViewer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Application.h"
#include "app/Pad.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "host/Log.h"
#include "layers/Layer.h"
#include "layers/PictureLayer.h"
#include "layers/PictureLayerLoader.h"
#include "script/Script.h"
#include "sound/SystemSound.h"

namespace rinto {
namespace {

// The decay is raised to the elapsed frames, so two frames give 0.9025. At one frame per update a
// speed of 10 falls below the stop value after 90 updates.
constexpr float kFlingDecay = 0.95f;
constexpr float kFlingStop = 0.1f;
// Screen units per pan-space unit, across and down.
constexpr float kPanX = 0.5f;
constexpr float kPanY = CGMode::Viewer::kSpaceHeight / 1080;

// Returns an empty path when there is no script, no such picture or no name; Update takes that as
// the signal to close. The name is held in Shift-JIS and must become UTF-8 before the path is
// built.
std::string PicturePath(int id) {
    const PictureInfo* info = g_script ? g_script->GetPictureInfo(id) : nullptr;
    if (!info || !info->name) return {};
    return Script::CreatePicturePath(UTF::ToUTF8(SJIS::ToUTF16(info->name)), 0);
}

}  // namespace

// An index past the end starts the viewer as done, so Update never reads pictures_ with it.
CGMode::Viewer::Viewer(CGMode* mode, std::vector<int> pictures, size_t index)
    : mode_(mode), recognizer_(this), pictures_(std::move(pictures)), index_(index) {
    if (index_ >= pictures_.size()) state_ = STATE_DONE;
    mode_->SetViewer(this);
}

// After a handover the next viewer has already registered itself in its constructor, so the
// pointer is cleared only if it still names this one.
CGMode::Viewer::~Viewer() {
    if (mode_->GetViewer() == this) mode_->SetViewer(nullptr);
}

// Half the excess on each side: a 1200-wide picture in 960 may move 120 either way, and one that
// fits may not move at all.
float CGMode::Viewer::Limit(float size, float space) {
    return size > space ? (size - space) / 2 : 0;
}

bool CGMode::Viewer::UI(bool active) {
    if (!active || state_ != STATE_SHOWN) {
        recognizer_.Cancel();
        return false;
    }
    if (recognizer_.Update()) return false;
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        Next();
    } else if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        // Back to the grid at once, without paging through the rest.
        PlaySysSound(SYSSE_CANCEL, 1);
        velocityX_ = velocityY_ = 0;
        layer_->GetProperty(Layer::PROP_ALPHA)->Start(0, kFadeFrames, Mover::FLAG_INTERRUPT);
        state_ = STATE_FADE;
    }
    return false;
}

void CGMode::Viewer::Update(float frames) {
    switch (state_) {
        case STATE_SNAPSHOT: {
            // The copy is taken before this viewer has a layer to draw, so the dissolve starts
            // from what was on screen.
            if (g_frameTex) dissolver_.SetSource(g_frameTex->Clone());
            const std::string path = PicturePath(pictures_[index_]);
            if (path.empty()) {
                host::Log("Gallery : picture %d is not in the scenario; the viewer closes",
                          pictures_[index_]);
                state_ = STATE_DONE;
                return;
            }
            loader_ = std::make_unique<PictureLayerLoader>(path);
            state_ = STATE_LOADING;
            break;
        }
        case STATE_LOADING: {
            // Returning here also skips the dissolver and layer updates below.
            if (loader_->IsLoading()) return;
            layer_ = loader_->CreateLayer(nullptr);
            loader_.reset();
            // The cast gives null both for a failed load and for a layer of another type, so one
            // test covers them.
            const auto* picture = dynamic_cast<const PictureLayer*>(layer_.get());
            if (!picture || !picture->HasPicture()) {
                // The loader has logged what was missing; there is nothing to show.
                layer_.reset();
                state_ = STATE_DONE;
                return;
            }
            const Rect rect = picture->GetRect();
            width_ = rect.size.width;
            height_ = rect.size.height;
            layer_->GetProperty(Layer::PROP_ORIGIN_X)->Reset(rect.origin.x + width_ / 2);
            layer_->GetProperty(Layer::PROP_ORIGIN_Y)->Reset(rect.origin.y + height_ / 2);
            Place();
            // Started only once the picture is loaded, so a slow load takes nothing from the
            // dissolve's 20 frames.
            dissolver_.Start(kDissolveFrames);
            state_ = STATE_DISSOLVE;
            break;
        }
        case STATE_DISSOLVE:
            if (!dissolver_.IsBusy()) state_ = STATE_SHOWN;
            break;
        case STATE_SHOWN:
            if (velocityX_ != 0 || velocityY_ != 0) {
                Pan(velocityX_, velocityY_);
                const float decay = std::pow(kFlingDecay, frames);
                velocityX_ *= decay;
                velocityY_ *= decay;
                if (std::fabs(velocityX_) < kFlingStop) velocityX_ = 0;
                if (std::fabs(velocityY_) < kFlingStop) velocityY_ = 0;
            }
            break;
        case STATE_FADE:
            if (!layer_->GetProperty(Layer::PROP_ALPHA)->IsMoving()) state_ = STATE_DONE;
            break;
        default:
            return;
    }
    dissolver_.Update(frames);
    if (layer_) layer_->Update(frames);
}

// With three seen pictures, index 0 goes to 1, then 2, and the next call fades out. The handover
// flag is set with the done state because Render would otherwise stop drawing at once.
void CGMode::Viewer::Next() {
    PlaySysSound(SYSSE_DECIDE, 1);
    velocityX_ = velocityY_ = 0;
    if (index_ + 1 < pictures_.size()) {
        mode_->GetTaskPool().AddTask(std::make_unique<Viewer>(mode_, pictures_, index_ + 1));
        handedOver_ = true;
        state_ = STATE_DONE;
        return;
    }
    layer_->GetProperty(Layer::PROP_ALPHA)->Start(0, kFadeFrames, Mover::FLAG_INTERRUPT);
    state_ = STATE_FADE;
}

void CGMode::Viewer::Pan(float dx, float dy) {
    const float limitX = Limit(width_, kSpaceWidth);
    const float limitY = Limit(height_, kSpaceHeight);
    offsetX_ = std::clamp(offsetX_ + dx, -limitX, limitX);
    offsetY_ = std::clamp(offsetY_ + dy, -limitY, limitY);
    Place();
}

void CGMode::Viewer::Place() {
    if (!layer_) return;
    layer_->GetProperty(Layer::PROP_X)->Reset(offsetX_);
    layer_->GetProperty(Layer::PROP_Y)->Reset(offsetY_);
}

// A new touch stops a fling still running.
bool CGMode::Viewer::OnBegin(GestureRecognizer*, int, int) {
    velocityX_ = velocityY_ = 0;
    return true;
}

void CGMode::Viewer::OnTap(GestureRecognizer*, int, int) {
    if (state_ == STATE_SHOWN) Next();
}

// The picture follows the finger both ways: layer y runs down the screen as touch y does.
void CGMode::Viewer::OnScroll(GestureRecognizer*, int x0, int y0, int x1, int y1) {
    Pan(static_cast<float>(x1 - x0) * kPanX, static_cast<float>(y1 - y0) * kPanY);
}

// Scaled like a drag; Update adds this speed to the offset and lets it decay.
void CGMode::Viewer::OnFling(GestureRecognizer*, int vx, int vy) {
    velocityX_ = static_cast<float>(vx) * kPanX;
    velocityY_ = static_cast<float>(vy) * kPanY;
}

void CGMode::Viewer::Render() {
    // Handing over, the picture stays until the next viewer has taken its snapshot of it.
    if (state_ == STATE_DONE && !handedOver_) return;
    ClearSurface(1, 0xFF000000, 1.0f, 0);
    if (layer_) Layer::RenderLayer(Layer::RenderParam(), layer_.get(), true);
    dissolver_.Render();
}

}  // namespace rinto
