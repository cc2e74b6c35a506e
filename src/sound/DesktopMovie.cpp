/*
 * Plays a movie by having a player put pictures into one texture and copying each new one into a
 * pair of RGBA textures used in turn. Update drives it: it fetches the picture, updates the sound,
 * then copies; Render draws the last finished copy and does not touch the player. The sound pulls
 * its samples from the player through a callback, and suspend and resume events go straight to the
 * player. All of these hold a plain pointer to the player, which must therefore be destroyed after
 * them. The methods that draw need the GL context to be current.
 */
#include "sound/DesktopMovie.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "app/Application.h"
#include "base/Matrix.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "host/Engine.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "host/TextureUpload.h"
#include "host/movie/MovieFrameTexture.h"
#include "sound/MovieSound.h"
#include "storage/File.h"

namespace rinto {
namespace {

void SetFilter(GLenum target, GLint filter) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

void SetSampling(GLenum target) {
    // A 2D texture's default minifying filter expects mipmaps; without this the texture, which has
    // a single level, would be incomplete.
    SetFilter(target, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// (u, v, 0, 1) through the column-major `m`.
void TransformUV(const float* m, float u, float v, float* outU, float* outV) {
    *outU = m[0] * u + m[4] * v + m[12];
    *outV = m[1] * u + m[5] * v + m[13];
}

}  // namespace

std::unique_ptr<Movie> CreateMovie(const std::string& path) {
    return std::make_unique<DesktopMovie>(path);
}

DesktopMovie::DesktopMovie(const std::string& path) : DesktopMovie(path, Options()) {}

DesktopMovie::DesktopMovie(const std::string& path, Options options) {
    // External textures need both the shader program and support for the texture type; if either
    // is missing, the player is given an ordinary 2D texture, and CopyFrame takes its other
    // branch.
    external_ = Shaders::GetProgram(Shaders::SHADER_ANDROID_MOVIE) != 0 &&
                host::MovieFrameTexture::IsExternalSupported();
    const GLenum target = external_ ? GL_TEXTURE_EXTERNAL_OES : GL_TEXTURE_2D;
    // The caller's binding is put back afterwards, so creating a movie does not disturb a texture
    // bound for drawing.
    GLint previous = 0;
    glGetIntegerv(external_ ? GL_TEXTURE_BINDING_EXTERNAL_OES : GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &playerTexture_);
    glBindTexture(target, playerTexture_);
    SetSampling(target);
    glBindTexture(target, static_cast<GLuint>(previous));
    glGenFramebuffers(1, &framebuffer_);

    host::MoviePlayer::Source source;
    File::ExistInfo info;
    if (File::Exist(path.c_str(), info)) {
        source.path = info.path;
        source.offsetBytes = info.offsetBytes;
        source.sizeBytes = info.sizeBytes;
    } else {
        // A missing file is logged and construction goes on: the player is created with a source
        // left at its defaults.
        host::Log("movie : %s is not in the archives\n", path.c_str());
    }
    host::MoviePlayer::Options playerOptions;
    playerOptions.texture = playerTexture_;
    playerOptions.external = external_;
    player_ = options.createPlayer ? options.createPlayer(source, playerOptions)
                                   : host::MoviePlayer::Create(source, playerOptions);
    // The callbacks capture this pointer and not `this`. It stays valid for them because the
    // destructor removes the listeners and the sound before it resets player_.
    host::MoviePlayer* player = player_.get();
    sound_ = std::make_unique<MovieSound>(
        host::MoviePlayer::kSoundChannels, host::MoviePlayer::kSoundRate,
        [player](int16_t* out, unsigned frames) { return player->ReadAudio(out, frames); });

    events_ = options.events;
    // An event source from the options wins over the engine's. With neither, events_ stays null,
    // no listener is added, and the destructor has none to remove.
    if (!events_) {
        if (host::Engine* engine = host::Engine::Current()) events_ = &engine->Events();
    }
    if (events_) {
        suspendListener_ = events_->AddListener(EVENT_SUSPEND, [player] { player->Suspend(); });
        resumeListener_ = events_->AddListener(EVENT_RESUME, [player] { player->Resume(); });
    }
}

DesktopMovie::~DesktopMovie() {
    // The listeners go before the player they point to, or a suspend event could reach a destroyed
    // object.
    if (events_) {
        events_->RemoveListener(suspendListener_);
        events_->RemoveListener(resumeListener_);
    }
    // The sound pulls from the player: it goes first.
    sound_.reset();
    player_.reset();
    // GL ignores the name 0, so this also holds for a movie that never got its frame textures. The
    // player's texture is deleted after the player that was using it.
    glDeleteTextures(2, frameTextures_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &playerTexture_);
}

bool DesktopMovie::IsPrepare() {
    return player_->IsPreparing();
}

bool DesktopMovie::IsPlaying() {
    return player_->IsPlaying();
}

int64_t DesktopMovie::GetTime() {
    return player_->GetTime();
}

void DesktopMovie::SetVolume(float volume) {
    sound_->SetVolume(std::clamp(volume, 0.0f, 1.0f));
}

void DesktopMovie::Start() {
    player_->Start();
    sound_->Start();
}

void DesktopMovie::Stop() {
    player_->Stop();
    sound_->Stop();
}

void DesktopMovie::Update() {
    float matrix[16];
    const bool newFrame = player_->UpdateTexture(matrix);
    // After the texture: the player's clock has just been brought up to date.
    sound_->Update();
    // The sound has been updated by now, so it keeps running when the player has no new picture.
    if (!newFrame) return;
    int size[2] = {0, 0};
    player_->GetVideoSize(size);
    // Storage is made once, at the first size the player knows; a picture without one is skipped.
    if (frameWidth_ == 0 && !AllocateFrameTextures(size[0], size[1])) return;
    // The last argument tells CopyFrame whether the picture still has the size the storage was
    // made for.
    CopyFrame(matrix, size[0] == frameWidth_ && size[1] == frameHeight_);
}

bool DesktopMovie::AllocateFrameTextures(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    for (unsigned& texture : frameTextures_) {
        host::TextureUpload upload(GL_LINEAR, GL_LINEAR, 4);
        // Null data reserves the storage without filling it; the contents are undefined until
        // CopyFrame draws there, and frameCount_ keeps Render away until then.
        if (upload.Level(0, GL_RGBA, GL_UNSIGNED_BYTE, width, height, nullptr) != GL_NO_ERROR) {
            host::Log("movie : no frame texture of %d x %d\n", width, height);
            return false;
        }
        texture = upload.Release();
    }
    // Recorded after both textures exist, because a width of 0 is what Update takes to mean that
    // there is no storage yet.
    frameWidth_ = width;
    frameHeight_ = height;
    return true;
}

void DesktopMovie::CopyFrame(const float* matrix, bool sameSize) {
    // Draws into the texture that is not being shown, so the current picture stays whole until the
    // copy is done: with current_ at 1 the target is 0.
    const int target = 1 - current_;
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    // Framebuffer and viewport are saved here and restored at the end, since Update may be called
    // while another target is bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTextures_[target], 0);
    // A picture of another size than the first is scaled into the storage made for the first.
    glViewport(0, 0, frameWidth_, frameHeight_);
    // Tests left on by earlier drawing could reject pixels of the copy, which has to cover the
    // whole target.
    DisableDepthStencil();
    SetCullingMode(0);
    // Pixel for pixel, nearest is the same picture as linear at a fraction of a software
    // renderer's cost; only a picture of another size needs filtering.
    const GLint filter = sameSize ? GL_NEAREST : GL_LINEAR;
    // Bound after the target: drawing into a texture gets the matrix that stores it top row first.
    const Matrix projection = Matrix::OrthoOffCenter(0, 1, 0, 1, -1, 1);
    if (external_) {
        Shaders::SetShaderAndWVP(Shaders::SHADER_ANDROID_MOVIE, projection);
        // The program multiplies the row vector (u, v, 0, 1) by its matrix: it gets the
        // transpose of the player's column-major one.
        float transposed[16];
        // Element i is row i / 4, column i % 4 of the result. The horizontal offset, matrix[12],
        // lands at index 3: (3 % 4) * 4 + 3 / 4 = 12.
        for (int i = 0; i < 16; ++i) transposed[i] = matrix[(i % 4) * 4 + i / 4];
        glUniformMatrix4fv(Shaders::GetUniformLocation(Shaders::UNIFORM_UVMATRIX), 1, GL_FALSE, transposed);
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, playerTexture_);
        SetFilter(GL_TEXTURE_EXTERNAL_OES, filter);
        // Four corners of four floats each. Position and texture coordinates are the same pair, as
        // both cover the unit square.
        static const float kStrip[16] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
        Shaders::SetVertexArray(kStrip);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        host::FrameStats::AddDraw(1, 4);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    } else {
        // The same copy through the 2D sprite program, the transform applied to the corners.
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, projection);
        Shaders::SetTexture2D(0, playerTexture_);
        SetFilter(GL_TEXTURE_2D, filter);
        Primitive quad;
        quad.SetXYXY(0, 1, 1, 0);
        // The corners lie at 0 and 1, so their positions serve as the untransformed texture
        // coordinates. A matrix with m[5] = -1 and m[13] = 1 flips the picture: v = 1 - y.
        for (Primitive::Vertex& vertex : quad.vertices)
            TransformUV(matrix, vertex.x, vertex.y, &vertex.u, &vertex.v);
        quad.DrawSprite(Shaders::BLEND_OPAQUE);
        Shaders::SetTexture2D(0, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Switched after the drawing calls, so Render and GetTexture move on to the new picture
    // together.
    current_ = target;
    ++frameCount_;
}

void DesktopMovie::Render() {
    if (frameCount_ == 0) return;
    // The unit square fills the viewport, so the picture is stretched to whatever viewport is set;
    // keeping its proportions is up to the caller, who can use GetFrameSize.
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, Matrix::OrthoOffCenter(0, 1, 1, 0, -1, 1));
    Shaders::SetTexture2D(0, frameTextures_[current_]);
    Primitive quad;
    quad.SetXYXY(0, 0, 1, 1);
    quad.DrawSprite(Shaders::BLEND_OPAQUE);
    Shaders::SetTexture2D(0, 0);
}

// This is the size the player reports now, which can differ from the storage size fixed by the
// first picture; it starts from 0 x 0.
Size DesktopMovie::GetFrameSize() const {
    int size[2] = {0, 0};
    player_->GetVideoSize(size);
    return Size(static_cast<float>(size[0]), static_cast<float>(size[1]));
}

unsigned DesktopMovie::GetTexture() const {
    // The name changes with each copied picture, so a caller should ask again after every Update
    // and not keep it. Before the first copy it is 0.
    return frameCount_ > 0 ? frameTextures_[current_] : 0;
}

}  // namespace rinto
