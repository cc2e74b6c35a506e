// A filled rectangle, for backgrounds and dimming layers.
#pragma once

#include <cstdint>

#include "host/Widget.h"

namespace host {

class ColorPanel : public Widget {
public:
    // `argb` is 0xAARRGGBB.
    ColorPanel(uint32_t argb, float width, float height) : argb_(argb) { SetSize(width, height); }
    void SetColor(uint32_t argb) { argb_ = argb; }

protected:
    void Draw(Painter& painter, const RectF& bounds) override { painter.FillRect(bounds, argb_); }

private:
    uint32_t argb_;
};

}  // namespace host
