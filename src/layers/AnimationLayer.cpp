/*
 * Maps animation numbers to layer classes and holds what those classes share: a count of elapsed
 * frames, the common start of a draw and a cross-fade between two numbered sprites. BeginDraw()
 * supplies the matrix that DrawCrossFade() takes, and a draw it allows has to be closed with
 * EndMask().
 */
#include "layers/AnimationLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/Primitive.h"
#include "graphics/TXA4.h"
#include "layers/HitodamaLayer.h"
#include "layers/KirakiraLayer.h"
#include "layers/NoiseLayer.h"
#include "layers/SDLayer.h"
#include "layers/SlashLayer.h"
#include "layers/SpriteBatch.h"

namespace rinto {

std::unique_ptr<AnimationLayer> AnimationLayer::Create(int kind, const Layer* previous) {
    switch (kind) {
        case KIND_HITODAMA:
            return std::make_unique<HitodamaLayer>(previous);
        case KIND_SLASH_VERTICAL:
        case KIND_SLASH_HORIZONTAL:
        case KIND_SLASH_DIAGONAL:
            // The slash numbers are consecutive, so 1, 2 and 3 become 0, 1 and 2 here.
            return std::make_unique<SlashLayer>(kind - KIND_SLASH_VERTICAL, previous);
        case KIND_NOISE:
            return std::make_unique<NoiseLayer>(previous);
        case KIND_KIRAKIRA:
            return std::make_unique<KirakiraLayer>(previous);
        default:
            if (kind >= KIND_SD_FIRST && kind <= KIND_SD_LAST) {
                return std::make_unique<SDLayer>(kind - KIND_SD_FIRST, previous);
            }
            return nullptr;
    }
}

bool AnimationLayer::IsEndlessKind(int kind) {
    if (kind == KIND_HITODAMA || kind == KIND_NOISE) return true;
    // Small characters may loop or not, so SDLayer answers for its own numbering: kind 7 asks
    // about its animation 1.
    if (kind >= KIND_SD_FIRST && kind <= KIND_SD_LAST) return SDLayer::IsLooping(kind - KIND_SD_FIRST);
    return false;
}

AnimationLayer::AnimationLayer(const Layer* previous) : Layer(previous) {
    // The cast accepts an animation of any kind, so the count carries over even when the kind
    // changes. A null or a different sort of layer leaves it at 0.
    if (auto* animation = dynamic_cast<const AnimationLayer*>(previous)) elapsed_ = animation->elapsed_;
}

void AnimationLayer::Update(float frames) {
    Layer::Update(frames);
    elapsed_ += frames;
}

bool AnimationLayer::BeginDraw(const RenderParam& parent, int order, bool opaquePass, bool inclusive,
                               Matrix* wvp) {
    // Leaves before the mask is begun: after false the caller must not call EndMask(), and `wvp`
    // has not been written.
    if (opaquePass || !IsVisible()) return false;
    BeginMask(order, inclusive, Clip(GetClipRect()));
    *wvp = GetWVP(UpdateRenderParam(parent));
    return true;
}

void AnimationLayer::DrawCrossFade(const char* prefix, int first, int second, float weight, const Matrix& wvp,
                                   float left, float top, float right, float bottom) const {
    char names[2][32];
    // The number is padded to two digits, so 3 gives the prefix followed by "03". A name beyond 31
    // characters is cut.
    std::snprintf(names[0], sizeof(names[0]), "%s%02d", prefix, first);
    std::snprintf(names[1], sizeof(names[1]), "%s%02d", prefix, second);
    const unsigned byte = unsigned(std::lround(std::clamp(weight, 0.0f, 1.0f) * 255.0f));
    Primitive quad;
    quad.SetXYXY(left, top, right, bottom);
    quad.SetUVUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetColor(Color::ToARGB(GetColor().Saturate()));
    // The multiplication repeats the weight in all four bytes: 0.5 rounds to 128, or 0x80, and
    // becomes 0x80808080.
    quad.SetBlend(byte * 0x01010101u);
    Shaders::SetTexture2D(1, SpriteBatch::FindTexture(g_effectTex.get(), names[1]));
    Shaders::SetTexture2D(0, SpriteBatch::FindTexture(g_effectTex.get(), names[0]));
    Shaders::SetWVP(wvp);
    quad.DrawBlendedSprite(_blendFuncs[GetBlend()]);
    Shaders::SetTexture2D(1, 0);
    Shaders::SetTexture2D(0, 0);
}

}  // namespace rinto
