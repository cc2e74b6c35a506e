// The world the message window and the choices live in: a headless GL context with the program
// table, the small test font as the system font, save data, the null audio device with an
// archive of voices, and a frame-sized target to render a layer into and read back.
#pragma once

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TXAWriter.h"
#include "graphics/DepthStencil.h"
#include "graphics/Font.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/OffscreenContext.h"
#include "layers/Layer.h"
#include "message/TestFont.h"
#include "save/SaveData.h"
#include "sound/OggFixture.h"
#include "sound/SoundPlayerTestSupport.h"

namespace rinto::test {

class MessageFixture : public SoundPlayerTest {
public:
    // The frame the game draws into.
    static constexpr int kTargetWidth = 960;
    static constexpr int kTargetHeight = 540;

    static void SetUpTestSuite() {
        std::string error;
        context_ = host::OffscreenContext::Create(16, 16, &error);
        ASSERT_NE(context_, nullptr) << error;
        ASSERT_TRUE(Shaders::Initialize());
    }
    static void TearDownTestSuite() {
        Shaders::Finalize();
        context_.reset();
    }

protected:
    void SetUp() override {
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(context_->MakeCurrent());
        SoundPlayerTest::SetUp();
        g_sysFont = MakeTestFont();
        g_saveData = std::make_unique<SaveData>();
        g_saveData->config.voiceVolume = 100;
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log_.reset();
        g_msgTex.reset();
        g_sysFont.reset();
        SoundPlayerTest::TearDown();
    }

    const std::string& LogText() const { return log_->Text(); }
    size_t LogCount(const std::string& needle) const {
        size_t count = 0;
        const std::string& text = log_->Text();
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
        return count;
    }

    // Voices of `seconds` of a loud tone, mounted as "/voice/NAME.ogg".
    void MountVoices(const std::map<std::string, float>& voices) {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& [name, seconds] : voices) {
            files["/voice/" + name + ".ogg"] = SidedTone(0, static_cast<size_t>(seconds * kRate), kRate);
        }
        Mount(files);
    }

    // One frame of the game for `update`, then 1/60 s of sound once every stream is fed, so that
    // voices advance by the frame and not by the decoders' speed.
    template <typename Update>
    void Step(Update&& update, int frames = 1) {
        for (int i = 0; i < frames; ++i) Frame(update);
    }

    // A sprite of one colour (0xRRGGBBAA).
    static tool::TXAWriter::Sprite Solid(const char* name, uint32_t width, uint32_t height, uint32_t rgba) {
        tool::TXAWriter::Sprite sprite{name, width, height, {}};
        for (uint32_t i = 0; i < width * height; ++i) {
            for (int shift : {24, 16, 8, 0}) sprite.rgba.push_back(static_cast<uint8_t>(rgba >> shift));
        }
        return sprite;
    }
    static void LoadAtlas(const std::vector<tool::TXAWriter::Sprite>& sprites) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tool::TXAWriter::Build(sprites, {}, &bytes, &error)) << error;
        g_msgTex = std::make_unique<TXA4>(bytes.data(), static_cast<unsigned>(bytes.size()));
    }

    // Draws `layer` (both passes, order 1) over opaque `background` into a frame-sized target and
    // keeps the picture, top row first, as 0xAARRGGBB.
    void Render(Layer& layer, uint32_t background = 0xFF000000) {
        RenderTexture target(kTargetWidth, kTargetHeight);
        DepthStencil depth(kTargetWidth, kTargetHeight);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.GetTexture(), 0);
        depth.Attach();
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kTargetWidth, kTargetHeight);
        glClearColor(((background >> 16) & 0xFF) / 255.0f, ((background >> 8) & 0xFF) / 255.0f,
                     (background & 0xFF) / 255.0f, (background >> 24) / 255.0f);
        glClearDepthf(1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const Layer::RenderParam param;
        layer.Render(param, 1, true);
        layer.Render(param, 1, false);
        std::vector<uint8_t> rgba(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kTargetWidth, kTargetHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        pixels_.resize(static_cast<size_t>(kTargetWidth) * kTargetHeight);
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const uint8_t* p = &rgba[i * 4];
            pixels_[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The rendered pixel at a point of the 1920 x 1080 canvas the layers draw on.
    uint32_t CanvasPixel(float x, float y) const {
        const int tx = static_cast<int>(std::floor(x * 0.5f));
        const int ty = static_cast<int>(std::floor((y - 540.0f) * 0.5037037f + 270.0f));
        if (tx < 0 || ty < 0 || tx >= kTargetWidth || ty >= kTargetHeight) return 0;
        return pixels_[static_cast<size_t>(ty) * kTargetWidth + tx];
    }

    static bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
        return RenderFixture::Near(a, b, tolerance);
    }
    static std::string Hex(uint32_t v) { return RenderFixture::Hex(v); }

private:
    static inline std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<LogCapture> log_;
    std::vector<uint32_t> pixels_;
};

}  // namespace rinto::test
