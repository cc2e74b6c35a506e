/*
 * Creates one offscreen GL context on first use, makes it current before each test and reads
 * pixels back for comparison.
 */
#include "GLTest.h"

#include <GLES2/gl2.h>

#include <string>

namespace rinto::test {

std::unique_ptr<host::OffscreenContext> GLTest::context_;

void GLTest::SetUpTestSuite() {
    if (context_) return;
    std::string error;
    context_ = host::OffscreenContext::Create(kWidth, kHeight, &error);
    ASSERT_NE(context_, nullptr) << error;
}

void GLTest::TearDownTestSuite() {
    context_.reset();
}

void GLTest::SetUp() {
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(context_->MakeCurrent());
    // A previous test may have left its own framebuffer or viewport set in the shared context.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
}

std::vector<uint32_t> GLTest::ReadPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Keeps rows tightly packed; an alignment of 8 would pad odd widths beyond the vector's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Bytes 11 22 33 44 (R, G, B, A) become 0x44112233.
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return argb;
}

uint32_t GLTest::ReadPixel(int x, int y) {
    return ReadPixels(x, y, 1, 1)[0];
}

}  // namespace rinto::test
