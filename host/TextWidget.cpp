/*
 * Rasterises text into one alpha texture per line and draws the lines from the widget's top edge
 * down, tinted with the current colour. SetText does all the font work and sets the widget's size,
 * so Draw only places finished textures and a colour change needs no new upload.
 */
#include "host/TextWidget.h"

#include <algorithm>
#include <cmath>

#include "host/FontRasterizer.h"

namespace host {

TextWidget::TextWidget(const std::string& text, float fontSize, uint32_t argb, float wrapWidth)
    : fontSize_(fontSize), argb_(argb), wrapWidth_(wrapWidth) {
    SetText(text);
}

void TextWidget::SetText(const std::string& text) {
    text_ = text;
    lines_.clear();
    // Emptied before the early return: without a font, or with a size that rounds to 0, the widget
    // measures 0 x 0.
    SetSize(0, 0);
    FontRasterizer* font = FontRasterizer::Shared();
    const int pixelSize = static_cast<int>(std::lround(fontSize_));
    if (!font || pixelSize <= 0) return;
    // Rasterised at the design size: the host's screens are few and the view scales them.
    const std::vector<TextBitmap> bitmaps = font->Render(text, pixelSize, static_cast<int>(wrapWidth_));
    lineHeight_ = static_cast<float>(font->LineHeight(pixelSize));
    float width = 0;
    for (const TextBitmap& bitmap : bitmaps) {
        Texture texture;
        texture.UploadAlpha(bitmap.coverage.data(), bitmap.width, bitmap.height);
        width = std::max(width, static_cast<float>(bitmap.width));
        // Kept even when the upload failed, so the line still counts towards the height; Draw
        // leaves its row blank.
        lines_.push_back(std::move(texture));
    }
    SetSize(width, lineHeight_ * static_cast<float>(lines_.size()));
}

void TextWidget::Draw(Painter& painter, const RectF& bounds) {
    // With y up, three lines of height 20 at y = 100 start from 160, and the first is drawn at
    // 140.
    float top = bounds.y + bounds.height;
    for (const Texture& line : lines_) {
        top -= lineHeight_;
        if (!line.Valid()) continue;
        painter.DrawTexture(
            line, {bounds.x, top, static_cast<float>(line.Width()), static_cast<float>(line.Height())},
            argb_);
    }
}

}  // namespace host
