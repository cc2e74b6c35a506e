// Where the player puts a decoded picture: the runtime's texture. An external-image texture
// (GL_TEXTURE_EXTERNAL_OES) is bound to an EGL image made over a 2D texture of our own, which
// each picture is uploaded into, as a platform decoder would render into its image; a plain 2D
// texture is uploaded into directly. GL thread only; the context that made the runtime's texture
// must be current.
#pragma once

#include <cstdint>

namespace host {

struct MovieFrame;

class MovieFrameTexture {
public:
    // `texture` stays the runtime's; it is never deleted here.
    MovieFrameTexture(unsigned texture, bool external);
    ~MovieFrameTexture();
    MovieFrameTexture(const MovieFrameTexture&) = delete;
    MovieFrameTexture& operator=(const MovieFrameTexture&) = delete;

    // Storage follows the picture's size. The binding of the active unit and the unpack
    // alignment are as they were afterwards. False, with a log line, when the picture cannot
    // reach the texture.
    bool Upload(const MovieFrame& frame);

    // True when the current context can bind an EGL image over a 2D texture to an external
    // texture.
    static bool IsExternalSupported();

private:
    bool Allocate(int width, int height);
    void ReleaseImage();

    const unsigned texture_;
    const bool external_;
    unsigned storage_ = 0;  // external only: the 2D texture under the image
    void* image_ = nullptr;
    void* display_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace host
