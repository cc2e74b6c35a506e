/*
 * Owns a single GL texture name and deletes it once, however the object is moved or reused. Both
 * upload calls end in UploadFormat, which checks the size against the context's limit and takes
 * the finished name over from a TextureUpload. Name 0 means empty, the state a moved-from object
 * is left in.
 */
#include "host/Texture.h"

#include <GLES2/gl2.h>

#include <utility>

#include "host/Log.h"
#include "host/TextureUpload.h"

namespace host {

Texture::~Texture() {
    Reset();
}

Texture::Texture(Texture&& other) noexcept
    : name_(std::exchange(other.name_, 0u)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      alphaOnly_(std::exchange(other.alphaOnly_, false)) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    // Without this test a self-move would delete the very texture it should keep.
    if (this != &other) {
        Reset();
        name_ = std::exchange(other.name_, 0u);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        alphaOnly_ = std::exchange(other.alphaOnly_, false);
    }
    return *this;
}

void Texture::Reset() {
    if (name_) {
        GLuint name = name_;
        glDeleteTextures(1, &name);
    }
    name_ = 0;
    width_ = height_ = 0;
    alphaOnly_ = false;
}

bool Texture::Upload(const uint8_t* rgba, int width, int height) {
    return UploadFormat(rgba, width, height, GL_RGBA, 4);
}

bool Texture::UploadAlpha(const uint8_t* alpha, int width, int height) {
    if (!UploadFormat(alpha, width, height, GL_ALPHA, 1)) return false;
    // Set after the upload, because UploadFormat begins with a Reset that clears it.
    alphaOnly_ = true;
    return true;
}

bool Texture::UploadFormat(const uint8_t* pixels, int width, int height, unsigned format, int bytesPerPixel) {
    // The old picture goes first, so a refused upload leaves the texture empty, not stale.
    Reset();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (!pixels || width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        Log("texture : cannot upload %d x %d (limit %d)", width, height, maxSize);
        return false;
    }
    // Coverage rows are tightly packed: with alignment 4, GL would step 8 bytes for a row 5 pixels
    // wide.
    TextureUpload upload(GL_LINEAR, GL_LINEAR, bytesPerPixel == 4 ? 4 : 1);
    upload.Level(0, format, GL_UNSIGNED_BYTE, width, height, pixels);
    name_ = upload.Release();
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace host
