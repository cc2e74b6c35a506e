/*
 * Puts decoded RGBA pictures into a GL texture that the caller supplies. In plain mode the pixels
 * go straight into it; in external mode they go into a 2D texture owned here, and an EGL image
 * makes the caller's external texture show that storage. Upload allocates only when the size
 * changes and otherwise just overwrites the pixels. Uploading and destroying both need the GL
 * context current on the calling thread.
 */
#include "host/movie/MovieFrameTexture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "host/Log.h"
#include "host/TextureUpload.h"
#include "host/movie/MovieDecoder.h"

namespace host {
namespace {

struct ImageFunctions {
    PFNEGLCREATEIMAGEKHRPROC create = nullptr;
    PFNEGLDESTROYIMAGEKHRPROC destroy = nullptr;
    PFNGLEGLIMAGETARGETTEXTURE2DOESPROC target = nullptr;
};

// Looked up once, on first use. eglGetProcAddress may return a pointer even for a function the
// driver lacks, which is why IsExternalSupported checks the extension strings as well.
const ImageFunctions& Functions() {
    static const ImageFunctions functions = [] {
        ImageFunctions f;
        f.create = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
        f.destroy = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
        f.target = reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(
            eglGetProcAddress("glEGLImageTargetTexture2DOES"));
        return f;
    }();
    return functions;
}

// Matches whole words only: a list holding just GL_OES_EGL_image_external_essl3 does not count as
// having GL_OES_EGL_image_external, because '_' follows the match.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Restores the 2D binding of the active unit and the unpack alignment when it goes.
class TextureStateGuard {
public:
    TextureStateGuard() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    }
    ~TextureStateGuard() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    }
    TextureStateGuard(const TextureStateGuard&) = delete;
    TextureStateGuard& operator=(const TextureStateGuard&) = delete;

private:
    GLint binding_ = 0;
    GLint alignment_ = 4;
};

// Acts on the bound texture. The default minifying filter wants mipmaps, and with level 0 alone
// the texture would be incomplete; OpenGL ES 2 also asks for edge clamping when a side is no power
// of two.
void SetSampling(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

MovieFrameTexture::MovieFrameTexture(unsigned texture, bool external)
    : texture_(texture), external_(external) {}

// texture_ is not deleted; it stays the caller's.
MovieFrameTexture::~MovieFrameTexture() {
    ReleaseImage();
    if (storage_) glDeleteTextures(1, &storage_);
}

bool MovieFrameTexture::IsExternalSupported() {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    const char* eglExtensions = eglQueryString(display, EGL_EXTENSIONS);
    const char* glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const ImageFunctions& f = Functions();
    return HasExtension(eglExtensions, "EGL_KHR_image_base") &&
           HasExtension(eglExtensions, "EGL_KHR_gl_texture_2D_image") &&
           HasExtension(glExtensions, "GL_OES_EGL_image_external") && f.create && f.destroy && f.target;
}

// An image has to be destroyed on the display it was made on, so that one is kept. The nulls make
// a second call do nothing.
void MovieFrameTexture::ReleaseImage() {
    if (image_) Functions().destroy(static_cast<EGLDisplay>(display_), static_cast<EGLImageKHR>(image_));
    image_ = nullptr;
    display_ = nullptr;
}

bool MovieFrameTexture::Allocate(int width, int height) {
    // Zero until all has worked: Upload refuses empty pictures, so after a failure no size matches
    // and the next Upload allocates again.
    width_ = 0;
    height_ = 0;
    if (!external_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        SetSampling(GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        // New storage for a new size, and a new image over it: the old image keeps the old storage.
        ReleaseImage();
        if (storage_) glDeleteTextures(1, &storage_);
        storage_ = 0;
        {
            TextureUpload upload(GL_LINEAR, GL_LINEAR, 4);
            if (upload.Level(0, GL_RGBA, GL_UNSIGNED_BYTE, width, height, nullptr) != GL_NO_ERROR) {
                Log("movie : no picture storage of %d x %d", width, height);
                return false;
            }
            storage_ = upload.Release();
        }
        const ImageFunctions& f = Functions();
        EGLDisplay display = eglGetCurrentDisplay();
        if (!f.create || display == EGL_NO_DISPLAY) {
            Log("movie : EGL images are not available");
            return false;
        }
        // The image needs a complete texture: level 0 and no mipmap filtering, set above.
        EGLImageKHR image =
            f.create(display, eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                     reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(storage_)), nullptr);
        if (image == EGL_NO_IMAGE_KHR) {
            Log("movie : eglCreateImageKHR() failed.(0x%04x)", eglGetError());
            return false;
        }
        // Stored before the binding is tried, so that ReleaseImage still finds it if that fails.
        image_ = image;
        display_ = display;
        // TextureStateGuard covers only the 2D binding, so the external one is put back by hand.
        GLint external = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &external);
        // Errors left by earlier calls would be taken for a failure of the binding.
        for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
        }
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, texture_);
        f.target(GL_TEXTURE_EXTERNAL_OES, image);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, static_cast<GLuint>(external));
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log("movie : glEGLImageTargetTexture2DOES() failed.(0x%04x)", error);
            return false;
        }
        // Upload writes to whatever 2D texture is bound on return.
        glBindTexture(GL_TEXTURE_2D, storage_);
    }
    width_ = width;
    height_ = height;
    return true;
}

bool MovieFrameTexture::Upload(const MovieFrame& frame) {
    // A 1920 x 1080 picture needs 8294400 bytes; a longer buffer is accepted. The casts keep the
    // product from overflowing int.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgba.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4) {
        return false;
    }
    TextureStateGuard guard;
    if (frame.width != width_ || frame.height != height_) {
        if (!Allocate(frame.width, frame.height)) return false;
    } else {
        glBindTexture(GL_TEXTURE_2D, external_ ? storage_ : texture_);
    }
    // Rows are width x 4 bytes without padding. Left at 8, a 3-pixel row of 12 bytes would be read
    // as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // In external mode the image shares this storage, so new pixels of the same size need no new
    // image.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    frame.rgba.data());
    return true;
}

}  // namespace host
