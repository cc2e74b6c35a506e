// Layer drawing on the offscreen context into a 960 x 540 target with depth and stencil:
// eight opaque full-screen pictures through the two-pass stencil order against the same eight
// painted back to front, and a mask wipe frame against one full-screen pass.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Matrix.h"
#include "graphics/DepthStencil.h"
#include "graphics/MaskTexture.h"
#include "graphics/MaskWiper.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/OffscreenContext.h"
#include "layers/Layer.h"

namespace rinto {
namespace {

constexpr unsigned kWidth = 960;
constexpr unsigned kHeight = 540;
constexpr int kLayers = 8;
// Side of the picture in pixels. NoiseBlockRecord writes one pixel more each way (257), while
// Render takes the drawn side as half a pixel less (255.5), so changing this moves both.
constexpr int kPicture = 256;

// A 256 x 256 direct block record of noise (stored as row differences), one opaque rectangle.
std::vector<uint8_t> NoiseBlockRecord(uint32_t seed) {
    std::vector<uint8_t> r;
    // Appends a 16-bit value low byte first: 255 becomes FF 00.
    auto u16 = [&](unsigned v) {
        r.push_back(uint8_t(v));
        r.push_back(uint8_t(v >> 8));
    };
    const unsigned side = kPicture + 1;
    // These fourteen values take 28 bytes; the 257 x 257 pixels of four bytes each then add
    // 264,196 more.
    u16(0), u16(1), u16(0), u16(0), u16(0), u16(0), u16(side), u16(side), u16(0), u16(0);
    u16(0), u16(0), u16(kPicture - 1), u16(kPicture - 1);
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The generator wraps at 32 bits and only its top byte is stored, because the low
                // bits of such a sequence repeat after short periods. A given seed yields the same
                // picture on every run.
                seed = seed * 1664525u + 1013904223u;
                r.push_back(uint8_t(seed >> 24));
            }
            // Opaque: alpha 0xFF in row 0, no difference below.
            r.push_back(y == 0 ? 0xFF : 0);
        }
    }
    return r;
}

// Every row holds the same ramp from left to right: column 0 gives 0, column 480 gives 127 and
// column 959 gives 254, so 255 is never reached.
std::unique_ptr<MaskTexture> HorizontalRampMask() {
    std::vector<uint8_t> values(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t((i % kWidth) * 255 / kWidth);
    return std::make_unique<MaskTexture>(values.data(), kWidth, kHeight);
}

// A full-screen opaque picture drawn the way picture layers draw, with or without the mask.
class PictureBenchLayer : public Layer {
public:
    explicit PictureBenchLayer(uint32_t seed) : Layer(nullptr) {
        const std::vector<uint8_t> record = NoiseBlockRecord(seed);
        InitBlock(block_, record.data(), record.size());
    }
    void Render(const RenderParam& parent, int order, bool opaquePass) override {
        RenderState state;
        // A false result ends the call before BeginMask, so the mask is never left open for a pass
        // that draws nothing.
        if (!SetupBlock(state, opaquePass, GetColor(), GetBlend(), GetFilter(), GetFilterParam())) {
            return;
        }
        // Stretches 255.5 units over the whole target: 960 / 255.5 is about 3.757 across, and 540
        // / 960 of that, about 2.113, down. The translation comes first in the chain, so its
        // offset of 127.75 is in unscaled picture units.
        const float scale = 960.0f / (kPicture - 0.5f);
        const Matrix wvp = Matrix::Translation(-(kPicture - 0.5f) / 2, -(kPicture - 0.5f) / 2, 0)
                               .Mul(Matrix::Scaling(scale, scale * 540.0f / 960.0f, 1))
                               .Mul(GetWVP(UpdateRenderParam(parent)));
        if (useMask) BeginMask(order, false, false);
        RenderBlock(state, block_, wvp);
        if (useMask) EndMask();
    }
    std::unique_ptr<Layer> Clone() const override { return nullptr; }
    // The layers are shared by the benchmarks and keep this flag between them, so each benchmark
    // that draws them sets it first.
    bool useMask = true;

private:
    Block block_;
};

class LayerSetup {
public:
    // Built on the first call and kept for the rest of the process, so setup cost stays out of the
    // loops. A failed Create is remembered as null too and is not tried again; callers must check.
    static LayerSetup* Get() {
        static LayerSetup* setup = Create();
        return setup;
    }

    std::vector<std::unique_ptr<PictureBenchLayer>> layers;
    std::unique_ptr<RenderTexture> pages[2];
    std::unique_ptr<MaskTexture> mask;

private:
    static LayerSetup* Create() {
        auto setup = new LayerSetup;
        std::string error;
        // The context's own surface can be tiny because the benchmarks draw into the framebuffer
        // made below. The context has to exist before the shaders and every GL object that
        // follows.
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
        for (int i = 0; i < kLayers; ++i) {
            // Seeds 1 to 8 give eight different pictures.
            setup->layers.push_back(std::make_unique<PictureBenchLayer>(uint32_t(i + 1)));
        }
        setup->pages[0] = std::make_unique<RenderTexture>(kWidth, kHeight);
        setup->pages[1] = std::make_unique<RenderTexture>(kWidth, kHeight);
        setup->pages[0]->ClearBits(0xFF204060);
        setup->pages[1]->ClearBits(0xFF604020);
        setup->mask = HorizontalRampMask();
        // The benchmarks draw into whatever is bound, so the framebuffer is bound again after the
        // textures above have been created and cleared.
        glBindFramebuffer(GL_FRAMEBUFFER, setup->framebuffer_);
        return setup;
    }

    std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depthStencil_;
    GLuint framebuffer_ = 0;
};

void ClearDepthStencil() {
    // A GL clear obeys the depth and stencil write masks, and earlier drawing may have left them
    // closed, so both are opened before clearing.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    ClearSurface(6, 0, 1.0f, 0);
}

void BM_EightOpaqueLayersStencilOrder(benchmark::State& state) {
    LayerSetup* setup = LayerSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    std::vector<Layer*> list;
    for (auto& layer : setup->layers) {
        layer->useMask = true;
        list.push_back(layer.get());
    }
    for (auto _ : state) {
        // Without a clear in each iteration, the depth and stencil left by the previous one would
        // decide which pixels are drawn.
        ClearDepthStencil();
        Layer::RenderLayers(Layer::RenderParam(), list, 1);
        glFinish();
    }
    // Counts layers, not frames, so both eight-layer benchmarks report comparable items per
    // second.
    state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_EightOpaqueLayersStencilOrder)->Unit(benchmark::kMillisecond);

// The same pictures painted back to front with no depth or stencil test: every layer shades
// every pixel.
void BM_EightOpaqueLayersBackToFront(benchmark::State& state) {
    LayerSetup* setup = LayerSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    for (auto& layer : setup->layers) layer->useMask = false;
    DisableDepthStencil();
    for (auto _ : state) {
        for (auto& layer : setup->layers) layer->Render(Layer::RenderParam(), 1, true);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_EightOpaqueLayersBackToFront)->Unit(benchmark::kMillisecond);

void BM_MaskWipeFrame(benchmark::State& state) {
    LayerSetup* setup = LayerSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    // The wiper takes the mask out of the shared setup. The library may call this function several
    // times with growing iteration counts, so a fresh ramp is put back for the next call.
    MaskWiper masked(1000, std::move(setup->mask), 0.25f, 0);
    setup->mask = HorizontalRampMask();
    // Advanced once, by 500 against the 1000 given above, and not inside the loop, so every
    // iteration draws the same frame of the wipe.
    masked.Update(500);
    for (auto _ : state) {
        ClearDepthStencil();
        masked.Render(setup->pages[1]->GetTexture(), setup->pages[0]->GetTexture());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskWipeFrame)->Unit(benchmark::kMillisecond);

// One full-screen pass: a page texture over the whole target with the layer program.
void BM_FullScreenPass(benchmark::State& state) {
    LayerSetup* setup = LayerSetup::Get();
    if (!setup) return state.SkipWithError("no GL context or shader set");
    for (auto _ : state) {
        // Clears as the wipe benchmark does, so the clear costs the same in both and the
        // difference lies in the drawing.
        ClearDepthStencil();
        Layer::DrawTargetTexture(setup->pages[0]->GetTexture(), Shaders::SHADER_LAYER_NORMAL,
                                 Color(1, 1, 1, 1), Color(1, 1, 1, 1), 1);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullScreenPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rinto
