/*
 * Draws a repeating noise tile over the whole frame and moves it to a random offset on each
 * Update. The offsets stay put between updates, so rendering again shows the same picture.
 */
#include "layers/NoiseLayer.h"

#include <GLES2/gl2.h>

#include "graphics/TXA4.h"
#include "layers/SpriteBatch.h"

namespace rinto {

// A generator that is continued takes no seed from the run.
NoiseLayer::NoiseLayer(const Layer* previous, uint32_t seed)
    : AnimationLayer(previous), random_(dynamic_cast<const NoiseLayer*>(previous) ? 1u : seed) {
    // Clone passes this layer as the previous one, so a copy continues the same random sequence
    // from the same offsets.
    if (auto* noise = dynamic_cast<const NoiseLayer*>(previous)) {
        random_ = noise->random_;
        u_ = noise->u_;
        v_ = noise->v_;
    }
}

std::unique_ptr<Layer> NoiseLayer::Clone() const {
    return std::make_unique<NoiseLayer>(this);
}

void NoiseLayer::Update(float frames) {
    AnimationLayer::Update(frames);
    u_ = random_.Uniform();
    v_ = random_.Uniform();
}

void NoiseLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    Matrix wvp;
    if (!BeginDraw(parent, order, opaquePass, false, &wvp)) return;
    const unsigned texture = SpriteBatch::FindTexture(g_effectTex.get(), "noise");
    SpriteBatch batch;
    // The quad is 960 x 544 and spans 3.75 x 2.125 tiles, so a tile covers 256 x 256 units at any
    // offset.
    batch.Add(Matrix::Identity(), {-480.0f, -272.0f, 480.0f, 272.0f, u_, v_, u_ + 3.75f, v_ + 2.125f}, 1.0f);
    // The atlas keeps its textures clamped; only this draw repeats the tile.
    Shaders::SetTexture2D(0, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    batch.Draw(texture, wvp, GetColor(), GetBlend(), GetFilter(), GetFilterParam());
    // Texture parameters apply to the bound texture, so the tile is bound again before its
    // clamping is restored.
    Shaders::SetTexture2D(0, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Shaders::SetTexture2D(0, 0);
    EndMask();
}

}  // namespace rinto
