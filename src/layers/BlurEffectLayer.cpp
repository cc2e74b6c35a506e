/*
 * Draws the layers behind into a small texture, blurs it across and down by alternating between
 * two textures, and draws the result over the frame. PrepareTexture() has to come before Render(),
 * which draws nothing until the work is marked as prepared. Clones and successors hold the same
 * targets, so each preparation overwrites the previous result, while the weights belong to each
 * layer.
 */
#include "layers/BlurEffectLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"

namespace rinto {

BlurEffectLayer::SharedWork::SharedWork(unsigned width, unsigned height)
    : source(width, height), blurred(width, height), depthStencil(width, height) {}

BlurEffectLayer::BlurEffectLayer(const Layer* previous) : EffectLayer(previous) {
    if (auto* blur = dynamic_cast<const BlurEffectLayer*>(previous)) {
        // The `prepared` flag comes along with the targets, so a layer that replaces a blur can
        // draw the earlier result even before its own first PrepareTexture().
        work_ = blur->work_;
        std::copy(std::begin(blur->weights_), std::end(blur->weights_), weights_);
        return;
    }
    unsigned width = 0;
    unsigned height = 0;
    GetFrameSize(width, height);
    // Rounded up so that an odd last column or row keeps a texel: a width of 961 gives 481.
    work_ = std::make_shared<SharedWork>((width + 1) / 2, (height + 1) / 2);
}

std::unique_ptr<Layer> BlurEffectLayer::Clone() const {
    return std::make_unique<BlurEffectLayer>(this);
}

void BlurEffectLayer::UpdateWeights() {
    const float blur = GetPropertyValue(PROP_BLUR);
    // NaN and anything below 1 give the narrowest kernel.
    const double sigma = blur >= 1.0f ? std::trunc(double(blur)) * 0.001 : 0.001;
    // For a PROP_BLUR of 1000, sigma is 1, r is about 0.368 and the weights are about 0.366 and
    // 0.134, which add up to 0.5 for each side of the centre. At sigma 0.001, r underflows to 0
    // and the weights become 0.5 and 0.
    const double r = std::exp(-1.0 / (sigma * sigma));
    weights_[0] = float(0.5 / (1.0 + r));
    weights_[1] = float(0.5 * r / (1.0 + r));
    weights_[2] = 0.0f;
    weights_[3] = 0.0f;
}

void BlurEffectLayer::PrepareTexture(const RenderParam& param, const std::vector<Layer*>& behind) {
    SharedWork& work = *work_;
    const BoundTarget bound = BeginTarget(work.framebuffer.GetName(), work.source, work.depthStencil);
    ClearTarget(false);
    RenderLayers(param, behind, 1);
    // The passes have to cover the whole target, whatever depth and stencil values the layers have
    // left there.
    DisableDepthStencil();
    UpdateWeights();
    // Both passes at half size, across into `blurred` and down back into `source`: drawing the
    // result then reads one texel where a pass at full size would read four.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, work.blurred.GetTexture(), 0);
    // This pass reads `source` while `blurred` is attached. GL leaves the result undefined when a
    // draw reads the texture it writes, hence the change of attachment before each pass.
    RenderPass(0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, work.source.GetTexture(), 0);
    RenderPass(1);
    work.prepared = true;
    EndTarget(bound);
}

void BlurEffectLayer::DrawQuad(const RenderTexture& source, Shaders::SHADER shader) {
    struct Vertex {
        float x, y, u, v;
    };
    // The quad spans 960 x 544 units around the origin, whatever the target's size in pixels; only
    // the matrix relates the two.
    static const Vertex kQuad[4] = {
        {-480.0f, -272.0f, 0.0f, 0.0f},
        {480.0f, -272.0f, 1.0f, 0.0f},
        {-480.0f, 272.0f, 0.0f, 1.0f},
        {480.0f, 272.0f, 1.0f, 1.0f},
    };
    Shaders::SetShaderAndWVP(shader, GetOrthoMatrix());
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    Shaders::SetTexture2D(0, source.GetTexture());
    Shaders::SetVertexArray(kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
    // `source` may be the next pass's target, so it does not stay bound for reading.
    Shaders::SetTexture2D(0, 0);
}

void BlurEffectLayer::RenderPass(int pass) const {
    const RenderTexture& source = pass == 0 ? work_->source : work_->blurred;
    // The program has to be current before the uniforms are set, because locations and glUniform
    // calls refer to the current program. DrawQuad() then selects the same shader along with its
    // matrix.
    Shaders::SetShader(Shaders::SHADER_BLUR, false);
    const float width = float(source.GetWidth());
    const float height = float(source.GetHeight());
    const int distLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_DIST);
    if (distLocation >= 0) {
        if (pass == 0) {
            // The first offset goes into x and y, the second into z and w. Half a texel from a
            // texel's centre lies midway between texels 0 and 1, and one and a half between 1 and
            // 2, so each linear read averages a pair.
            glUniform4f(distLocation, 0.5f / width, 0.0f, 1.5f / width, 0.0f);
        } else {
            glUniform4f(distLocation, 0.0f, 0.5f / height, 0.0f, 1.5f / height);
        }
    }
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_BLUR_COLOR);
    if (colorLocation >= 0) glUniform4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);
    const int weightLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_WEIGHT);
    if (weightLocation >= 0) glUniform4fv(weightLocation, 1, weights_);
    DrawQuad(source, Shaders::SHADER_BLUR);
}

// The parent's transform is not applied: the layers behind were already placed when they were
// drawn into the texture, and the result covers the frame.
void BlurEffectLayer::Render(const RenderParam& /*parent*/, int order, bool opaquePass) {
    if (!opaquePass || !work_->prepared || !IsVisible()) return;
    BeginMask(order, false, Clip(GetClipRect()));
    Shaders::SetShader(Shaders::SHADER_LAYER_NORMAL, false);
    const Color color = GetColor();
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    if (colorLocation >= 0) glUniform4f(colorLocation, color.r, color.g, color.b, color.a);
    const int paramLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_PARAM);
    if (paramLocation >= 0) glUniform4f(paramLocation, 1.0f, 1.0f, 1.0f, 1.0f);
    DrawQuad(work_->source, Shaders::SHADER_LAYER_NORMAL);
    EndMask();
}

}  // namespace rinto
