/*
 * Loads a picture into a texture, then draws it as a grid of three by three textured rectangles
 * through the Painter. Loading cuts the insets to the picture, and drawing relies on that to get
 * cap sizes that are not negative. Each draw works out four column and four row edges twice, in
 * the texture and on the screen, and pairs them slice by slice.
 */
#include "host/NineSliceImage.h"

#include <algorithm>

#include "host/ImageWidget.h"
#include "host/PngImage.h"

namespace host {

std::unique_ptr<NineSliceImage> NineSliceImage::FromFile(const std::string& name, const Insets& insets) {
    PngImage image;
    if (!ImageWidget::LoadPicture(name, &image)) return nullptr;
    std::unique_ptr<NineSliceImage> widget(new NineSliceImage());
    if (!widget->texture_.Upload(image.rgba.data(), image.width, image.height)) return nullptr;
    const float width = static_cast<float>(image.width);
    const float height = static_cast<float>(image.height);
    // Insets outside the picture are cut to it.
    widget->insets_.x = std::clamp(insets.x, 0.0f, width);
    widget->insets_.y = std::clamp(insets.y, 0.0f, height);
    // The width is limited by what x leaves: in a picture 100 wide, x 80 and width 50 become 80
    // and 20, and the right cap is empty.
    widget->insets_.width = std::clamp(insets.width, 0.0f, width - widget->insets_.x);
    widget->insets_.height = std::clamp(insets.height, 0.0f, height - widget->insets_.y);
    widget->SetSize(width, height);
    return widget;
}

void NineSliceImage::Draw(Painter& painter, const RectF& bounds) {
    if (!texture_.Valid() || percent_ <= 0) return;
    const float textureWidth = static_cast<float>(texture_.Width());
    const float textureHeight = static_cast<float>(texture_.Height());
    // Source columns and rows in pixels, v from the top; on screen y goes up.
    const float sourceX[4] = {0, insets_.x, insets_.x + insets_.width, textureWidth};
    const float sourceY[4] = {0, insets_.y, insets_.y + insets_.height, textureHeight};
    // Caps shrink evenly when the widget is smaller than both together.
    const float capX = std::min(1.0f, bounds.width / std::max(1.0f, textureWidth - insets_.width));
    const float capY = std::min(1.0f, bounds.height / std::max(1.0f, textureHeight - insets_.height));
    // Example: a texture 100 wide with insets x 20 and width 60 has caps of 20 each. In a widget
    // 20 wide capX is 20 / 40 = 0.5, so each cap gets 10 and the middle nothing.
    const float left = sourceX[1] * capX;
    const float right = (textureWidth - sourceX[2]) * capX;
    const float top = sourceY[1] * capY;
    const float bottom = (textureHeight - sourceY[2]) * capY;
    const float screenX[4] = {bounds.x, bounds.x + left, bounds.x + bounds.width - right,
                              bounds.x + bounds.width};
    // Runs from the top edge down, so that row 0 is the top of the picture; the lower edge of a
    // row is therefore screenY[row + 1].
    const float screenY[4] = {bounds.y + bounds.height, bounds.y + bounds.height - top, bounds.y + bottom,
                              bounds.y};

    const bool clipped = percent_ < 100;
    // Clipping leaves the slices where they are as the percentage grows: 25 percent of a widget
    // 200 wide shows its left 50 units.
    if (clipped) painter.PushClip({bounds.x, bounds.y, bounds.width * percent_ / 100.0f, bounds.height});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const RectF rect = {screenX[column], screenY[row + 1], screenX[column + 1] - screenX[column],
                                screenY[row] - screenY[row + 1]};
            if (rect.width <= 0 || rect.height <= 0) continue;
            const RectF uv = {sourceX[column] / textureWidth, sourceY[row] / textureHeight,
                              (sourceX[column + 1] - sourceX[column]) / textureWidth,
                              (sourceY[row + 1] - sourceY[row]) / textureHeight};
            painter.DrawTexture(texture_, rect, tint_, uv);
        }
    }
    if (clipped) painter.PopClip();
}

}  // namespace host
