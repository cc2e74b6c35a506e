/*
 * Counts a transition's time up to its duration and draws it as one quad whose shader gets both
 * pages and the progress. Update() and Skip() move the time; Render() only reads it.
 */
#include "graphics/Wiper.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "base/Matrix.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"

namespace rinto {

Wiper::Wiper(unsigned frames) {
    if (frames == 0) {
        // A duration of 1 keeps GetProgress() from dividing by zero: it gives 1 at once.
        time_ = duration_ = 1.0f;
    } else {
        duration_ = float(frames);
    }
}

Wiper::~Wiper() = default;

void Wiper::Skip() {
    time_ = duration_;
}

bool Wiper::Update(float frames) {
    // Capped at the duration, so 9.5 + 1 of 10 frames gives 10 and a progress of exactly 1.
    if (time_ < duration_) time_ = std::min(time_ + frames, duration_);
    return time_ < duration_;
}

void Wiper::Render(unsigned newTexture, unsigned oldTexture) {
    struct Vertex {
        float x, y, u, v;
    };
    static const Vertex kQuad[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetTexture2D(1, newTexture);
    Shaders::SetTexture2D(0, oldTexture);
    Shaders::SetShaderAndWVP(Shaders::SHADER_WIPER_DEFAULT, Matrix::OrthoOffCenter(0, 1, 1, 0, -1, 1));
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    const int location = Shaders::GetUniformLocation(Shaders::UNIFORM_ALPHA);
    if (location >= 0) glUniform4f(location, GetProgress(), 0.0f, 0.0f, 0.0f);
    Shaders::SetVertexArray(kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

}  // namespace rinto
