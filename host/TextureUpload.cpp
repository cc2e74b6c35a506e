/*
 * Brackets the making of a texture: the constructor saves the GL state it changes and binds a new
 * texture, Level fills it, and the destructor puts the state back. Ownership stays here until
 * Release.
 */
#include "host/TextureUpload.h"

#include <GLES2/gl2.h>

namespace host {

TextureUpload::TextureUpload(unsigned minFilter, unsigned magFilter, int unpackAlignment) {
    // Bounded: a lost context reports an error on every call.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Both values must be read before the calls below overwrite them.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture_);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    // GLES 2 samples a texture whose sides are not powers of two as black unless it clamps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

TextureUpload::~TextureUpload() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment_);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture_));
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

// Writes to whatever is bound to GL_TEXTURE_2D, so nothing else may be bound there between
// construction and this call.
unsigned TextureUpload::Level(int level, unsigned format, unsigned type, int width, int height,
                              const void* pixels) {
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), width, height, 0, format, type, pixels);
    return glGetError();
}

unsigned TextureUpload::Release() {
    const unsigned texture = texture_;
    // Zero tells the destructor that there is nothing to delete.
    texture_ = 0;
    return texture;
}

}  // namespace host
