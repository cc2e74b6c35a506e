/*
 * Draws one full-screen quad that mixes the old picture on unit 0 with the new one on unit 1 by
 * the mask on unit 2. Render turns the flags into mask coordinates and the progress into a linear
 * ramp over the mask value; the static helpers do that arithmetic and touch no GL state.
 */
#include "graphics/MaskWiper.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <utility>

#include "base/Matrix.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"

namespace rinto {

MaskWiper::MaskWiper(unsigned frames, std::unique_ptr<MaskTexture>&& mask, float vague, unsigned flags)
    : Wiper(frames), mask_(std::move(mask)), vague_(NormalizeVague(vague)), flags_(flags) {}

// The result becomes a divisor in CalcMinMax, so NaN is replaced as well as zero. Applying it
// twice changes nothing.
float MaskWiper::NormalizeVague(float vague) {
    vague = std::fabs(vague);
    return vague == 0.0f || std::isnan(vague) ? 1.0f / 256.0f : vague;
}

// The ramp has slope c = 1 / vague and travels c + 1, enough to clear the whole mask range at both
// ends. With vague 0.25 and no reverse, t = 0 gives 1 and 5, all old; t = 1 gives -4 and 0, all
// new; t = 0.5 gives -1.5 and 2.5, so values up to 0.375 are new and those from 0.625 old.
void MaskWiper::CalcMinMax(float vague, unsigned flags, float t, float minmax[2]) {
    const float c = 1.0f / NormalizeVague(vague);
    if (flags & FLAG_REVERSE) {
        const float e = (c + 1.0f) * (1.0f - t);
        minmax[0] = e;
        minmax[1] = e - c;
    } else {
        minmax[0] = 1.0f - (c + 1.0f) * t;
        minmax[1] = minmax[0] + c;
    }
}

void MaskWiper::CalcMaskUV(unsigned flags, int maskWidth, int maskHeight, float uv[4]) {
    float right = 1.0f;
    float bottom = 1.0f;
    if ((flags & FLAG_PIXEL_SIZE) && maskWidth > 0 && maskHeight > 0) {
        // A 960 x 540 mask gets 2 and 2, so it spans half the screen each way.
        right = 1920.0f / float(maskWidth);
        bottom = 1080.0f / float(maskHeight);
    }
    float left = 0.0f;
    float top = 0.0f;
    if (flags & FLAG_MIRROR_X) std::swap(left, right);
    if (flags & FLAG_MIRROR_Y) std::swap(top, bottom);
    uv[0] = left;
    uv[1] = top;
    uv[2] = right;
    uv[3] = bottom;
}

void MaskWiper::Render(unsigned newTexture, unsigned oldTexture) {
    struct Vertex {
        float x, y, u0, v0, u1, v1;
    };
    float uv[4];
    CalcMaskUV(flags_, mask_ ? mask_->GetWidth() : 0, mask_ ? mask_->GetHeight() : 0, uv);
    const Vertex quad[4] = {
        {0, 0, 0, 0, uv[0], uv[1]},
        {1920, 0, 1, 0, uv[2], uv[1]},
        {0, 1080, 0, 1, uv[0], uv[3]},
        {1920, 1080, 1, 1, uv[2], uv[3]},
    };
    float minmax[2];
    CalcMinMax(vague_, flags_, GetProgress(), minmax);
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetTexture2D(2, mask_ ? mask_->GetTexture() : 0);
    Shaders::SetTexture2D(1, newTexture);
    Shaders::SetTexture2D(0, oldTexture);
    Shaders::SetShaderAndWVP(Shaders::SHADER_WIPER_MASK, Matrix::OrthoOffCenter(0, 1920, 1080, 0, -1, 1));
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    const int location = Shaders::GetUniformLocation(Shaders::UNIFORM_MINMAX);
    // glUniform4f writes to the program in use, so this has to follow SetShaderAndWVP.
    if (location >= 0) glUniform4f(location, minmax[0], minmax[1], 0.0f, 0.0f);
    Shaders::SetVertexArray(quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

}  // namespace rinto
