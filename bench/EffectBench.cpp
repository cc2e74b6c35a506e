// The animation, effect and weather layers on the offscreen context, drawn into a 960 x 540
// target with depth and stencil, against one full-screen blended pass in the same run: the blur
// at full strength, a wavering frame (with its draw calls per mesh pass), 100 snow flakes and
// the sparkles (with their draw calls per frame).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "TXAWriter.h"
#include "base/Color.h"
#include "base/Matrix.h"
#include "base/Size.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/FrameStats.h"
#include "host/OffscreenContext.h"
#include "layers/BlurEffectLayer.h"
#include "layers/KirakiraLayer.h"
#include "layers/SnowLayer.h"
#include "layers/SpriteBatch.h"
#include "layers/TileLayer.h"
#include "layers/UrurunEffectLayer.h"

namespace rinto {
namespace {

constexpr unsigned kWidth = 960;
constexpr unsigned kHeight = 540;

class EffectSetup {
public:
    static EffectSetup* Get() {
        static EffectSetup* setup = Create();
        return setup;
    }

    // An opaque full-screen picture for the effects to process.
    std::unique_ptr<TileLayer> background;
    std::unique_ptr<RenderTexture> page;

private:
    static EffectSetup* Create() {
        auto setup = new EffectSetup;
        std::string error;
        setup->context_ = host::OffscreenContext::Create(64, 64, &error);
        if (!setup->context_ || !Shaders::Initialize()) {
            delete setup;
            return nullptr;
        }
        setup->target_ = std::make_unique<RenderTexture>(kWidth, kHeight);
        setup->depthStencil_ = std::make_unique<DepthStencil>(kWidth, kHeight);
        glGenFramebuffers(1, &setup->framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, setup->framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               setup->target_->GetTexture(), 0);
        setup->depthStencil_->Attach();
        glViewport(0, 0, kWidth, kHeight);
        Layer::_targetWidth = kWidth;
        Layer::_targetHeight = kHeight;
        setup->background =
            std::make_unique<TileLayer>(Size(960, 540), Color(0.3f, 0.5f, 0.7f, 1.0f), nullptr);
        setup->page = std::make_unique<RenderTexture>(kWidth, kHeight);
        setup->page->ClearBits(0x80604020);
        // The weather sheet and the sparkle: soft dots, as the demo's are.
        std::vector<tool::TXAWriter::Sprite> sprites = {{"sakura", 64, 256, {}}, {"kirakira", 64, 64, {}}};
        for (auto& sprite : sprites) {
            for (u32 y = 0; y < sprite.height; ++y) {
                for (u32 x = 0; x < sprite.width; ++x) {
                    const bool dot = (x % 16 - 8) * (x % 16 - 8) + (y % 16 - 8) * (y % 16 - 8) < 30;
                    sprite.rgba.insert(sprite.rgba.end(), {255, 255, 255, u8(dot ? 255 : 0)});
                }
            }
        }
        std::vector<u8> atlas;
        if (!tool::TXAWriter::Build(sprites, {}, &atlas, &error)) {
            delete setup;
            return nullptr;
        }
        g_effectTex = std::make_unique<TXA4>(atlas.data(), unsigned(atlas.size()));
        glBindFramebuffer(GL_FRAMEBUFFER, setup->framebuffer_);
        return setup;
    }

    std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depthStencil_;
    GLuint framebuffer_ = 0;
};

void ClearDepthStencil() {
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    ClearSurface(6, 0, 1.0f, 0);
}

// The yardstick: one textured quad over the whole target, alpha-blended.
void BM_FullScreenBlendedPass(benchmark::State& state) {
    EffectSetup* setup = EffectSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    SpriteBatch batch;
    batch.Add(Matrix::Identity(), {0, 0, 960, 544, 0, 0, 1, 1}, 1.0f);
    const Matrix wvp = Matrix::Translation(-480, -272, 0).Mul(Layer::GetOrthoMatrix());
    DisableDepthStencil();
    for (auto _ : state) {
        batch.Draw(setup->page->GetTexture(), wvp, Color(1, 1, 1, 1), 0, 0, Color(1, 1, 1, 1));
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenBlendedPass)->Unit(benchmark::kMillisecond);

// Preparing (the picture behind at half size and the first pass) and drawing (the second pass).
void BM_BlurFullStrength(benchmark::State& state) {
    EffectSetup* setup = EffectSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    BlurEffectLayer blur(nullptr);
    blur.GetProperty(Layer::PROP_BLUR)->Reset(1e6f);
    const std::vector<Layer*> behind = {setup->background.get()};
    for (auto _ : state) {
        blur.PrepareTexture(Layer::RenderParam(), behind);
        ClearDepthStencil();
        blur.Render(Layer::RenderParam(), 1, true);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlurFullStrength)->Unit(benchmark::kMillisecond);

void BM_WaveringFrame(benchmark::State& state) {
    EffectSetup* setup = EffectSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    UrurunEffectLayer wavering(1, nullptr, 1);
    const std::vector<Layer*> behind = {setup->background.get()};
    uint32_t drawCalls = 0;
    for (auto _ : state) {
        wavering.Update(1.0f);
        wavering.PrepareTexture(Layer::RenderParam(), behind);
        ClearDepthStencil();
        host::FrameStats::EndFrame();
        wavering.Render(Layer::RenderParam(), 1, true);
        drawCalls = host::FrameStats::Current().drawCalls;
        glFinish();
    }
    state.counters["drawCallsPerMeshPass"] = double(drawCalls) / 2.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaveringFrame)->Unit(benchmark::kMillisecond);

// A layer drawn alone in its translucent pass, updated first when `advance`, with the draw calls
// of one frame.
void DrawTranslucent(benchmark::State& state, Layer& layer, bool advance) {
    uint32_t drawCalls = 0;
    for (auto _ : state) {
        if (advance) layer.Update(1.0f);
        ClearDepthStencil();
        host::FrameStats::EndFrame();
        layer.Render(Layer::RenderParam(), 1, false);
        drawCalls = host::FrameStats::Current().drawCalls;
        glFinish();
    }
    state.counters["drawCalls"] = double(drawCalls);
    state.SetItemsProcessed(state.iterations());
}

void BM_Snow100Flakes(benchmark::State& state) {
    if (!EffectSetup::Get()) return state.SkipWithError("no GL context or shader set");
    SnowLayer snow(0, nullptr, 1);
    DrawTranslucent(state, snow, true);
}
BENCHMARK(BM_Snow100Flakes)->Unit(benchmark::kMillisecond);

void BM_Sparkles(benchmark::State& state) {
    if (!EffectSetup::Get()) return state.SkipWithError("no GL context or shader set");
    KirakiraLayer sparkles(nullptr);
    for (int i = 0; i < 40; ++i) sparkles.Update(1.0f);
    // Kept at its busiest frame rather than let finish.
    DrawTranslucent(state, sparkles, false);
    state.counters["sprites"] = double(sparkles.CountSprites());
}
BENCHMARK(BM_Sparkles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rinto
