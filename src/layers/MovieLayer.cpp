/*
 * Wraps a shared movie as a layer: construction starts it, Update advances it and reapplies the
 * volume, and Render draws its current texture as one quad. A layer without a movie stays valid,
 * and its methods then do nothing or return false.
 */
#include "layers/MovieLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "graphics/Shaders.h"
#include "save/SaveData.h"
#include "sound/Movie.h"

namespace rinto {

MovieLayer::MovieLayer(const std::string& path, const Param& param, const Layer* previous)
    : MovieLayer(std::shared_ptr<Movie>(CreateMovie(path)), param, previous) {}

MovieLayer::MovieLayer(std::shared_ptr<Movie> movie, const Param& param, const Layer* previous)
    : Layer(previous),
      volumeKind_(param.volumeKind),
      volume_(std::clamp(param.volume, 0.0f, 1.0f)),
      movie_(std::move(movie)) {
    if (!movie_) return;
    movie_->Start();
    UpdateVolume();
}

// Does not call Start, so the shared movie carries on from where it is.
MovieLayer::MovieLayer(const MovieLayer* source)
    : Layer(source), volumeKind_(source->volumeKind_), volume_(source->volume_), movie_(source->movie_) {}

MovieLayer::~MovieLayer() = default;

bool MovieLayer::IsPrepare() const {
    return movie_ && movie_->IsPrepare();
}

bool MovieLayer::IsPlaying() const {
    return movie_ && movie_->IsPlaying();
}

float MovieLayer::GetConfiguredVolume(int kind) {
    if (!g_saveData) return 1.0f;
    const ConfigData& config = g_saveData->config;
    switch (kind) {
        case VOLUME_MUSIC:
            return config.bgmVolume * 0.01f;
        case VOLUME_EFFECTS:
            return config.seVolume * 0.01f;
        case VOLUME_VOICES:
            return config.voiceVolume * 0.01f;
        default:
            return 1.0f;
    }
}

void MovieLayer::UpdateVolume() {
    // A setting of 80 and a layer volume of 0.5 give 0.4.
    if (movie_) movie_->SetVolume(GetConfiguredVolume(volumeKind_) * volume_);
}

void MovieLayer::Update(float frames) {
    Layer::Update(frames);
    if (!movie_) return;
    movie_->Update();
    UpdateVolume();
}

void MovieLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (!movie_ || !IsVisible() || movie_->IsPrepare() || !movie_->IsPlaying()) return;
    const unsigned texture = movie_->GetTexture();
    if (texture == 0) return;
    const Color color = GetColor();
    const int blend = GetBlend();
    // Lets the layer through in exactly one of the two passes. Blend 0 with alpha 0.5, for
    // example, waits for the translucent pass.
    if ((blend == 0 && color.a >= 1.0f) != opaquePass) return;
    const int filter = GetFilter();
    const Color param = GetFilterParam();

    // All early returns lie above this line, so each BeginMask is matched by the EndMask below.
    BeginMask(order, false, Clip(GetClipRect()));
    // A filter that has no effect uses the plain shader. The translation shifts the quad by half
    // of the 960 x 544 frame, so that the layer's position refers to the picture's centre. The
    // shader must be set before the uniforms, which go to the program in use.
    Shaders::SetShaderAndWVP(
        IsFilterNone(filter, param) ? _shaders[0] : _shaders[filter],
        Matrix::Translation(-480.0f, -272.0f, 0.0f).Mul(GetWVP(UpdateRenderParam(parent))));
    Shaders::SetBlend(opaquePass ? Shaders::BLEND_OPAQUE : _blendFuncs[blend]);
    Shaders::SetTexture2D(0, texture);
    glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR), color.r, color.g, color.b, color.a);
    glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_PARAM), param.r, param.g, param.b, param.a);
    DrawTargetQuad();
    EndMask();
}

std::unique_ptr<Layer> MovieLayer::Clone() const {
    return std::make_unique<MovieLayer>(this);
}

}  // namespace rinto
