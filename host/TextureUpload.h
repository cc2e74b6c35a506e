// One GL 2D texture made in one sequence: created with its filters and clamp-to-edge wrapping,
// its levels uploaded, and the caller's 2D binding and unpack alignment put back. The runtime's
// atlases, glyphs, masks, picture blocks, render targets and debug overlay and the host's own
// widgets all make their textures through it, so none of them leaves GL state changed.
//
// GL thread only; the context must outlive the object.
#pragma once

namespace host {

class TextureUpload {
public:
    // Remembers the texture bound to GL_TEXTURE_2D on the active unit and GL_UNPACK_ALIGNMENT,
    // sets the alignment, then creates and binds the new texture with these filters. GL errors
    // that earlier calls left are dropped first: they would be taken for a failed upload.
    TextureUpload(unsigned minFilter, unsigned magFilter, int unpackAlignment);
    // Restores the binding and the alignment; deletes the texture unless Release took it.
    ~TextureUpload();
    TextureUpload(const TextureUpload&) = delete;
    TextureUpload& operator=(const TextureUpload&) = delete;

    // Uploads one level; `format` is both the internal and the external format, as GLES 2
    // requires. Null pixels leave the storage uninitialised. Returns the GL error the upload
    // caused, GL_NO_ERROR (0) on success; the texture is kept either way.
    unsigned Level(int level, unsigned format, unsigned type, int width, int height, const void* pixels);

    // The texture, from now on the caller's to delete.
    unsigned Release();

private:
    int previousTexture_ = 0;
    int previousAlignment_ = 4;
    unsigned texture_ = 0;
};

}  // namespace host
