/*
 * Takes a movie through covering, playing, a fade if it is skipped, uncovering and done, with at
 * most one change of state per Update. Two movers pace this: cover_ is the opacity of the black
 * behind the picture, and fade_ scales the picture's alpha and the sound together. A null, failed
 * or finished movie leaves the playing state by the same way, so onEnd is reached in each case.
 */
#include "sound/MovieTask.h"

#include <GLES2/gl2.h>

#include "app/Pad.h"
#include "base/Matrix.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"
#include "layers/MovieLayer.h"
#include "sound/Movie.h"
#include "sound/SystemSound.h"

namespace rinto {
namespace {

constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;

}  // namespace

std::unique_ptr<Task> CreateMovieTask(const std::string& path, MovieTask::Options options) {
    return std::make_unique<MovieTask>(path, std::move(options));
}

MovieTask::MovieTask(const std::string& path, Options options)
    : MovieTask(std::shared_ptr<Movie>(CreateMovie(path)), std::move(options)) {}

MovieTask::MovieTask(std::shared_ptr<Movie> movie, Options options)
    : options_(std::move(options)), movie_(std::move(movie)) {
    cover_.Start(1, options_.coverFrames, 0);
    // Silent until the first Update works out the volume.
    if (movie_) movie_->SetVolume(0);
}

MovieTask::~MovieTask() = default;

bool MovieTask::UI(bool active) {
    // Once a skip has begun the state is no longer playing, so a second tap neither repeats the
    // sound nor restarts the fade.
    if (!active || state_ != STATE_PLAYING || !options_.skippable) return false;
    bool tapped = Pad::IsKeyPressed(Pad::KEY_DECIDE | Pad::KEY_CANCEL);
    for (unsigned i = 0; i < Pad::GetTouchCount() && !tapped; ++i) {
        tapped = Pad::GetTouchDataByIndex(i).state == Pad::STATE_RELEASED;
    }
    if (tapped) {
        if (options_.skipSound) PlaySysSound(options_.skipSound, 1.0f);
        Skip();
    }
    return false;
}

void MovieTask::Skip() {
    // Callers outside UI can come in any state; before the movie starts the call is ignored.
    if (state_ != STATE_PLAYING) return;
    fade_.Start(0, options_.fadeFrames, 0);
    state_ = STATE_FADING;
}

void MovieTask::Uncover() {
    if (movie_) movie_->Stop();
    cover_.Start(0, options_.coverFrames, 0);
    state_ = STATE_UNCOVERING;
}

void MovieTask::Update(float frames) {
    // The movers advance before the state is looked at, so a move that finishes in this update is
    // acted on at once.
    cover_.Update(frames);
    fade_.Update(frames);
    switch (state_) {
        case STATE_COVERING:
            if (cover_.IsMoving()) break;
            if (movie_) movie_->Start();
            state_ = STATE_PLAYING;
            break;
        case STATE_PLAYING:
            // A movie that is still preparing counts as playing, so the black cover stays up while
            // it loads.
            if (!movie_ || !movie_->IsPlaying()) Uncover();
            break;
        case STATE_FADING:
            if (!fade_.IsMoving()) Uncover();
            break;
        case STATE_UNCOVERING:
            if (cover_.IsMoving()) break;
            // Set before the callback, so that onEnd already finds the task killed. Members are
            // used after it returns, so it must not destroy the task.
            state_ = STATE_DONE;
            if (options_.onEnd) options_.onEnd();
            break;
        case STATE_DONE:
            break;
    }
    if (!movie_) return;
    // The factors multiply: a half-done fade of 0.5, a configured 0.8 and a volume of 1 give 0.4.
    movie_->SetVolume(fade_.GetCurrentPos() * MovieLayer::GetConfiguredVolume(options_.volumeKind) *
                      options_.volume);
    movie_->Update();
}

void MovieTask::Render() {
    DisableDepthStencil();
    const Matrix screen = Matrix::OrthoOffCenter(0, kScreenWidth, kScreenHeight, 0, -1, 1);
    const float cover = cover_.GetCurrentPos();
    if (cover > 0) {
        Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, screen);
        Primitive black;
        black.SetXYXY(0, 0, kScreenWidth, kScreenHeight);
        black.SetColor(Color::ToARGB(Color(0, 0, 0, cover)));
        black.DrawTile(cover >= 1 ? Shaders::BLEND_OPAQUE : Shaders::BLEND_ALPHA);
    }
    const bool showing = state_ == STATE_PLAYING || state_ == STATE_FADING;
    const unsigned texture = movie_ ? movie_->GetTexture() : 0;
    // A null movie has texture 0, so the test ends before movie_ is dereferenced.
    if (!showing || texture == 0 || !movie_->IsPlaying()) return;
    const float fade = fade_.GetCurrentPos();
    Shaders::SetShaderAndWVP(Shaders::SHADER_LAYER_NORMAL, screen);
    Shaders::SetBlend(fade < 1 ? Shaders::BLEND_ALPHA : Shaders::BLEND_OPAQUE);
    Shaders::SetTexture2D(0, texture);
    glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR), 1, 1, 1, fade);
    // Four vertices of x, y, u, v in strip order: top left, top right, bottom left, bottom right.
    // v = 0 lies at y = 0, the top in this projection.
    static const float kQuad[16] = {
        0, 0, 0, 0, kScreenWidth, 0, 1, 0, 0, kScreenHeight, 0, 1, kScreenWidth, kScreenHeight, 1, 1};
    Shaders::SetVertexArray(kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

}  // namespace rinto
