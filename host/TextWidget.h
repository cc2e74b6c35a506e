// UTF-8 text (Japanese included) in one colour, one texture per line. Its size is the size of the
// laid-out text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Texture.h"
#include "host/Widget.h"

namespace host {

class TextWidget : public Widget {
public:
    // `fontSize` is in design units; `wrapWidth` > 0 breaks lines that would be wider.
    TextWidget(const std::string& text, float fontSize, uint32_t argb = 0xFFFFFFFF, float wrapWidth = 0);

    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    void SetColor(uint32_t argb) { argb_ = argb; }
    size_t LineCount() const { return lines_.size(); }

protected:
    void Draw(Painter& painter, const RectF& bounds) override;

private:
    std::string text_;
    float fontSize_;
    uint32_t argb_;
    float wrapWidth_;
    float lineHeight_ = 0;
    std::vector<Texture> lines_;
};

}  // namespace host
