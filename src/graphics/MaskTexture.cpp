/*
 * Uploads grey mask values as one GL_LUMINANCE texture and owns it until destruction. Both
 * constructors end in Upload, one after parsing a mask file, the other with values passed in;
 * input they refuse never reaches GL.
 */
#include "graphics/MaskTexture.h"

#include <GLES2/gl2.h>

#include "graphics/MaskFile.h"
#include "host/Log.h"
#include "host/TextureUpload.h"

namespace rinto {

MaskTexture::MaskTexture(const void* data, unsigned size) {
    MaskFile file;
    if (!file.Parse(data, size)) return;
    Upload(file.GetPixels().data(), file.GetWidth(), file.GetHeight());
}

MaskTexture::MaskTexture(const unsigned char* values, unsigned width, unsigned height) {
    if (values == nullptr || width == 0 || height == 0) return;
    Upload(values, width, height);
}

MaskTexture::~MaskTexture() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

void MaskTexture::Upload(const unsigned char* values, unsigned width, unsigned height) {
    host::TextureUpload upload(GL_LINEAR, GL_LINEAR, 1);
    const GLenum error =
        upload.Level(0, GL_LUMINANCE, GL_UNSIGNED_BYTE, GLsizei(width), GLsizei(height), values);
    if (error != GL_NO_ERROR) {
        host::Log("MaskTexture : glTexImage2D() failed.(0x%04x)", error);
        return;
    }
    // The members change only after an upload without error, so a failure keeps texture 0 and size
    // 0 x 0.
    texture_ = upload.Release();
    width_ = int(width);
    height_ = int(height);
}

}  // namespace rinto
