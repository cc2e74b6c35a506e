// Fixture for render-core tests: the shared offscreen context with the program table built, and
// helpers to draw into a texture and read it back.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Matrix.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/Log.h"
#include "support/GLTest.h"

namespace rinto::test {

class RenderFixture : public GLTest {
public:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        ASSERT_TRUE(Shaders::Initialize());
    }
    static void TearDownTestSuite() {
        Shaders::Finalize();
        GLTest::TearDownTestSuite();
    }

    void SetUp() override {
        GLTest::SetUp();
        ResetState();
    }

    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static void ResetState() {
        glUseProgram(0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glActiveTexture(GL_TEXTURE0);
    }

    // Logical units are pixels, y down, origin at the top left of the target.
    static Matrix PixelProjection(int width, int height) {
        return Matrix::OrthoOffCenter(0, float(width), float(height), 0, -1, 1);
    }

    // Binds a framebuffer drawing into `target` (and `depthStencil` when given), sets the
    // viewport and a pixel projection. Rows read back from it are top row first.
    void BindTarget(const RenderTexture& target, const DepthStencil* depthStencil = nullptr) {
        if (framebuffer_ == 0) glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.GetTexture(), 0);
        if (depthStencil != nullptr) {
            depthStencil->Attach();
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const int width = int(target.GetWidth());
        const int height = int(target.GetHeight());
        glViewport(0, 0, width, height);
        Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, PixelProjection(width, height));
    }

    // The default framebuffer, drawn with a pixel projection; read it back with ScreenPixel.
    static void BindScreen() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, PixelProjection(kWidth, kHeight));
    }
    // Pixel at logical (x, y) of the screen, y down.
    static uint32_t ScreenPixel(int x, int y) { return ReadPixel(x, kHeight - 1 - y); }

    // A 2D texture from rows given top row first, as a picture file would give them.
    static GLuint MakeTexture(int width, int height, const std::vector<uint32_t>& argbTopFirst) {
        std::vector<uint8_t> rgba;
        for (uint32_t p : argbTopFirst) {
            rgba.push_back(uint8_t(p >> 16));
            rgba.push_back(uint8_t(p >> 8));
            rgba.push_back(uint8_t(p));
            rgba.push_back(uint8_t(p >> 24));
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }

    // True when every channel is within `tolerance`.
    static bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
                return false;
            }
        }
        return true;
    }

    static std::string Hex(uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%08X", v);
        return text;
    }

private:
    GLuint framebuffer_ = 0;
};

// Collects host log lines for the lifetime of the object.
class LogCapture {
public:
    LogCapture() { host::SetLogSink(&LogCapture::Append, this); }
    ~LogCapture() { host::SetLogSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& Text() const { return text_; }

private:
    static void Append(const char* line, void* user) {
        std::string& text = static_cast<LogCapture*>(user)->text_;
        text += line;
        if (text.empty() || text.back() != '\n') text += '\n';
    }
    std::string text_;
};

}  // namespace rinto::test
