// Render-core throughput on the offscreen context: quads drawn through Primitive into a frame-sized
// RenderTexture, and the cost Primitive adds over a bare GL draw of the same full-screen sprite.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Matrix.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/OffscreenContext.h"

namespace rinto {
namespace {

constexpr unsigned kFrameWidth = 960;
constexpr unsigned kFrameHeight = 540;
constexpr int kDrawsPerBatch = 100;

// The context, programs, a frame-sized target bound as the framebuffer and a frame-sized picture
// on units 0 and 1. Built once: creating a context per benchmark would dominate short runs.
class RenderSetup {
public:
    static RenderSetup* Get() {
        static RenderSetup* setup = Create();
        return setup;
    }

    GLuint picture = 0;

private:
    static RenderSetup* Create() {
        auto setup = new RenderSetup;
        std::string error;
        setup->context_ = host::OffscreenContext::Create(64, 64, &error);
        if (!setup->context_ || !Shaders::Initialize()) {
            delete setup;
            return nullptr;
        }
        setup->target_ = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
        glGenFramebuffers(1, &setup->framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, setup->framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               setup->target_->GetTexture(), 0);
        glViewport(0, 0, kFrameWidth, kFrameHeight);

        std::vector<uint32_t> pixels(kFrameWidth * kFrameHeight);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
        glGenTextures(1, &setup->picture);
        glBindTexture(GL_TEXTURE_2D, setup->picture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kFrameWidth, kFrameHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        Shaders::SetTexture2D(1, setup->picture);
        Shaders::SetTexture2D(0, setup->picture);
        return setup;
    }

    std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<RenderTexture> target_;
    GLuint framebuffer_ = 0;
};

const Matrix& ScreenProjection() {
    static const Matrix projection = Matrix::OrthoOffCenter(0, 1920, 1080, 0, -1, 1);
    return projection;
}

// Batches of 64 x 64-pixel quads (128 x 128 logical units) over the frame, finished each batch
// so that the rasteriser's work is counted and not only the submission.
void RunQuads(benchmark::State& state, void (*draw)(const Primitive&), uint32_t blendWeights) {
    RenderSetup* setup = RenderSetup::Get();
    if (!setup) {
        state.SkipWithError("no GL context or shader set");
        return;
    }
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, ScreenProjection());
    Primitive quad;
    quad.SetBlend(blendWeights);
    quad.SetColor(0xC0FFFFFFu);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i, ++n) {
            const float x = float(n * 97 % 1792);
            const float y = float(n * 61 % 952);
            quad.SetXYXY(x, y, x + 128, y + 128);
            draw(quad);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}

void BM_DrawTile(benchmark::State& state) {
    RunQuads(
        state, [](const Primitive& q) { q.DrawTile(Shaders::BLEND_ALPHA); }, 0);
}
BENCHMARK(BM_DrawTile);

void BM_DrawSprite(benchmark::State& state) {
    RunQuads(
        state, [](const Primitive& q) { q.DrawSprite(Shaders::BLEND_ALPHA); }, 0);
}
BENCHMARK(BM_DrawSprite);

void BM_DrawBlendedSprite(benchmark::State& state) {
    RunQuads(
        state, [](const Primitive& q) { q.DrawBlendedSprite(Shaders::BLEND_ALPHA); }, 0x80808080u);
}
BENCHMARK(BM_DrawBlendedSprite);

// Alternating programs: every draw switches, uploads the matrix and re-points the attributes.
void BM_AlternatingTileAndSprite(benchmark::State& state) {
    RunQuads(
        state,
        [](const Primitive& q) {
            q.DrawTile(Shaders::BLEND_ALPHA);
            q.DrawSprite(Shaders::BLEND_ALPHA);
        },
        0);
}
BENCHMARK(BM_AlternatingTileAndSprite);

// The floor: the full-screen sprite with everything set up once, one glDrawArrays per frame.
void BM_FullScreenRawGL(benchmark::State& state) {
    RenderSetup* setup = RenderSetup::Get();
    if (!setup) {
        state.SkipWithError("no GL context or shader set");
        return;
    }
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, ScreenProjection());
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    struct Vertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    static const Vertex strip[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0},
                                    {1920, 0, 0, 0xFFFFFFFFu, 1, 0},
                                    {0, 1080, 0, 0xFFFFFFFFu, 0, 1},
                                    {1920, 1080, 0, 0xFFFFFFFFu, 1, 1}};
    Shaders::SetVertexArray(strip);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenRawGL);

void BM_FullScreenDrawSprite(benchmark::State& state) {
    RenderSetup* setup = RenderSetup::Get();
    if (!setup) {
        state.SkipWithError("no GL context or shader set");
        return;
    }
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, ScreenProjection());
    Primitive sprite;
    sprite.SetXYXY(0, 0, 1920, 1080);
    for (auto _ : state) {
        sprite.DrawSprite(Shaders::BLEND_OPAQUE);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenDrawSprite);

}  // namespace
}  // namespace rinto
