/*
 * Generates one framebuffer name at construction and deletes it at destruction, without binding or
 * attaching anything.
 */
#include "app/FrameBuffer.h"

#include <GLES2/gl2.h>

namespace rinto {

FrameBuffer::FrameBuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    name_ = name;
}

FrameBuffer::~FrameBuffer() {
    if (name_) {
        GLuint name = name_;
        glDeleteFramebuffers(1, &name);
    }
}

}  // namespace rinto
