// Pictures and bust-ups: decoding a 1920 x 1080 picture of mixed blocks (pixels only, and with
// the GL upload a PictureLayer does), and one frame of a background with three bust-ups drawn by
// the layers against drawing the same pixels as bare textured quads.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Matrix.h"
#include "graphics/DepthStencil.h"
#include "graphics/Primitive.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/OffscreenContext.h"
#include "layers/BustupLayer.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"
#include "layers/PictureLayer.h"
#include "pic/BustupWriter.h"
#include "pic/PictureWriter.h"

namespace rinto {
namespace {

// Builds synthetic pictures in memory and times how fast they decode and how fast a frame of them
// draws. MixedPicture supplies the pixels for BigPicture and Background, Character draws a
// bust-up, and the encoded files stay in function-local statics, so generating and encoding them
// happens before the timed loops. The pixel benchmark needs no GL; the other three call Setup::Get
// first and skip when it returns null. Both frame benchmarks draw into the framebuffer that Setup
// leaves bound, start with ClearFrame and end with glFinish, so they differ in what the layers
// cost beyond filling pixels.
constexpr int kFrameWidth = 960;
constexpr int kFrameHeight = 540;

// Noise (direct pixels), flat bands (palette), a translucent ramp (palette with alpha plane)
// and transparent holes, in a mix that gives every encoding its share of the blocks.
std::vector<uint8_t> MixedPicture(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    // The fixed seed gives the same noise on each run, so runs start from identical pixels.
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // Regions are 256 pixel tiles that change along both axes: x = 300, y = 600 gives (1 +
            // 2) % 4 = 3, the holes.
            const int region = (x / 256 + y / 256) % 4;
            if (region == 0) {
                p[0] = uint8_t(x + (random() & 15)), p[1] = uint8_t(y + (random() & 15)),
                p[2] = uint8_t(x ^ y), p[3] = 255;
            } else if (region == 1) {
                // Steps of 32 pixels leave at most 8 x 8 colours in a tile. Large products wrap in
                // uint8_t: x = 600 gives 18 * 20 = 360, stored as 104.
                p[0] = uint8_t(x / 32 * 20), p[1] = uint8_t(y / 32 * 20), p[2] = 120, p[3] = 255;
            } else if (region == 2) {
                // Alpha climbs from 0 to 255 across each tile, while the colour changes only every
                // 64 rows.
                p[0] = 200, p[1] = uint8_t(y / 64 * 30), p[2] = 90, p[3] = uint8_t(x % 256);
            } else {
                p[0] = p[1] = p[2] = 40, p[3] = (x / 16 + y / 16) % 2 ? 255 : 0;
            }
        }
    }
    return rgba;
}

// The first caller fills the static, which then lives until exit, so pointers into it stay valid
// for a whole benchmark.
const std::vector<uint8_t>& BigPicture() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> out;
        std::string error;
        tool::PictureWriter::Build(1920, 1080, MixedPicture(1920, 1080), {960, 540, 256}, &out, nullptr,
                                   &error);
        return out;
    }();
    return file;
}

void BM_DecodePicturePixels(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = BigPicture();
    PictureFile file;
    if (!file.Open(bytes.data(), uint32_t(bytes.size()))) {
        state.SkipWithError("picture build failed");
        return;
    }
    // Declared outside the loops so that their storage can be reused from block to block.
    std::vector<uint8_t> scratch, pixels;
    for (auto _ : state) {
        for (const PictureFile::Cell& cell : file.GetCells()) {
            PictureBlock block;
            file.OpenBlock(cell.offset, block);
            block.Decode(scratch, pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    // Throughput counts decoded RGBA bytes, not file bytes: 1920 * 1080 * 4 = 8294400 per
    // iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1080 * 4);
}
BENCHMARK(BM_DecodePicturePixels)->Unit(benchmark::kMillisecond);

// The context, programs and a frame-sized target with depth and stencil; built once.
class Setup {
public:
    // Create runs once even if it fails: the null is kept and later callers get it too. The object
    // is never deleted, so its destructors make no GL calls at exit.
    static Setup* Get() {
        static Setup* setup = Create();
        return setup;
    }
    std::unique_ptr<RenderTexture> target;
    std::unique_ptr<DepthStencil> depthStencil;

private:
    static Setup* Create() {
        auto* setup = new Setup;
        std::string error;
        setup->context_ = host::OffscreenContext::Create(64, 64, &error);
        if (!setup->context_ || !Shaders::Initialize()) {
            delete setup;
            return nullptr;
        }
        setup->target = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
        setup->depthStencil = std::make_unique<DepthStencil>(kFrameWidth, kFrameHeight);
        glGenFramebuffers(1, &setup->framebuffer_);
        // The attachments below go to whichever framebuffer is bound, so this comes first. It also
        // stays bound after Create returns, because the frame benchmarks bind no target
        // themselves; code that binds another one has to restore this one before they draw.
        glBindFramebuffer(GL_FRAMEBUFFER, setup->framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               setup->target->GetTexture(), 0);
        setup->depthStencil->Attach();
        // The viewport has to match the 960 x 540 target, not the 64 x 64 asked for the context.
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        return setup;
    }
    std::unique_ptr<host::OffscreenContext> context_;
    unsigned framebuffer_ = 0;
};

void BM_DecodePictureLayer(benchmark::State& state) {
    if (Setup::Get() == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<uint8_t>& bytes = BigPicture();
    for (auto _ : state) {
        // The layer is made and destroyed within the iteration, so the time includes releasing it.
        PictureLayer layer(bytes.data(), unsigned(bytes.size()), nullptr);
        // GL may queue the upload; waiting here charges it to the iteration that issued it.
        glFinish();
    }
}
BENCHMARK(BM_DecodePictureLayer)->Unit(benchmark::kMillisecond);

// A 360 x 540 character: an opaque body with translucent edges and a face expression.
const std::vector<uint8_t>& Character() {
    static const std::vector<uint8_t> file = [] {
        const int w = 360, h = 540;
        tool::BustupWriter::Input input;
        input.width = w, input.height = h;
        input.anchorX = w / 2, input.anchorY = h;
        input.body.rgba.assign(size_t(w) * h * 4, 0);
        std::vector<uint8_t> base(input.body.rgba.size(), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float dx = (x - 180) / 170.0f, dy = (y - 400) / 300.0f;
                const float head = std::hypot((x - 180) / 85.0f, (y - 150) / 95.0f);
                // The silhouette is the union of two ellipses: the smaller distance wins, and
                // below 1 is inside. At y = 400, x = 340 gives 160 / 170 = 0.94 and is opaque, x =
                // 348 gives 0.99 and gets the edge alpha 128, and x = 355 gives 1.03 and stays
                // transparent.
                const float d = std::min(std::hypot(dx, dy), head);
                uint8_t* p = &input.body.rgba[(size_t(y) * w + x) * 4];
                if (d < 1)
                    p[0] = uint8_t(60 + y / 4), p[1] = 70, p[2] = uint8_t(150 + x / 8),
                    p[3] = uint8_t(d > 0.97f ? 128 : 255);
                // The face is a smaller ellipse with radii of 51 and 57 pixels around (180, 150),
                // drawn into its own full-size image at the body's coordinates.
                if (head < 0.6f) {
                    uint8_t* q = &base[(size_t(y) * w + x) * 4];
                    q[0] = 250, q[1] = 220, q[2] = 200, q[3] = 255;
                }
            }
        }
        tool::BustupWriter::Expression e;
        // The frame benchmark asks for the expression by this name, so the two strings must agree.
        e.name = "normal";
        e.base.rgba = base;
        input.expressions.push_back(e);
        std::vector<uint8_t> out;
        std::string error;
        tool::BustupWriter::Build(input, &out, nullptr, &error);
        return out;
    }();
    return file;
}

const std::vector<uint8_t>& Background() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgba = MixedPicture(kFrameWidth, kFrameHeight);
        // Visits the alpha bytes at 3, 7, 11 and so on. Making the ramp and the holes opaque lets
        // the background cover the whole frame, like the opaque quad it is compared with.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        std::vector<uint8_t> out;
        std::string error;
        tool::PictureWriter::Build(kFrameWidth, kFrameHeight, rgba, {480, 270, 256}, &out, nullptr, &error);
        return out;
    }();
    return file;
}

// Depth and stencil are cleared with the colour so that no frame is tested against values left by
// the previous one. Both frame benchmarks pay for this clear.
void ClearFrame() {
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void BM_FrameBackgroundAndThreeBustups(benchmark::State& state) {
    if (Setup::Get() == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    PictureLayer background(Background().data(), unsigned(Background().size()), nullptr);
    // Owns the bust-ups; the list below only borrows pointers, so this must outlive the loop.
    // Creating them here keeps their decoding out of the timing.
    std::vector<std::unique_ptr<BustupLayer>> characters;
    for (int i = 0; i < 3; ++i) {
        characters.push_back(std::make_unique<BustupLayer>(Character().data(), unsigned(Character().size()),
                                                           "normal", BustupLayer::Param{i}, nullptr));
        // X becomes -300, 0 and 300, the same 300 pixel spacing as the quads in BM_FrameRawFill.
        characters.back()->GetProperty(Layer::PROP_X)->Reset(float(-300 + 300 * i));
        characters.back()->GetProperty(Layer::PROP_Y)->Reset(270);
    }
    std::vector<Layer*> list = {&background};
    for (auto& c : characters) list.push_back(c.get());
    const Layer::RenderParam param;
    for (auto _ : state) {
        ClearFrame();
        Layer::RenderLayers(param, list, 1);
        glFinish();
    }
}
BENCHMARK(BM_FrameBackgroundAndThreeBustups)->Unit(benchmark::kMillisecond);

// The same pixels as four bare quads: the opaque background, then each character's 360 x 540
// rectangle alpha-blended from one texture.
void BM_FrameRawFill(benchmark::State& state) {
    if (Setup::Get() == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    // One buffer feeds both textures: the 360 x 540 one reads only the first 194400 of its 518400
    // values. The texels have alpha FF, yet the character quads still go through blending.
    std::vector<uint32_t> pixels(size_t(kFrameWidth) * kFrameHeight, 0xFF806040u);
    GLuint textures[2];
    glGenTextures(2, textures);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, i == 0 ? kFrameWidth : 360, i == 0 ? kFrameHeight : 540, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The default minifying filter reads mipmaps, and only level 0 is uploaded here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    const Matrix projection = Matrix::OrthoOffCenter(0, kFrameWidth, kFrameHeight, 0, -1, 1);
    for (auto _ : state) {
        ClearFrame();
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, projection);
        Primitive quad;
        quad.SetXYXY(0, 0, kFrameWidth, kFrameHeight);
        Shaders::SetTexture2D(0, textures[0]);
        quad.DrawSprite(Shaders::BLEND_OPAQUE);
        Shaders::SetTexture2D(0, textures[1]);
        for (int i = 0; i < 3; ++i) {
            // The quads span 0 to 360, 300 to 660 and 600 to 960, so neighbours overlap by 60
            // pixels. With the background, a frame fills 518400 + 3 * 194400 = 1101600 pixels.
            quad.SetXYXY(float(300 * i), 0, float(300 * i + 360), kFrameHeight);
            quad.DrawSprite(Shaders::BLEND_ALPHA);
        }
        glFinish();
    }
    glDeleteTextures(2, textures);
}
BENCHMARK(BM_FrameRawFill)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rinto
