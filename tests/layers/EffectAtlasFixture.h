// The effect and small-character atlases for the animation, effect and weather tests, made of
// solid sprites: each sprite has its own opaque colour, so one pixel tells which frame (or which
// two frames, and in what mix) was drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "TXAWriter.h"
#include "graphics/TXA4.h"

namespace rinto::test {

class EffectAtlasFixture : public LayerFixture {
public:
    // Every sprite name the layers ask for, in one list: the colour of a sprite is its place in it.
    static const std::vector<std::string>& SpriteNames() {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> list;
            for (int i = 0; i < 4; ++i) list.push_back("hitodama_0" + std::to_string(i));
            for (const char* prefix : {"sword_v", "sword_h"}) {
                for (int i = 0; i < 5; ++i) list.push_back(prefix + std::string("0") + std::to_string(i));
            }
            for (int i = 0; i < 3; ++i) list.push_back("sword_s0" + std::to_string(i));
            for (const char* sd : {"sd_a1", "sd_a2", "sd_b1", "sd_b2", "sd_b3", "sd_b4", "sd_c1", "sd_c2",
                                   "sd_c3", "sd_d1", "sd_d2", "sd_d3"}) {
                list.push_back(sd);
            }
            return list;
        }();
        return names;
    }

    // 0xAARRGGBB, opaque and far apart for neighbouring names.
    static uint32_t SpriteColor(const std::string& name) {
        const auto& names = SpriteNames();
        unsigned i = 0;
        while (i < names.size() && names[i] != name) ++i;
        return 0xFF000000u | (((i * 53u + 20u) % 256u) << 16) | (((i * 97u + 60u) % 256u) << 8) |
               ((i * 151u + 100u) % 256u);
    }

    void SetUp() override {
        LayerFixture::SetUp();
        std::vector<tool::TXAWriter::Sprite> effects, sd;
        for (const std::string& name : SpriteNames()) {
            (name.rfind("sd_", 0) == 0 ? sd : effects).push_back(Solid(name, 4, 4, SpriteColor(name)));
        }
        // White sprites for the kinds that show their shape and colour through the layer colour.
        effects.push_back(Solid("kirakira", 8, 8, 0xFFFFFFFF));
        effects.push_back(Solid("noise", 4, 4, 0xFFFFFFFF));
        effects.push_back(Solid("sakura", 64, 256, 0xFFFFFFFF));
        g_effectTex = MakeAtlas(effects);
        g_sdTex = MakeAtlas(sd);
    }

    void TearDown() override {
        g_effectTex.reset();
        g_sdTex.reset();
        LayerFixture::TearDown();
    }

    static tool::TXAWriter::Sprite Solid(const std::string& name, uint32_t width, uint32_t height,
                                         uint32_t argb) {
        tool::TXAWriter::Sprite sprite{name, width, height, {}};
        for (uint32_t i = 0; i < width * height; ++i) {
            sprite.rgba.insert(sprite.rgba.end(),
                               {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
        }
        return sprite;
    }

    static std::unique_ptr<TXA4> MakeAtlas(const std::vector<tool::TXAWriter::Sprite>& sprites) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tool::TXAWriter::Build(sprites, {}, &bytes, &error)) << error;
        return std::make_unique<TXA4>(bytes.data(), unsigned(bytes.size()));
    }

    // Clears the target to opaque black and renders one layer in both passes.
    void RenderAlone(Layer& layer) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        layer.Render(Layer::RenderParam(), 1, true);
        layer.Render(Layer::RenderParam(), 1, false);
    }

    // Each channel of `a` moved `weightOfB` of the way to `b`.
    static uint32_t Mix(uint32_t a, uint32_t b, float weightOfB) {
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float value =
                float((a >> shift) & 0xFF) * (1.0f - weightOfB) + float((b >> shift) & 0xFF) * weightOfB;
            result |= uint32_t(value + 0.5f) << shift;
        }
        return result;
    }
};

}  // namespace rinto::test
