#include "graphics/MaskTexture.h"

#include <GLES2/gl2.h>

#include "graphics/MaskFile.h"
#include "host/Log.h"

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
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, GLsizei(width), GLsizei(height), 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, values);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        host::Log("MaskTexture : glTexImage2D() failed.(0x%04x)", error);
        glDeleteTextures(1, &texture);
        return;
    }
    texture_ = texture;
    width_ = int(width);
    height_ = int(height);
}

}  // namespace rinto
