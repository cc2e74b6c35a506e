// A transition mask as a single-channel texture, uploaded once. GL thread only.
#pragma once

namespace rinto {

class MaskTexture {
public:
    // `data` is a whole ".msk" file. A broken file is logged and gives an empty mask (texture
    // 0, size 0 x 0); wipes then treat every pixel as value 0.
    MaskTexture(const void* data, unsigned size);
    // Values given directly, width x height bytes top row first.
    MaskTexture(const unsigned char* values, unsigned width, unsigned height);
    ~MaskTexture();
    MaskTexture(const MaskTexture&) = delete;
    MaskTexture& operator=(const MaskTexture&) = delete;

    unsigned GetTexture() const { return texture_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool IsValid() const { return texture_ != 0; }

private:
    void Upload(const unsigned char* values, unsigned width, unsigned height);

    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace rinto
