/*
 * Picks one byte order for colour textures from the extension list of the current context and
 * keeps it in a single atomic. Choose() asks OrderFor() and stores the answer through Set();
 * GetGLFormat() derives the GL constant from the stored value on each call.
 */
#include "graphics/TextureFormat.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <cstring>

#include "host/Log.h"

namespace rinto {
namespace {

std::atomic<PIXELORDER> g_order{PIXELORDER_BGRA};

// A whole name: "GL_EXT_texture_format_BGRA8888" must not match a longer one that starts so.
bool HasExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        // at[-1] is read only behind the start of the list. A hit inside a longer name fails here,
        // and the search resumes right after it.
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

PIXELORDER TextureFormat::OrderFor(const char* extensions) {
    if (extensions != nullptr && HasExtension(extensions, "GL_EXT_texture_format_BGRA8888"))
        return PIXELORDER_BGRA;
    return PIXELORDER_RGBA;
}

PIXELORDER TextureFormat::Choose() {
    const PIXELORDER order = OrderFor(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    if (order != PIXELORDER_BGRA) host::Log("TextureFormat : no BGRA textures, using RGBA");
    Set(order);
    return order;
}

void TextureFormat::Set(PIXELORDER order) {
    // Relaxed order is enough because the value stands alone: no other data is published with it.
    g_order.store(order, std::memory_order_relaxed);
}

PIXELORDER TextureFormat::Get() {
    return g_order.load(std::memory_order_relaxed);
}

unsigned TextureFormat::GetGLFormat() {
    return Get() == PIXELORDER_BGRA ? GL_BGRA_EXT : GL_RGBA;
}

}  // namespace rinto
