/*
 * Checks that a texture upload leaves the caller's GL state as it was, and that its texture
 * outlives it only when released. The tests first put the context into a telling state, then run
 * the upload in an inner block so that its destructor is done before the state is queried.
 * Parameter changes the texture binding itself, so the caller's binding has to be checked before
 * it is called.
 */
#include <GLES2/gl2.h>

#include <cstdint>

#include "host/TextureUpload.h"
#include "support/GLTest.h"

namespace rinto::test {
namespace {

using TextureUploadTest = GLTest;

GLint Integer(GLenum name) {
    // A value no query here should give, so a query that writes nothing shows up as a mismatch.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint Parameter(GLuint texture, GLenum name) {
    // Leaves the texture bound on the active unit.
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The rows of a texture, read back through a framebuffer: row 0 first.
std::vector<uint32_t> Rows(GLuint texture, int height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint32_t> rows = GLTest::ReadPixels(0, 0, 1, height);
    // Back to the default framebuffer before the temporary one is deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return rows;
}

TEST_F(TextureUploadTest, LeavesTheCallersBindingAndAlignmentAndUploadsWithItsOwn) {
    GLuint callers = 0;
    glGenTextures(1, &callers);
    // Unit 1 and alignment 8 both differ from GL's defaults, 0 and 4, so an upload that merely
    // reset to the defaults would be caught.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, callers);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

    // Three rows of one RGBA pixel, packed at 4 bytes a row: with the caller's alignment of 8
    // the second row would be read from the third pixel.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    GLuint texture = 0;
    {
        // Minifying and magnifying filters differ, so swapping them would fail below.
        host::TextureUpload upload(GL_NEAREST, GL_LINEAR, 4);
        EXPECT_EQ(upload.Level(0, GL_RGBA, GL_UNSIGNED_BYTE, 1, 3, pixels), GLenum(GL_NO_ERROR));
        // After Release the texture belongs to the test, which deletes it at the end.
        texture = upload.Release();
    }
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(callers));
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 8);

    ASSERT_NE(texture, 0u);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // Read as 0xAARRGGBB: red, green and blue from row 0 on.
    EXPECT_EQ(Rows(texture, 3), (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}));

    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &callers);
    // Unit and alignment return to GL's defaults.
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(TextureUploadTest, ReportsOnlyItsOwnErrorAndDeletesWhatIsNotReleased) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(0xFFFF);  // leaves GL_INVALID_ENUM behind, which is no fault of the upload
    GLuint texture = 0;
    {
        host::TextureUpload upload(GL_LINEAR, GL_LINEAR, 1);
        const uint8_t pixel[4] = {};
        EXPECT_EQ(upload.Level(0, GL_RGBA, GL_UNSIGNED_BYTE, 1, 1, pixel), GLenum(GL_NO_ERROR));
        // A width of -1 is an error of the upload's own, so this one must be reported.
        EXPECT_EQ(upload.Level(0, GL_RGBA, GL_UNSIGNED_BYTE, -1, 1, pixel), GLenum(GL_INVALID_VALUE));
        // With no Release, the binding is the only way to learn the texture's name, and it must be
        // read inside the block.
        texture = GLuint(Integer(GL_TEXTURE_BINDING_2D));
        EXPECT_NE(texture, 0u);
    }
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_FALSE(glIsTexture(texture));
    // The error left before the upload must be gone too, as glGetError would still return it here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace rinto::test
