// Pictures and bust-ups for layer tests: RGBA canvases drawn in code, files built with the
// tool's writers, and a 960 x 540 target (one pixel per layer unit) to draw layers into.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "layers/Layer.h"
#include "pic/PictureWriter.h"

namespace rinto::test {

// R, G, B, A bytes, top row first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = At(x, y);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) Set(x, y, r, g, b, a);
        }
    }
};

// What a pixel of `c` reads back as after alpha blending onto a cleared transparent target:
// colour scaled by alpha, alpha kept; 0xAARRGGBB.
inline uint32_t OnTransparent(const uint8_t* p) {
    const uint32_t a = p[3];
    auto scaled = [&](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | scaled(p[0]) << 16 | scaled(p[1]) << 8 | scaled(p[2]);
}

// A ".pic" of `c` from the tool's writer, cut into blocks of `blockSize` pixels.
inline std::vector<uint8_t> BuildPicture(const Canvas& c, int blockSize, int anchorX = 0, int anchorY = 0) {
    tool::PictureWriter::Options options;
    options.blockSize = blockSize;
    options.anchorX = anchorX;
    options.anchorY = anchorY;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(tool::PictureWriter::Build(c.width, c.height, c.rgba, options, &file, nullptr, &error))
        << error;
    return file;
}

class LayerTargetFixture : public RenderFixture {
public:
    static constexpr int kTargetWidth = 960;
    static constexpr int kTargetHeight = 540;

    void SetUp() override {
        RenderFixture::SetUp();
        target_ = std::make_unique<RenderTexture>(kTargetWidth, kTargetHeight);
        depthStencil_ = std::make_unique<DepthStencil>(kTargetWidth, kTargetHeight);
        BindTarget(*target_, depthStencil_.get());
    }
    void TearDown() override {
        RenderFixture::TearDown();
        depthStencil_.reset();
        target_.reset();
    }

    // Target pixel of layer position (0, 0).
    static constexpr int kCentreX = kTargetWidth / 2;
    static constexpr int kCentreY = kTargetHeight / 2;

    static void Place(Layer& layer, float x, float y) {
        layer.GetProperty(Layer::PROP_X)->Reset(x);
        layer.GetProperty(Layer::PROP_Y)->Reset(y);
    }

    // Clears to transparent black and draws the layers (back to front) with both passes;
    // 0xAARRGGBB, top row first.
    std::vector<uint32_t> Draw(const std::vector<Layer*>& layers) {
        glClearColor(0, 0, 0, 0);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const Layer::RenderParam param;
        for (size_t i = layers.size(); i-- > 0;) layers[i]->Render(param, int(i) + 1, true);
        for (size_t i = 0; i < layers.size(); ++i) layers[i]->Render(param, int(i) + 1, false);
        ResetState();
        return ReadPixels(0, 0, kTargetWidth, kTargetHeight);
    }

    // Counts pixels of the picture placed with its top-left at target (left, top) that differ
    // from `expected` by more than the tolerance, and pixels outside it that are not clear;
    // describes the first miss in `first`.
    static int CountMisses(const std::vector<uint32_t>& pixels, const Canvas& expected, int left, int top,
                           std::string* first, int tolerance = 2) {
        int misses = 0;
        for (int y = 0; y < kTargetHeight; ++y) {
            for (int x = 0; x < kTargetWidth; ++x) {
                const int px = x - left, py = y - top;
                const bool inside = px >= 0 && py >= 0 && px < expected.width && py < expected.height;
                const uint32_t want = inside ? OnTransparent(expected.At(px, py)) : 0;
                const uint32_t got = pixels[size_t(y) * kTargetWidth + x];
                if (Near(got, want, tolerance)) continue;
                if (misses++ == 0 && first) {
                    *first = "picture pixel " + std::to_string(px) + "," + std::to_string(py) + ": got " +
                             Hex(got) + ", want " + Hex(want);
                }
            }
        }
        return misses;
    }

private:
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depthStencil_;
};

}  // namespace rinto::test
