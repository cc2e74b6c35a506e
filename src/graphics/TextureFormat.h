// The colour format of the runtime's textures. The picture files store B, G, R, A bytes, which
// a context with GL_EXT_texture_format_BGRA8888 takes as they are; a context without it (WebGL)
// gets RGBA textures, and the pixel copies swap red and blue as they write.
//
// Choose() reads the current context and runs on the GL thread once the context exists
// (Shaders::Initialize); the decoders read Get() on any thread. Until the first choice the
// order is BGRA.
#pragma once

#include "graphics/PixelCopy.h"

namespace rinto {

class TextureFormat {
public:
    // The order that a context offering `extensions` (GL_EXTENSIONS) takes; null offers nothing.
    static PIXELORDER OrderFor(const char* extensions);
    // Chooses for the current context, remembers and returns the choice.
    static PIXELORDER Choose();
    static void Set(PIXELORDER order);
    static PIXELORDER Get();
    // GL_BGRA_EXT or GL_RGBA, as Get() says: the internal and external format of colour textures.
    static unsigned GetGLFormat();
};

}  // namespace rinto
