// An owned GL 2D texture. GL thread only; the context must outlive it.
#pragma once

#include <cstdint>

namespace host {

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;

    // RGBA8, row 0 at the top (v = 0). False, leaving the texture empty, for an empty picture or
    // one larger than the context supports.
    bool Upload(const uint8_t* rgba, int width, int height);
    // One byte of coverage per pixel, for text.
    bool UploadAlpha(const uint8_t* alpha, int width, int height);

    bool Valid() const { return name_ != 0; }
    unsigned Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsAlphaOnly() const { return alphaOnly_; }

private:
    bool UploadFormat(const uint8_t* pixels, int width, int height, unsigned format, int bytesPerPixel);
    void Reset();

    unsigned name_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool alphaOnly_ = false;
};

}  // namespace host
