// Layer tests draw into a 192 x 108 target: five layer units per pixel, centre at (96, 54).
// SolidLayer is a layer kind that draws one picture block of a single colour the way picture
// layers do, so the ordering, clipping and filters are seen through real blocks.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "layers/Layer.h"

namespace rinto::test {

// A block record: one opaque or translucent rectangle over a width x height picture of `argb`,
// direct pixels stored uncompressed. The texture keeps the one-pixel margin of the format.
inline std::vector<uint8_t> SolidBlockRecord(int width, int height, uint32_t argb, bool translucent,
                                             int originX = 0, int originY = 0) {
    std::vector<uint8_t> r;
    auto u16 = [&](unsigned v) {
        r.push_back(uint8_t(v));
        r.push_back(uint8_t(v >> 8));
    };
    const int texWidth = width + 1;
    const int texHeight = height + 1;
    u16(0);
    u16(translucent ? 0 : 1);
    u16(translucent ? 1 : 0);
    u16(0);
    u16(unsigned(originX) & 0xFFFF);
    u16(unsigned(originY) & 0xFFFF);
    u16(unsigned(texWidth));
    u16(unsigned(texHeight));
    u16(0);
    u16(0);
    u16(0);
    u16(0);
    u16(unsigned(width - 1));
    u16(unsigned(height - 1));
    // Row 0 as is, later rows as differences from the row above: all zero.
    for (int x = 0; x < texWidth; ++x) {
        r.push_back(uint8_t(argb));
        r.push_back(uint8_t(argb >> 8));
        r.push_back(uint8_t(argb >> 16));
        r.push_back(uint8_t(argb >> 24));
    }
    r.resize(r.size() + size_t(texWidth) * 4 * size_t(texHeight - 1), 0);
    return r;
}

class SolidLayer : public Layer {
public:
    // A width x height rectangle in layer units centred on the layer's position.
    SolidLayer(float width, float height, uint32_t argb, const Layer* source = nullptr)
        : Layer(source), width_(width), height_(height), argb_(argb) {
        const bool translucent = (argb >> 24) != 0xFF;
        const std::vector<uint8_t> record = SolidBlockRecord(8, 8, argb, translucent);
        EXPECT_TRUE(InitBlock(block_, record.data(), record.size()));
    }

    void Render(const RenderParam& parent, int order, bool opaquePass) override {
        if (!IsVisible()) return;
        RenderState state;
        if (!SetupBlock(state, opaquePass, GetColor(), GetBlend(), GetFilter(), GetFilterParam())) {
            return;
        }
        // The block covers 0 ... 7.5 picture pixels.
        const Matrix wvp = Matrix::Translation(-3.75f, -3.75f, 0.0f)
                               .Mul(Matrix::Scaling(width_ / 7.5f, height_ / 7.5f, 1.0f))
                               .Mul(GetWVP(UpdateRenderParam(parent)));
        BeginMask(order, false, Clip(GetClipRect()));
        if (RenderBlock(state, block_, wvp)) ++drawnPasses[opaquePass ? 1 : 0];
        EndMask();
        renderedOrders.push_back(order);
    }

    std::unique_ptr<Layer> Clone() const override {
        return std::make_unique<SolidLayer>(width_, height_, argb_, this);
    }

    int drawnPasses[2] = {0, 0};  // translucent, opaque
    std::vector<int> renderedOrders;

private:
    float width_;
    float height_;
    uint32_t argb_;
    Block block_;
};

class LayerFixture : public RenderFixture {
public:
    static constexpr int kTargetWidth = 192;
    static constexpr int kTargetHeight = 108;

    void SetUp() override {
        RenderFixture::SetUp();
        target_ = std::make_unique<RenderTexture>(kTargetWidth, kTargetHeight);
        depthStencil_ = std::make_unique<DepthStencil>(kTargetWidth, kTargetHeight);
        BindTarget(*target_, depthStencil_.get());
        Layer::_targetWidth = kTargetWidth;
        Layer::_targetHeight = kTargetHeight;
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClearDepthf(1.0f);
        glClearStencil(0);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void TearDown() override {
        DisableDepthStencil();
        RenderFixture::TearDown();
        target_.reset();
        depthStencil_.reset();
    }

    // Pixel of the target at layer coordinates (x, y).
    static uint32_t LayerPixel(float x, float y) {
        return TargetPixel(int((x + 480.0f) / 5.0f), int((y + 270.0f) / 5.0f));
    }
    // Rows of a texture target come top row first.
    static uint32_t TargetPixel(int x, int y) { return ReadPixel(x, y); }

    static void DisableDepthStencil() {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
    }

protected:
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depthStencil_;
};

}  // namespace rinto::test
