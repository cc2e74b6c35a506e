/*
 * Draws a stored picture over the current target with decreasing strength until a frame clock runs
 * out. SetSource supplies the picture and holds the clock at zero, either Start sets the duration
 * and lets Update advance it, and Render turns the elapsed share into mask thresholds or a plain
 * opacity. The snapshot stays in memory after the fade until ClearSource or the next SetSource.
 */
#include "graphics/Dissolver.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>

#include "base/Matrix.h"
#include "graphics/MaskWiper.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"

namespace rinto {

Dissolver::Dissolver() = default;
Dissolver::~Dissolver() = default;

void Dissolver::SetSource(std::unique_ptr<RenderTexture>&& snapshot) {
    source_ = std::move(snapshot);
    // Time 0 of 1 makes Render draw at the very start of the fade, and Update leaves it there
    // while started_ is false.
    time_ = 0.0f;
    duration_ = 1.0f;
    started_ = false;
}

void Dissolver::StartClock(unsigned frames) {
    if (frames == 0) {
        // Equal values count as finished at once: IsBusy returns false and Render draws nothing.
        // The duration stays at 1 so that it is never a zero divisor.
        time_ = duration_ = 1.0f;
    } else {
        time_ = 0.0f;
        duration_ = float(frames);
    }
    started_ = true;
}

// A null mask is allowed and gives the even fade, since Render chooses its path by mask_ alone.
void Dissolver::Start(unsigned frames, std::unique_ptr<MaskTexture>&& mask, float vague, unsigned flags) {
    mask_ = std::move(mask);
    vague_ = MaskWiper::NormalizeVague(vague);
    flags_ = flags;
    StartClock(frames);
}

void Dissolver::Start(unsigned frames) {
    mask_.reset();
    StartClock(frames);
}

bool Dissolver::IsBusy() const {
    return started_ ? time_ < duration_ : source_ != nullptr;
}

void Dissolver::Update(float frames) {
    // The clamp makes the clock end exactly on the duration: at 29.5 of 30, a step of 1 gives 30.
    if (started_) time_ = std::min(time_ + frames, duration_);
}

void Dissolver::Render() {
    if (!source_ || time_ >= duration_) return;
    const float t = time_ / duration_;
    // Maps the unit square, with y pointing down, onto the whole viewport, so both quads can use
    // corners of 0 and 1.
    const Matrix unit = Matrix::OrthoOffCenter(0, 1, 1, 0, -1, 1);
    DisableDepthStencil();
    if (mask_) {
        struct Vertex {
            float x, y, u0, v0, u1, v1;
        };
        // Left, top, right and bottom of the mask; each vertex carries these beside the snapshot's
        // own coordinates.
        float uv[4];
        MaskWiper::CalcMaskUV(flags_, mask_->GetWidth(), mask_->GetHeight(), uv);
        const Vertex quad[4] = {
            {0, 0, 0, 0, uv[0], uv[1]},
            {1, 0, 1, 0, uv[2], uv[1]},
            {0, 1, 0, 1, uv[0], uv[3]},
            {1, 1, 1, 1, uv[2], uv[3]},
        };
        float minmax[2];
        MaskWiper::CalcMinMax(vague_, flags_, t, minmax);
        SetCullingMode(0);
        Shaders::SetTexture2D(1, mask_->GetTexture());
        Shaders::SetTexture2D(0, source_->GetTexture());
        Shaders::SetShaderAndWVP(Shaders::SHADER_DISSOLVE, unit);
        Shaders::SetBlend(Shaders::BLEND_PM_ALPHA);
        // Looked up after the shader is set, because glUniform4f writes to the program in use. A
        // negative location means there is nothing to write.
        const int location = Shaders::GetUniformLocation(Shaders::UNIFORM_MINMAX);
        if (location >= 0) glUniform4f(location, minmax[0], minmax[1], 0.0f, 0.0f);
        Shaders::SetVertexArray(quad);
    } else {
        struct Vertex {
            float x, y, u, v;
        };
        static const Vertex kQuad[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}};
        Shaders::SetTexture2D(0, source_->GetTexture());
        Shaders::SetShaderAndWVP(Shaders::SHADER_LAYER_NORMAL, unit);
        Shaders::SetBlend(Shaders::BLEND_PM_ALPHA);
        // All four channels are scaled because the blending takes premultiplied colour. At time 15
        // of 60, t is 0.25 and k is 0.75.
        const float k = 1.0f - t;
        const int location = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
        if (location >= 0) glUniform4f(location, k, k, k, k);
        Shaders::SetVertexArray(kQuad);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

}  // namespace rinto
