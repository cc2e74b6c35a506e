// A picture from a PNG file, drawn at its own size unless resized.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Texture.h"
#include "host/Widget.h"

namespace host {

struct PngImage;

class ImageWidget : public Widget {
public:
    // `name` is looked up through Files::FullPath. Null with a log line when the file is missing
    // or broken.
    static std::unique_ptr<ImageWidget> FromFile(const std::string& name);
    static std::unique_ptr<ImageWidget> FromImage(const PngImage& image);
    // The picture `name` found through Files::FullPath; false with a log line when it is missing
    // or broken.
    static bool LoadPicture(const std::string& name, PngImage* image);

    // Multiplies every pixel; 0xFFFFFFFF draws the picture as it is.
    void SetTint(uint32_t argb) { tint_ = argb; }
    const Texture& GetTexture() const { return texture_; }

protected:
    void Draw(Painter& painter, const RectF& bounds) override {
        painter.DrawTexture(texture_, bounds, tint_);
    }

private:
    ImageWidget() = default;
    Texture texture_;
    uint32_t tint_ = 0xFFFFFFFF;
};

}  // namespace host
